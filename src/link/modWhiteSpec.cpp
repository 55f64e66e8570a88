/*
 * Supplies the white spec in use and shows it in the main window. TellMeFactoryWhitePoint picks
 * the D65, broadcast or stored custom values by geDefaultWhiteSpec. LoadFactoryDefaultCalState
 * resets the calibration globals for file 0 and sends gC through ApplyWhiteSpecToMainForm, which
 * copies it into gdouCurrentlyUsedWhiteSpec unless a temporary white is active and then redraws
 * the boxes in the chosen display mode. A multi-spec download is a chain: StartMultiSpecDownload
 * asks for the file after the loaded one, and each reply that GotMultiSpecNowParse reads fills a
 * slot and asks for the next until gintMultiSpecQty files are in.
 */
#include "link/modWhiteSpec.h"

#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/SettingsStore.h"
#include "qc/modMultiPoint.h"

#include <QLineEdit>
#include <QLocale>
#include <stdexcept>

namespace {

// Positions count from 1. Out of range gives -1, so a test such as == 255 fails instead of reading
// past the end; bytes come back as 0..255.
int ByteAt(const QByteArray& b, int pos1)
{
    return pos1 >= 1 && pos1 <= b.size() ? static_cast<unsigned char>(b.at(pos1 - 1)) : -1;
}

double CustomSpecSetting(const char* key, double defaultValue)
{
    double v = 0;
    // The default goes in as text. Text that is not a number throws the key name, which
    // TellMeFactoryWhitePoint catches, so it returns 0.
    if (!SettingTextToDouble(GetSetting("Settings", key, DoubleText(defaultValue)), &v))
        throw std::runtime_error(key);
    return v;
}

} // namespace

QString Regional(double v, int decimals) { return QLocale().toString(v, 'f', decimals); }

QString WithoutLeadingZero(QString text)
{
    const QLocale locale;
    // zeroMark is the zero digit followed by the decimal mark. Only the zero is removed and the
    // mark stays; "10.5" is untouched because it does not start with the mark.
    const QString zeroMark = locale.zeroDigit() + locale.decimalPoint();
    if (text.startsWith(zeroMark))
        text.remove(0, locale.zeroDigit().size());
    else if (text.startsWith(locale.negativeSign() + zeroMark))
        text.remove(locale.negativeSign().size(), locale.zeroDigit().size());
    return text;
}

// Covers -1 <= duv < 1, so a 999 marker prints "--".
QString DuvText(double duv) { return duv >= -1 && duv < 1 ? Regional(duv, 4) : QStringLiteral("--"); }

double TellMeFactoryWhitePoint(int index)
{
    // Slot 0 is unused so the 1-based index reads directly. Entries 4 and 5 are the xy and Y%
    // tolerances.
    static constexpr double kD65[6] = {0, 76.01337, 80, 87.07384, 0.005, 5};
    static constexpr double kBroadcast[6] = {0, 113.94316, 119.9190685, 130.52267, 0.005, 5};
    try {
        // An index outside 1..5, or an unknown geDefaultWhiteSpec, gives 0.
        if (index < 1 || index > 5)
            return 0;
        switch (geDefaultWhiteSpec) {
        case 0: return kD65[index];
        case 1: return kBroadcast[index];
        case 2: {
            static const char* const keys[6] = {nullptr, "CustomXspec", "CustomYspec", "CustomZspec",
                                                "Custom_xy_tolerance", "Custom_Ypercent_tolerance"};
            // A stored custom value that is missing falls back to the D65 entry with the same
            // index.
            return CustomSpecSetting(keys[index], kD65[index]);
        }
        default: return 0;
        }
    } catch (...) {
        // Any throw, such as bad custom text, shows the message, and that gC entry becomes 0.
        ShowText(WithCaughtReason("error in function TellMeFactoryWhitePoint"), vbOKOnly);
        return 0;
    }
}

void LoadFactoryWhiteSpec()
{
    // Fills gC[1..5]. Applying it then copies it into the spec in use and redraws it, and the main
    // form recomputes the specs derived from it.
    for (int i = 1; i <= 5; ++i)
        gC[i] = TellMeFactoryWhitePoint(i);
    ApplyWhiteSpecToMainForm();
    MainForm().CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
}

void ReadDefaultWhiteSpecSettingOnce()
{
    if (gbooDefaultWhiteSpecSettingRead)
        return;
    gbooDefaultWhiteSpecSettingRead = true;
    const long v = GetSettingLong("Settings", "geDefaultWhiteSpec", 1);
    // A stored 5 or -1 becomes 1.
    geDefaultWhiteSpec = (v >= 0 && v <= 2) ? v : 1;
}

void LoadFactoryDefaultCalState()
{
    afrmMain& f = MainForm();
    gA = kIdentityMatrix;
    gD = {};
    gB = DefaultRGBMatrix;
    // The stored white-point choice counts from the first load of file 0 on.
    ReadDefaultWhiteSpecSettingOnce();
    LoadFactoryWhiteSpec();
    geCalFileType = 0;
    geCalFileToleranceMode = 0;
    geToleranceMode = 0;
    gintMultiSpecQty = 1;
    gintCalFileNo = 0;
    gstrCalFileName = gstrFactoryCalFileName;
    // The factory state counts as a loaded matrix, which the tests check before a run.
    gbooMatrixLoaded = true;
    f.PrintToleranceMode();
    ApplyWhiteSpecToMainForm();
    f.GotFactoryValueMatrixForMainStartupNowUseIt();
}

void ApplyWhiteSpecToMainForm()
{
    // While a temporary white is active, gC is not copied. The boxes are redrawn from the spec
    // already in use, so the temporary white stays.
    if (gbooTempWhiteSpecActive) {
        RefreshWhiteSpecDisplay();
        return;
    }
    afrmMain& f = MainForm();
    gdouCurrentlyUsedWhiteSpec = gC;
    f.ChangeTextWhiteSpecFileName(f.txtCurrentMainFormCalFileName->text());
    RefreshWhiteSpecDisplay();
}

void RefreshWhiteSpecDisplay()
{
    // The boxes' change handlers must not mark anything as typed while they are rewritten.
    gbooWhiteSpecUnlockedForEdit = false;
    PrintWhiteSpecValuesToMainForm();
    PrintWhiteSpecTolerancesToMainForm();
    // Cleared after the redraw, so no field counts as typed by the user.
    for (int i = 1; i <= 5; ++i)
        gbooWhiteSpecFieldEdited[i] = false;
}

void PrintWhiteSpecValuesToMainForm()
{
    afrmMain& f = MainForm();
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    // s is X+Y+Z. For X=0.95, Y=1, Z=1.09, s=3.04, giving x≈0.3125 and y≈0.3289. A sum of 0 or
    // less means no spec has come down yet; the message waits until the startup pause is over.
    const double s = W[1] + W[2] + W[3];
    if (s <= 0) {
        if (gbooStartupPauseOver)
            ShowText("The colorimeter has not yet downloaded its White Spec.", vbOKOnly);
        return;
    }
    const double x = W[1] / s, y = W[2] / s;
    // k scales only luminance-type values (X, Y, Z); the chromaticities x and y are shown
    // unscaled.
    const double k = gdouLuminanceUnitFactor;
    switch (geWhiteSpecDisplayMode) {
    case 0:
        f.TextWhiteSpec1->setText(RegionalUngrouped(x, 4));
        f.TextWhiteSpec2->setText(RegionalUngrouped(y, 4));
        f.TextWhiteSpec3->setText(RegionalUngrouped(k * W[2], 2));
        break;
    case 1:
        // Sets gvarCCT_DegK and gdou_duv, which the next two lines read.
        Convert_xy_to_CCT_duv(x, y);
        f.TextWhiteSpec1->setText(EditableText(gvarCCT_DegK));
        f.TextWhiteSpec2->setText(DuvText(gdou_duv));
        f.TextWhiteSpec3->setText(RegionalUngrouped(k * W[2], 2));
        break;
    case 2:
        f.TextWhiteSpec1->setText(RegionalUngrouped(k * W[1], 2));
        f.TextWhiteSpec2->setText(RegionalUngrouped(k * W[2], 2));
        f.TextWhiteSpec3->setText(RegionalUngrouped(k * W[3], 2));
        break;
    default: break;
    }
}

void PrintWhiteSpecTolerancesToMainForm()
{
    afrmMain& f = MainForm();
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    // The xy tolerance gets 4 decimals, and the Y% tolerance gets 2 decimals and a percent sign.
    f.TextWhiteSpecTolerance1->setText(RegionalUngrouped(W[4], 4));
    f.TextWhiteSpecTolerance2->setText(RegionalUngrouped(W[5], 2) + "%");
}

void StartMultiSpecDownload()
{
    // Whatever its slot count, a loaded file's own spec is slot 1's and is the one in use.
    MakeLoadedFileSlot1Current();
    // With a count of 0, no base file is set and nothing is fetched.
    if (gintMultiSpecQty == 0)
        return;
    // The slot number is later derived as download file minus base plus 1.
    gintMultiSpecBaseFileNo = gintCalFileNo;
    // A single-spec file needs no download, since slot 1 is already current.
    if (gintMultiSpecQty > 1) {
        gintMultiSpecDownloadFileNo = gintCalFileNo + 1;
        long purpose = 1;
        GetColorMatrixFromHead(purpose);
    }
}

void GotMultiSpecNowParse()
{
    const QByteArray reply = gstrAccumCommMsg[0];
    // A whole reply has at least 131 bytes with '<' at position 129. Otherwise the chain stops
    // without setting up the buttons, and slots already filled keep their values.
    if (reply.size() < 131 || ByteAt(reply, 129) != '<') {
        ShowText("There was an error in one of the MultiSpec Matrices", vbOKOnly);
        gintMultiSpecDownloadFileNo = gintMultiSpecBaseFileNo;
        return;
    }
    // With base file 7, fetching file 8 fills slot 2.
    const int slot = gintMultiSpecDownloadFileNo - gintMultiSpecBaseFileNo + 1;
    QString name;
    long kind = 0;
    std::array<double, 6> spec{};
    // A first byte of 255 marks an erased file.
    if (ByteAt(reply, 1) == 255) {
        // An erased file in the set: the factory white point stands in for it.
        name = gstrFactoryCalFileName;
        for (int i = 1; i <= 5; ++i)
            spec[i] = TellMeFactoryWhitePoint(i);
        kind = 1;
    } else {
        name = QString::fromLatin1(reply.left(20));
        // The low bit of byte 23 gives the tolerance kind.
        kind = (ByteAt(reply, 23) % 2 == 1) ? 1 : 0;
        // Five 3-byte packed floats from byte 60 on: spec 1 is bytes 60-62, spec 5 is bytes 72-74.
        for (int i = 1; i <= 5; ++i)
            spec[i] = UnpackQ_float(reply.mid(59 + 3 * (i - 1), 3));
    }
    // Slots outside 1..3 are not stored. Slot 1's name and kind are never set here.
    if (slot >= 1 && slot <= 3)
        gdouMultiSpec[slot] = spec;
    if (slot == 2) {
        geMultiSpecToleranceMode2 = kind;
        gstrMultiSpecName2 = name;
    } else if (slot == 3) {
        geMultiSpecToleranceMode3 = kind;
        gstrMultiSpecName3 = name;
    }
    // With base 7 and 3 specs, after file 8 the test 9 < 10 fetches file 9. After file 9, 10 < 10
    // fails and the chain ends.
    if (gintMultiSpecDownloadFileNo + 1 < gintMultiSpecBaseFileNo + gintMultiSpecQty) {
        ++gintMultiSpecDownloadFileNo;
        long purpose = 1;
        GetColorMatrixFromHead(purpose);
    } else {
        gintMultiSpecDownloadFileNo = gintMultiSpecBaseFileNo;
        // The names of the further slots are known only now.
        SetUpMultiSpecButtons();
    }
}

void CopyCurrentSpecToMultiSpecSlot1()
{
    // Copies element by element; index 0 is left as it was.
    for (int i = 1; i <= 5; ++i)
        gdouMultiSpec[1][i] = gC[i];
}

// Only ' ' is trimmed, not tabs. The argument itself is changed.
QString TrimSpacesOrBlank(QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    text = text.mid(b, e - b);
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return text;
}

bool CheckWhiteSpecEntry_xyY(double x, double y, double Y, const QString& name)
{
    // All the bounds are inclusive.
    if (x >= 0.02 && x <= 0.99 && y >= 0.02 && y <= 0.99 && Y >= 0.02 && Y <= 9999)
        return true;
    // "\r" separates the two lines of the message.
    ShowText(name + WithDesktopMark(" x,y must be between .02 and .99.") + QStringLiteral("\r") + name
                 + WithDesktopMark(" Y must be between .02 and 9999 cd/m2"),
             vbOKOnly);
    return false;
}
