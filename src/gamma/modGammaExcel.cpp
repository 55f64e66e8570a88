/*
 * Saves a gamma or gamut measurement table as a report sheet in a workbook file. StoreToExcel
 * drives the run: after the choice dialog it resolves the source (the recorded recent file, a
 * temporary copy of a picked template, or a new workbook). It then adds a uniquely named sheet,
 * asks for a file name unless appending, runs the chart macro and writes the whole file. Any stop
 * is thrown as SaveStopped inside one try block and shown once at the end, and the progress frame
 * is hidden however the save ends. The globals geSaveToExcelChoice and gstrExcelReportFilePath are
 * shared with the dialog and the helpers. Chart background pictures are also drawn here, borrowing
 * the shared chart scale and putting it back afterwards.
 */
#include "gamma/modGammaExcel.h"

#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/frmSaveDataToExcel.h"
#include "gamma/modGammaExcelCharts.h"
#include "gamma/modGammaWorkbook.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/PictureBox.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// Serves as the line break inside message and progress texts.
const QString CR = QStringLiteral("\r");
const QString kFilter = QStringLiteral("Tab Delimited Excel Text Files (*.xls*)");
const QString kStoreFailed = QStringLiteral("Error in subroutine StoreToExcel. Changes not saved.");

// A message that stops the save: what the user reads, nothing more to do.
struct SaveStopped {
    // A cancel by the user throws SaveStopped{}, which ends the save with no message.
    QString message;   // empty: stop silently
};

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// A workbook of the old binary kind cannot be read or added to.
bool IsLegacyXls(const QString& path) { return QFileInfo(path).suffix().compare("xls", Qt::CaseInsensitive) == 0; }

QString LegacyXlsText(const QString& path)
{
    return "'" + FileNameOf(path) + "' is an old .xls workbook. Please save it as .xlsx and choose it again.";
}

// The lock files an office program leaves beside a workbook it has open.
bool IsOpenElsewhere(const QString& path)
{
    // A workbook "D:/r/Rep.xlsx" counts as open if "D:/r/~$Rep.xlsx" or "D:/r/.~lock.Rep.xlsx#"
    // exists. Only the existence of the file is tested.
    const QFileInfo info(path);
    const QDir dir = info.dir();
    return QFileInfo::exists(dir.filePath("~$" + info.fileName()))
        || QFileInfo::exists(dir.filePath(".~lock." + info.fileName() + "#"));
}

const QString kOpenElsewhereText = QStringLiteral("Cannot save an Excel File while Excel is running.") + CR + CR
    + "Please close any Excel sheets and quit Excel." + CR + CR
    + "Please ctl-alt-delete and examine running programs to be sure Excel is not running.";

// The format is tested first, so an open .xls workbook gets the format message.
void CheckUsable(const QString& path)
{
    if (IsLegacyXls(path))
        throw SaveStopped{LegacyXlsText(path)};
    if (IsOpenElsewhere(path))
        throw SaveStopped{kOpenElsewhereText};
}

// A name without any "." gets the workbook extension.
QString WithExtension(const QString& path)
{
    // Only the file name is tested, so "C:/a.b/Rep" gains ".xlsx" but "Rep.v2" is left as it is.
    return FileNameOf(path).contains('.') ? path : path + ".xlsx";
}

void ShowSavingFrame()
{
    frmMeasGamma* w = frmMeasGamma::Instance();
    if (!w)
        return;
    QFrame* frame = w->frameSavingToExcelMessage;
    // Centres the frame, e.g. a window of 800×600 and a frame of 300×100 give (250, 250).
    frame->move((w->width() - frame->width()) / 2, (w->height() - frame->height()) / 2);
    w->LabelSavingToExcel->setText("Saving to Excel" + CR + "This takes perhaps 30 seconds." + CR
                                   + "Putting Data into Array" + CR + "Please Wait." + CR);
    frame->raise();
    frame->show();
}

void HideSavingFrame()
{
    if (frmMeasGamma* w = frmMeasGamma::Instance())
        w->frameSavingToExcelMessage->hide();
}

QByteArray ReadWorkbookFile(const QString& path)
{
    QFile file(path);
    // A file above the size limit stops the save before any of it is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > OoxmlLimits().maxFileBytes)
        throw SaveStopped{kStoreFailed};
    return file.readAll();
}

// The workbook replaces the target only when it is wholly written; a refused write stops
// the save with the file and the reason.
void WriteWorkbookFile(const QString& path, const QByteArray& bytes)
{
    QString reason;
    // An empty result from write means the workbook could not be packed.
    if (bytes.isEmpty())
        throw SaveStopped{kStoreFailed};   // it could not be packed
    if (!WriteWholeFile(path, bytes, &reason))
        throw SaveStopped{kStoreFailed + CR + FileFailureText(path, reason)};
}
} // namespace

// ---- small helpers ----

QString ReplaceSpacesWithUnderlinesInString(const QString& text) { return QString(text).replace(' ', '_'); }

// Mode 0 uses the gamma key and mode 2 the gamut key. Any other mode gets an empty key, which
// turns off both the recorded recent file and the append label.
QString RecentReportFileKey()
{
    if (geGammaTestMode == 0)
        return QStringLiteral("strRecentGammaDataA_FileToAppendToPath");
    if (geGammaTestMode == 2)
        return QStringLiteral("strRecentGamutDataA_FileToAppendToPath");
    return {};
}

// Any mode other than 2 falls to the gamma folder.
QString DefaultRecentReportPath()
{
    if (geGammaTestMode == 2)
        return gstrBaseFilePath + "/GamutData/GamutReport_A001.xlsx";
    return gstrBaseFilePath + "/GammaData/GammaReport_A001.xlsx";
}

QString TempExcelFilePath() { return gstrBaseFilePath + "/TempData.xlsx"; }

void AddSavingToExcelLine(const QString& text)
{
    if (frmMeasGamma* w = frmMeasGamma::Instance())
        w->LabelSavingToExcel->setText(w->LabelSavingToExcel->text() + CR + text);
}

// With base ".../GammaDataA_" it tries ".../GammaDataA_001.xlsx", then 002 and so on. When all 999
// exist it warns and returns empty.
QString MakeNextNumberedXlsFileName(const QString& base)
{
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = base + QStringLiteral("%1").arg(n, 3, 10, QChar('0')) + ".xlsx";
        if (!afrmMain::FileOrDirExists(candidate))
            return candidate;
    }
    ShowText("Too many files in the folder, please remove some from " + CR + base, vbOKOnly);
    return {};
}

// Reports true in every case; the result of the removal is not checked.
bool DeleteTempExcelFile(const QString& path)
{
    if (afrmMain::FileOrDirExists(path)) {
        AddSavingToExcelLine("Deleting TempFile - may trigger McAffee warning. Press 'Action OK'");
        QFile::remove(path);
    }
    return true;
}

// Ends in one of two states that the caller tests: the path set with the choice kept at append, or
// the path cleared with the choice at no save. The recorded path is read only for custom test 0 in
// a mode with a key, and otherwise stays empty.
void AppendExcelDataToExistingFile()
{
    try {
        QString path;
        if (glngExcelCustomTestNumber == 0 && !RecentReportFileKey().isEmpty())
            path = GetSetting("Settings", RecentReportFileKey());
        // The path must name a file; a folder of that name is refused.
        if (afrmMain::FileOrDirExists(path) && QFileInfo(path).isFile()) {
            gstrExcelReportFilePath = path;
            geSaveToExcelChoice = kAppendToRecentFile;
            return;
        }
        ShowText("The requested file" + CR + "'" + path + "'" + CR
                     + " does not exist. Choose a different file to append to.",
                 vbOKOnly);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine AppendExcelDataToExistingFile"), vbOKOnly);
    }
    gstrExcelReportFilePath.clear();
    geSaveToExcelChoice = kNoSave;
}

QString CopyTemplate_NameItTemporary_CreateFilePath()
{
    // Resets both globals. Callers test geSaveToExcelChoice rather than the returned path.
    auto fail = [] {
        geSaveToExcelChoice = kNoSave;
        gstrExcelReportFilePath.clear();
        return QString();
    };
    try {
        QString initial, folder;
        // For any other custom test number, initial and folder stay empty.
        if (glngExcelCustomTestNumber == 0) {
            initial = gstrBaseFilePath + "/GammaData/Template/GammaReportA_Template.xlsx";
            folder = gstrBaseFilePath + "/GammaData/";
        }
        QString chosen = AskOpenFileName(initial, kFilter, "Choose A Template or Beginning Excel File for the Report");
        if (chosen.isEmpty())
            return fail();
        chosen = WithExtension(chosen);
        if (IsLegacyXls(chosen)) {
            ShowText(LegacyXlsText(chosen), vbOKOnly);
            return fail();
        }
        if (IsOpenElsewhere(chosen)) {
            ShowText(kOpenElsewhereText, vbOKOnly);
            return fail();
        }
        QString name = initial;
        // The part of the base name before "Template", e.g. "GammaReportA_" from
        // "GammaReportA_Template", which gives ".../GammaData/GammaReportA_001.xlsx".
        const QString prefix = afrmMain::GetTheBaseName(name).section("Template", 0, 0);
        const QString proposed = MakeNextNumberedXlsFileName(folder + prefix);
        if (proposed.isEmpty())
            return fail();
        // Becomes the suggested name in StoreToExcel's later save dialog.
        gstrExcelReportFilePath = proposed;
        const QString temp = TempExcelFilePath();
        QString reason;
        // Later steps work on this copy; the picked file itself is never written.
        if (!CopyFileWhole(chosen, temp, &reason)) {
            ShowText("Error in use of ' " + temp + "'.\r" + FileFailureText(temp, reason), vbOKOnly);
            return fail();
        }
        return proposed;
    } catch (...) {
        ShowText(WithCaughtReason("Error in subrouting CopyTemplate_NameItTemporary_CreateFilePath"), vbOKOnly);
    }
    return fail();
}

// ---- the save ----

void StoreToExcel(long& customTestNumber, GammaDataArray& table, short& firstDataRow, short& normalisedColumn,
                  short& singleDataRow)
{
    // A working copy left by a save that stopped goes first.
    if (geSaveToExcelChoice == kSelectReportTemplate)
        DeleteTempExcelFile(TempExcelFilePath());
    // Read by the dialog's Form_Load and by the helpers below.
    glngExcelCustomTestNumber = customTestNumber;
    frmSaveDataToExcel::ShowModal();
    gstrExcelReportFilePath.clear();
    // No progress frame was shown yet, but hiding it clears any frame a stopped earlier run left
    // visible.
    if (geSaveToExcelChoice == kNoSave) {
        HideSavingFrame();
        return;
    }
    ShowSavingFrame();
    try {
        if (geSaveToExcelChoice == kAppendToRecentFile) {
            // The choice can change to no save inside the helper, so it is tested again after the
            // call.
            AppendExcelDataToExistingFile();
            if (geSaveToExcelChoice == kNoSave)
                throw SaveStopped{};
            CheckUsable(gstrExcelReportFilePath);
        } else if (geSaveToExcelChoice == kSelectReportTemplate) {
            CopyTemplate_NameItTemporary_CreateFilePath();
            if (geSaveToExcelChoice == kNoSave)
                throw SaveStopped{};
        }
        const long choice = geSaveToExcelChoice;

        AddSavingToExcelLine("Opening Excel.");
        ReportWorkbook workbook = ReportWorkbook::New();
        QString error;
        // A simple data file starts from an empty workbook. The other two choices read the
        // template copy or the recent file.
        if (choice != kSimpleDataFile) {
            const QString source = choice == kSelectReportTemplate ? TempExcelFilePath() : gstrExcelReportFilePath;
            if (!workbook.read(ReadWorkbookFile(source), &error))
                throw SaveStopped{kStoreFailed};
        }

        AddSavingToExcelLine("Worksheet Added, Creating Sheet Name.");
        const QString base = geGammaTestMode == 2 ? QStringLiteral("GamutReportA_") : QStringLiteral("GammaReportA_");
        const ReportSheetName sheet = UniqueReportSheetName(base, gstrUserProductSerialNumber, workbook.sheetNames());
        // An empty name means no usable sheet name was found, and the save stops.
        if (sheet.name.isEmpty())
            throw SaveStopped{kStoreFailed};
        AddSavingToExcelLine("Name: " + sheet.name);
        // The serial tag is written at these two cells only when the table reaches them.
        if (table.contains(4, 4))
            table.setIdentifier(4, 4, sheet.serialTag);
        if (table.contains(56, 6))
            table.setIdentifier(56, 6, sheet.serialTag);
        if (!workbook.addReportSheet(sheet.name, table, &error))
            throw SaveStopped{kStoreFailed};
        AddSavingToExcelLine("Worksheet Named, Moved to Last Sheet.");
        AddSavingToExcelLine("CopyTo Area of Worksheet Sized.");

        // When appending, the target is the recorded file itself, rewritten with the extra sheet.
        QString target = gstrExcelReportFilePath;
        if (choice != kAppendToRecentFile) {
            QString proposed = gstrExcelReportFilePath;
            if (choice == kSimpleDataFile) {
                // Kept in the global before the empty test, so a failure leaves no stale path
                // behind.
                proposed = MakeNextNumberedXlsFileName(geGammaTestMode == 2 ? gstrBaseFilePath + "/GamutData/GamutDataA_"
                                                                             : gstrBaseFilePath + "/GammaData/GammaDataA_");
                gstrExcelReportFilePath = proposed;
                if (proposed.isEmpty())
                    throw SaveStopped{"Cannot create proper Data File Name."};
            }
            AddSavingToExcelLine("Have Store Filename.");
            const QString title = choice == kSimpleDataFile ? QStringLiteral("Choose A File Name for the Saved Excel Worksheet")
                                                            : QStringLiteral("Choose A File Name for the Saved Excel Report");
            // For a template, the numbered name made by
            // CopyTemplate_NameItTemporary_CreateFilePath is the suggestion.
            target = AskSaveFileName(proposed, kFilter, title);
            if (target.isEmpty())
                throw SaveStopped{};   // the new workbook is discarded
            target = WithExtension(target);
            if (IsLegacyXls(target))
                throw SaveStopped{LegacyXlsText(target)};
            // Only an existing file asks about overwriting; the lock test follows for every
            // target.
            if (QFileInfo::exists(target)
                && ShowText("That file already exists. Overwrite it?", vbYesNo) != vbYes)
                throw SaveStopped{};
            if (IsOpenElsewhere(target))
                throw SaveStopped{kOpenElsewhereText};
            AddSavingToExcelLine("Saving File.");
        }

        // The charts are built in memory before anything is written, so a stop before the write
        // leaves the target untouched.
        MacroMakeGammaGraphA(workbook, sheet.serialTag, firstDataRow, normalisedColumn, singleDataRow);

        AddSavingToExcelLine("Saving Worksheet and Quiting Excel.");
        WriteWorkbookFile(target, workbook.write(&error));
        gstrExcelReportFilePath = target;
        // Recorded whatever the choice, so the next append goes to the file just saved.
        if (glngExcelCustomTestNumber == 0 && !RecentReportFileKey().isEmpty())
            SaveSetting("Settings", RecentReportFileKey(), target);
        if (frmMeasGamma* w = frmMeasGamma::Instance())
            w->labelExternalVidSelected->setText("Saved to Excel");
    } catch (const SaveStopped& stop) {
        gstrExcelReportFilePath.clear();
        if (!stop.message.isEmpty())
            ShowText(stop.message, vbOKOnly);
    } catch (...) {
        gstrExcelReportFilePath.clear();
        ShowText(WithCaughtReason(kStoreFailed), vbOKOnly);
    }
    // The working copy never outlives the save.
    if (geSaveToExcelChoice == kSelectReportTemplate)
        DeleteTempExcelFile(TempExcelFilePath());
    HideSavingFrame();
}

// ---- chart background pictures ----

QString ChartBackgroundPath(long chartType)
{
    // Chart type 1 gives the u'v' picture; any other value gives the xy one.
    return gstrBaseFilePath + "/GammaData/Template/"
        + (chartType == 1 ? QStringLiteral("CIE1973uvpBackground.olv") : QStringLiteral("CIE1931xyBackground.olv"));
}

QImage MakeChartBackgroundPicture(long chartType, int sizePx)
{
    // The chart geometry is shared by every chart: kept and put back.
    const double scale = gdouMyScale, xOffset = gdouXoffset, yOffset = gdouYoffset;
    const bool saving = gbooSavingCIEPictureToBmp;
    const bool uv = chartType == 1;
    // The axes run from 0 to 0.7 for u'v' and 0 to 0.9 for xy.
    const double span = uv ? 0.7 : 0.9;   // the axes' maximum, from 0
    PictureImage picture(sizePx, sizePx, 0xFFFFFF);
    const double units = picture.ScaleWidth();
    gbooSavingCIEPictureToBmp = true;   // no caption room: chromaticity 0 on the picture's edges
    // With 600 units on xy this is 600 / 0.9 × 3500 / 3350 ≈ 696.5.
    gdouMyScale = units / span * 3500 / 3350;
    gdouXoffset = 0;
    gdouYoffset = units;
    if (!gbooCIEchartColorArrayLoaded)
        LoadCIEchartColorArray();
    DrawJustTheColorfulAreaOf_picCIEchart(uv ? 1 : 0, picture);
    // One pixel of line per 200 pixels, at least 1, e.g. 3 at 600.
    picture.DrawWidth = std::max(1, sizePx / 200);
    auto point = [uv](int i, double* X, double* Y) {
        double x = CIEChartLocusPoints[i][0], y = CIEChartLocusPoints[i][1];
        if (uv) {
            const double u = Convert_xy_to_u(x, y), v = Convert_xy_to_v(x, y);
            x = u, y = v;
        }
        *X = Convert_x_to_PicX(x);
        *Y = Convert_y_to_PicY(y);
    };
    // Joins locus points 1 to 25 and closes the loop from 25 back to 1.
    for (int i = 1; i <= 25; ++i) {
        double x1, y1, x2, y2;
        point(i, &x1, &y1);
        point(i == 25 ? 1 : i + 1, &x2, &y2);
        picture.Line(x1, y1, x2, y2, 0);
    }
    // The image is taken before the shared scale and flag are restored.
    const QImage image = picture.Image();
    gbooSavingCIEPictureToBmp = saving;
    gdouMyScale = scale, gdouXoffset = xOffset, gdouYoffset = yOffset;
    return image;
}

void ArrangeChartBackgroundPictures()
{
    for (long chartType : {0L, 1L}) {
        const QString path = ChartBackgroundPath(chartType);
        // Only a missing picture in an existing folder is drawn; the folder is never created.
        if (afrmMain::FileOrDirExists(path) || !QFileInfo(path).dir().exists())
            continue;
        // The image is written in PNG format under its .olv name.
        SaveImageWhole(path, MakeChartBackgroundPicture(chartType, 600), "PNG");   // a missing picture is drawn anew
    }
}
