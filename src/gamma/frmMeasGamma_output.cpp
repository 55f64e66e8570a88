// The gamma window's printouts (the data log, the graph page or gamut chart), the data log
// saved as a text file, the recall of such a file, and the report workbook's button.
#include "gamma/frmMeasGamma.h"

#include "colour/modDrawCIE.h"
#include "gamma/modGammaRecall.h"
#include "gamma/modGammaStepData.h"
#include "gamma/modGammaReportTable.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/Printer.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {
// The model is the first 7 characters of the startup string, and the serial number is the 9
// characters after them.
QString Model() { return gstrStartupString.mid(0, 7); }
QString SerialNumber() { return gstrStartupString.mid(7, 9); }
QString StampOfNow()
{
    const QDateTime now = CurrentDateTime();
    return MediumDate(now) + "   " + MediumTime(now);
}
} // namespace

// ---- printing ----

void frmMeasGamma::SetPrinterFontName(const QString& name)
{
    // Works on a copy of the printer font and sets it back, so only the family changes and the
    // current size is kept.
    QFont font = Printer().Font();
    font.setFamily(name);
    Printer().SetFont(font);
}

void frmMeasGamma::PrintStringToPrinterAtX(long x, const QString& text)
{
    PicturePrinter& printer = Printer();
    printer.CurrentX = double(x);
    PrintLine(printer, text);
}

void frmMeasGamma::PrintGammaDataLog()
{
    try {
        // At least two lines are needed: item 0 is the title, and items 1 onwards are the header
        // and data rows.
        const int n = lstGammaData->count();
        if (!CheckGammaDataAcquired() || n < 2)
            return;
        PicturePrinter& printer = Printer();
        // The left margin is a tenth of the page width; a page 12000 units wide prints every line
        // from x = 1200.
        const long M = long(std::nearbyint(printer.PageWidth() / 10));
        drawnTexts.clear();
        printer.CurrentY = 0;
        SetPrinterFontName("Arial");
        printer.SetFontSize(12);
        for (int i = 0; i < 4; ++i)
            PrintLine(printer, QString());
        // The title is printed in 12-point Arial; the lines after it are in 10-point Courier New,
        // whose fixed-width characters keep the space-padded columns lined up.
        PrintStringToPrinterAtX(M, lstGammaData->item(0)->text());
        PrintLine(printer, QString());
        SetPrinterFontName("Courier New");
        printer.SetFontSize(10);
        PrintStringToPrinterAtX(M, "Date:" + DesktopMomentText(CurrentDateTime()) + "  Notes: " + strUserGraphNotes);
        PrintStringToPrinterAtX(M, gstrProductName + " Colorimeter Model: " + Model() + "     SN#: " + SerialNumber());
        PrintStringToPrinterAtX(M, "Spec file and Matrix correction file: " + gstrGammaCalFileName);
        for (int i = 1; i < n; ++i)
            PrintStringToPrinterAtX(M, lstGammaData->item(i)->text());
        const QString destination = printer.Destination();
        QString note;
        if (printer.EndDoc(&note))
            ShowPrintingDataFrame("Printing..." + destination);
        // The notice goes after 4 s; a file's path, or why nothing was printed, is said
        // where it stays until read.
        if (!note.isEmpty())
            ShowText(note, vbOKOnly);
    } catch (const std::exception&) {
        // Abandons the part-built document, so a failed print leaves nothing queued.
        Printer().AbandonDoc();
        ShowText(WithCaughtReason("The Printer is not Responding"), vbOKOnly);
    }
}

void frmMeasGamma::PrintGammaGraph(long view)
{
    try {
        if (!CheckGammaDataAcquired())
            return;
        // Views 3 to 6 print the gamma graphs and view 7 prints the CIE chart.
        if (view < 3 || view > 7) {
            // No graph page open: said, not a blank page printed or saved.
            ShowText("No graph page is open: there is no graph to print.", vbOKOnly);
            return;
        }
        PicturePrinter& printer = Printer();
        printer.CurrentY = 0;
        SetPrinterFontName("Arial");
        drawnTexts.clear();
        if (view <= 6)
            ShowTheGammaGraphs(printer, 1);
        else
            DrawCIE2(printer, kPrinterChart);
        const QString destination = printer.Destination();
        QString note;
        // A document that does not finish shows the printer's note instead of the notice.
        if (printer.EndDoc(&note))
            ShowPrintingDataFrame("Printing..\n" + destination);
        else
            ShowText(note, vbOKOnly);
    } catch (const std::exception&) {
        Printer().AbandonDoc();
        ShowText(WithCaughtReason("We do not recognize the printer.\rCheck connections and the printer's set-up in the desktop's printer settings."),
                 vbOKOnly);
    }
}

void frmMeasGamma::ShowPrintingDataFrame(const QString& text)
{
    labelPrintingData->setText(text);
    // The notice is centred in the window; its timer stops itself and hides the notice on the
    // first tick.
    framePrintingData->move((width() - framePrintingData->width()) / 2, (height() - framePrintingData->height()) / 2);
    timerPrintingData->start();
    framePrintingData->show();
    framePrintingData->raise();
}

void frmMeasGamma::timerPrintingData_Timer()
{
    timerPrintingData->stop();
    framePrintingData->hide();
}

// ---- the data log as a text file ----

void frmMeasGamma::btnSaveToText_Click()
{
    if (CheckGammaDataAcquired())
        ExportDataChosenToTabDelimitedFile(".txt");
}

void frmMeasGamma::ExportDataChosenToTabDelimitedFile(const QString& extension)
{
    try {
        if (!CheckGammaDataAcquired())
            return;
        MainForm().CreateGammaGamutFolderIfItIsMissing();
        // Test mode 2 uses the gamut folder, file name and title; every other mode uses the gamma
        // ones.
        const bool gamut = geGammaTestMode == 2;
        const QString proposed = QDir(gstrBaseFilePath).filePath(gamut ? "GamutData/GamutData" + extension
                                                                       : "GammaData/GammaData" + extension);
        const QString chosen = AskSaveFileName(proposed, "Tab Delimited Text Files (*.txt*)",
                                               gamut ? "Save Gamut Data" : "Save Gamma Data");
        if (chosen.isEmpty())
            return;
        // The extension is added only when the chosen name has no dot.
        StoreTabDelimitedGamma(WithExtensionWhenNameHasNoDot(chosen, extension));
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine ExportDataChosenToTabDelimitedFile"), vbOKOnly);
    }
}

void frmMeasGamma::StoreTabDelimitedGamma(const QString& path)
{
    try {
        // An existing file is overwritten only when the user answers Yes; No and Cancel both leave
        // it untouched.
        if (afrmMain::FileOrDirExists(path)
            && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
            return;
        StoreGammaDataToTabDelimitedFile(path);
    } catch (const std::exception&) {
        afrmMain::PrintDataBaseError(10, "StoreTabDelimitedGamma");
    }
}

void frmMeasGamma::StoreGammaDataToTabDelimitedFile(const QString& path)
{
    const int n = lstGammaData->count();
    if (!CheckGammaDataAcquired() || n < 2)
        return;
    QStringList lines;
    lines << lstGammaData->item(0)->text();
    lines << "Date: " + StampOfNow() + "  Notes: " + strUserGraphNotes;
    // The model and spec lines are indented by 14 spaces, while the title and date lines start at
    // the margin.
    const QString zone(14, ' ');
    lines << zone + gstrProductName + " Colorimeter Model: " + Model() + "     SN#: " + SerialNumber();
    lines << zone + "Spec file and Matrix correction file: " + gstrGammaCalFileName;
    for (int i = 1; i < n; ++i)
        lines << lstGammaData->item(i)->text();
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += FileBytes(line + "\r\n");
    // Written whole beside the old file, which it replaces only once complete.
    QString reason;
    // On failure, the reason and path are shown and the status label is left as it was.
    if (!WriteWholeFile(path, bytes, &reason)) {
        ShowText("The file is not available.\r" + FileFailureText(path, reason), vbOKOnly);
        return;
    }
    labelExternalVidSelected->setText("Saved to .txt file");
}

// ---- recall ----

void frmMeasGamma::btnRecallGammaFile_Click() { RecallGammaTabDelimitedFile(); }

void frmMeasGamma::RecallGammaTabDelimitedFile()
{
    try {
        QString proposed;
        // Only mode 0 proposes a folder, creating it when it is missing; other modes show a notice
        // and open the dialog with no proposed name.
        if (geGammaTestMode == 0) {
            const QString folder = QDir(gstrBaseFilePath).filePath("GammaData");
            if (!afrmMain::FileOrDirExists(folder))
                MakeFolders(folder);   // the dialog says where it could not look
            proposed = QDir(folder).filePath("GammaData.xls");
        } else {
            ShowText("how did this happen? in RecallGammaTabDelimitedFile", vbOKOnly);
        }
        const QString chosen =
            AskOpenFileName(proposed, "Tab Delimited Excel Text Files (*.xls*)", "Recall Gamma Data File");
        if (chosen.isEmpty())
            return;
        ReadGammaDataFile(chosen);
    } catch (const std::exception&) {
        // A failure before the file is read ends the command without a word.
    }
}

void frmMeasGamma::ReadGammaDataFile(const QString& path)
{
    QFile file(path);
    // The count stays -1 when the file cannot be opened, and the user is shown that value.
    int count = -1;
    bool full = false;
    if (file.open(QIODevice::ReadOnly))
        count = CountGammaRecallItems(file.readAll(), full);
    file.close();
    // The full flag from CountGammaRecallItems brings up the 500-line notice before the count is
    // shown.
    if (full)
        ShowText("No EOF encountered, more than 500 lines", vbOKOnly);
    ShowText(QString::number(count) + " lines in the file", vbOKOnly);
    ShowText("recall is not yet implemented", vbOKOnly);
}

// ---- report workbook ----

void frmMeasGamma::btnSaveToExcel_Click()
{
    if (!CheckGammaDataAcquired())
        return;
    // Starts the report workbook through DoGammaCustomTest, with 0 passed in custom.
    long custom = 0;
    DoGammaCustomTest(custom);
}
