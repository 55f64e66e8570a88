// Printing the main window as it looks, and the CIE chart picture files of the factory
// menu. Both put the charts back in their usual state whatever the print or the file
// writing did, and say so when it failed.
#include "colour/modDrawCIE.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/FileWrites.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"

#include <QImage>
#include <QPixmap>

namespace {

const QString CR = QStringLiteral("\r");

// The pictures the print makes part of the page: the flicker view's peak list and graph,
// or the CIE chart.
QList<PictureBox*> PicturesOfTheView(afrmMain& f)
{
    if (gbooFFT_WindowShowing)
        return {f.picPeakList, f.picFFT};
    return {f.picCIE};
}

} // namespace

void afrmMain::mnuPrint_Click()
{
    for (PictureBox* pic : PicturesOfTheView(*this))
        pic->Pic().KeepDrawing();
    QString note;
    try {
        note = PrintWidgetPicture(*centralWidget(), "The main window");
    } catch (...) {
        note = "The main window could not be printed.";
    }
    // The pictures return to their usual state, printed or not.
    for (PictureBox* pic : PicturesOfTheView(*this))
        pic->Pic().ClearBackground();
    if (gbooFFT_WindowShowing) {
        geFFT_GraphOverlay = 0;
        ReRunFFT_or_Signal_if_No_QV_and_If_ArraysLoaded_OtherwiseGetFFT_Array();
    } else {
        RedrawCIE_big_or_magnified_graph();
    }
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}

void afrmMain::mnuSaveCIEbmp_Click()
{
    const long axes = geCurrentCIExy_uv_ab_graph_mode;
    QStringList failed;
    try {
        gbooSavingCIEPictureToBmp = true;
        const struct {
            long axes;
            const char* file;
        } pictures[] = {{0, "MyCIExyPicture.bmp"}, {1, "MyCIEuvPicture.bmp"}};
        for (const auto& p : pictures) {
            geCurrentCIExy_uv_ab_graph_mode = p.axes;
            Draw_picCIE_Background(kMainChart);
            const QString path = gstrBaseFilePath + "/" + p.file;
            // With no data folder the file would land in the file system's root.
            QString reason = QStringLiteral("there is no data folder");
            // Through a temporary file: a picture cut by a full disk never replaces a good one.
            if (gstrBaseFilePath.isEmpty() || !SaveImageWhole(path, picCIE->Pic().Image(), "BMP", &reason))
                failed << WriteFailureText(QStringLiteral("The CIE chart picture"), path, reason);
        }
    } catch (...) {
        failed << "The CIE chart picture could not be written: the chart could not be drawn";
    }
    // The flag and the axes are put back whatever happened, so nothing of this is stored
    // with the settings.
    gbooSavingCIEPictureToBmp = false;
    geCurrentCIExy_uv_ab_graph_mode = axes;
    Draw_picCIE_Background(kMainChart);
    if (!failed.isEmpty())
        ShowText(failed.join(CR), vbOKOnly);
}
