// What the other windows ask of the video source: a colour or grey on the display, the
// source's name, status line and level count, the port check and the notices.
#include "patterns/modVidPatGenComm.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "link/FormMyMessageBox.h"
#include "logging/frmContrastRatio.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "platform/CaughtReason.h"

#include <QColor>

namespace {
// Breaks the lines of the text shown to the user.
const QString CR = QStringLiteral("\r");

// A level in decimal with one blank in front of it.
QString Spaced(int level) { return ' ' + QString::number(level); }

// One watcher for the whole program, made on first use; SetVideoNoticeWatcher replaces it.
VideoNoticeWatcher& Watcher()
{
    static VideoNoticeWatcher watcher;
    return watcher;
}

// Tells the watcher which window procedure is about to be called, and with what, before the call
// is made; nothing happens when no watcher is set.
void Notice(const char* window, const char* procedure, const QString& detail = {})
{
    if (Watcher())
        Watcher()(QString::fromLatin1(window), QString::fromLatin1(procedure), detail);
}

// Levels 0 to 255 inclusive; 256 is refused.
bool IsLevel(int level) { return level >= 0 && level <= 255; }

// The calibration target shows pure white, red, green or blue; other colours leave it.
void ColourCalibrationTarget(int red, int green, int blue)
{
    // Blue is not looked at in the first three checks, so (255,255,0) gives white and (255,0,255)
    // gives red. A colour matched by none leaves colour invalid and the target unchanged.
    QColor colour;
    if (red == 255 && green == 255)
        colour = Qt::white;
    else if (red == 255 && green == 0)
        colour = Qt::red;
    else if (red == 0 && green == 255)
        colour = Qt::green;
    else if (red == 0 && blue == 255)
        colour = Qt::blue;
    if (!colour.isValid())
        return;
    Notice("FormCalFileMakeGeneral", "Picture60percentOfScreenForCal", colour.name());
    FormCalFileMakeGeneralInstance().ColourPicture60percentOfScreenForCal(colour);
}
} // namespace

void SetVideoNoticeWatcher(VideoNoticeWatcher watcher) { Watcher() = std::move(watcher); }

void SetVideoColor(int red, int green, int blue)
{
    // The measurement panel shows every colour first, whatever the source.
    if (gbooFrmMeasPanelIsOpen) {
        Notice("frmMeasPanel", "SetColorOfMeasPanel", QStringLiteral("%1 %2 %3").arg(red).arg(green).arg(blue));
        frmMeasPanel::SetColorOfMeasPanel(red, green, blue);
    }
    // Internal video uses no port: only the calibration target is coloured, and only while its
    // form is open.
    if (geVideoSource == 0) {
        if (gbooFormCalFileMakeGeneralIsOpen)
            ColourCalibrationTarget(red, green, blue);
        return;
    }
    if (geVideoSource == 17) {
        // Westar levels are scaled to the generator's range: with giMaxVideoLevel 236, 255 becomes
        // 236*255/256 = 235. The 64-bit product keeps the multiply from overflowing.
        auto scaled = [](int level) { return int(qint64(giMaxVideoLevel) * level / 256); };
        const int r = scaled(red), g = scaled(green), b = scaled(blue);
        SetExternalPatGenColor(r, g, b);
        if (gbooFrmMeasPanelIsOpen) {
            Notice("frmMeasPanel", "ShowWestarLevels", QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b));
            frmMeasPanel::ShowWestarLevels(r, g, b);
        }
        return;
    }
    // Every other source gets the levels unchanged.
    SetExternalPatGenColor(red, green, blue);
}

void SetExternalPatGenColor(int red, int green, int blue)
{
    // Exceptions from any make's colour code end here, with one message.
    try {
        if (geVideoSource == 0) {
            ShowText("Error: We do not set video color for an external pattern generator when internal is selected.");
            return;
        }
        if (!IsLevel(red) || !IsLevel(green) || !IsLevel(blue)) {
            ShowText("Unexpected bad video level value.");
            return;
        }
        // Source 1 only asks the user, and any source without a case gets nothing.
        switch (geVideoSource) {
        case 1:
            ShowText("Adjust the External Pattern Generator Video to" + CR + "RGB = ( " + Spaced(red) + ", "
                     + Spaced(green) + ", " + Spaced(blue) + " )");
            break;
        case 3:
        case 4: SetQuantumDataColor(red, green, blue); break;
        case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
            SetAstroVG_Color(red, green, blue);
            break;
        case 14: SetChromaVG_Color(red, green, blue); break;
        case 15: SetFluke54200_Color(red, green, blue); break;
        case 18: SetEnergyMasterColor(red, green, blue); break;
        default: break;
        }
    } catch (...) {
        ShowText(WithCaughtReason("Unexpected PatGenColorError"));
    }
}

void SetExternalPatGenBrightness(int level)
{
    if (geVideoSource == 0) {
        ShowText("Error: We do not set brightness for an external pattern generator when internal is selected.");
        return;
    }
    // Unlike the colour path, brightness checks the port first, so a closed port is reported
    // before a bad level.
    if (!CheckPatGenPortOrReportNotResponding())
        return;
    // The grey commands below the colour path check their level as the colour path does.
    if (!IsLevel(level)) {
        ShowText("Unexpected bad video level value.");
        return;
    }
    switch (geVideoSource) {
    case 1:
        ShowText("Adjust External Pattern Generator Video Brightness to ' " + Spaced(level) + ".");
        break;
    case 3:
    case 4: SetQuantumDataGrey(level); break;
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        SetAstroVG_Color(level, level, level);
        break;
    case 14:
    case 15:
    // These makes take grey as an equal colour and pass through the colour path's own checks
    // again.
    case 18: SetExternalPatGenColor(level, level, level); break;
    default: break;
    }
}

bool IsPatGenCommPortOpenOrWarn()
{
    // Internal, manual and Westar sources need no port, so they always pass.
    if (geVideoSource == 0 || geVideoSource == 1 || geVideoSource == 17 || gbooVPGCommPortOpen)
        return true;
    // A port that vanished under a run ends that run, with its one message, before its exchange
    // reports the loss: a busy machine can send the next colour first.
    if (gbooPatGenPortLost && EndRunsOnThePatGen(kPatGenPortGone)) {
        gbooPatGenLossEndedRun = true;
        return false;
    }
    ShowText("Pattern Generator Comm Port is not open.");
    return false;
}

bool IsPatGenReadyForARunOrSay(const QString& connectFirst)
{
    if (geVideoSource == 0 || geVideoSource == 1 || geVideoSource == 17 || gbooVPGCommPortOpen)
        return true;
    if (gbooPatGenPortLost) {
        ShowText(PatGenStoppedText(kPatGenPortGone));
        return false;
    }
    // Asks to connect first and then opens the setup window.
    ShowText(connectFirst, vbOKOnly);
    ShowVidPatGenCommSetupForm();
    return false;
}

bool CheckPatGenPortOrReportNotResponding()
{
    try {
        const bool open = IsPatGenCommPortOpenOrWarn();
        // A closed port also reports the generator as not responding and opens setup, but only
        // with auto-hookup on startup switched on. Any exception reads as a closed port.
        if (!open && gbooVidHookupOnStartup) {
            ReportPatGenNotResponding();
            ShowVidPatGenCommSetupForm();
        }
        return open;
    } catch (...) {
        return false;
    }
}

QString GetPatGenName(long source)
{
    // Indexed by source number; entries 15 and 16 have no name, and a number outside the table
    // gives an empty name. The result is also kept in gstrVideoSource.
    static const char* const names[] = {"PC Monitor Video", "Manually Controlled", "Olvan VPG",
                                        "Quantum Data VG801/802", "Quantum Data VG881/882", "Astro VG823",
                                        "Astro VG828", "Astro VG835", "Astro VG845", "Astro VG848",
                                        "Astro VG849", "Astro VG857", "Astro VG859", "Astro VG870",
                                        "Chroma VG", "", "", "Westar T-Drive", "EnergyMaster524_525_527"};
    gstrVideoSource = source >= 0 && source < long(std::size(names)) ? QString::fromLatin1(names[source]) : QString();
    return gstrVideoSource;
}

void ShowVideoControlStatus()
{
    QString name = GetPatGenName(geVideoSource);
    // Source 13 on port 3 after a hook-up reads "Video Control: Astro VG870 comm 3 OK".
    if (geVideoSource != 0 && geVideoSource != 1 && gbooVPGCommPortOpen)
        name += " comm" + Spaced(giVPGCommPortNo) + (gbooPatGenHookupInitialized ? " OK" : " NOT");
    gstrVideoControlStatus = "Video Control: " + name;
    if (gbooFrmContrastRatioIsOpen) {
        Notice("frmContrastRatio", "mnuVidGenSetup", gstrVideoControlStatus);
        frmContrastRatio::SetVidGenSetupCaption(gstrVideoControlStatus);
    }
    if (gbooFormCalFileMakeGeneralIsOpen) {
        Notice("FormCalFileMakeGeneral", "mnuVidGenSetup", gstrVideoControlStatus);
        FormCalFileMakeGeneralInstance().SetVidGenSetupCaption(gstrVideoControlStatus);
    }
    if (gbooFrmMeasGammaOpen) {
        Notice("frmMeasGamma", "mnuVidGenSetup", gstrVideoControlStatus);
        frmMeasGamma::SetVidGenSetupCaption(gstrVideoControlStatus);
    }
    if (gbooFrmMeasPanelIsOpen) {
        Notice("frmMeasPanel", "mnuVidGenSetup", gstrVideoControlStatus);
        frmMeasPanel::SetVidGenSetupCaption(gstrVideoControlStatus);
    }
}

void TellOpenFormsIfInternalVideo()
{
    // Only source 0 shows the on-screen target in these forms.
    const bool internal = geVideoSource == 0;
    if (gbooFrmContrastRatioIsOpen) {
        Notice("frmContrastRatio", "MakeVideoTargetVisibleOrNot", internal ? "True" : "False");
        frmContrastRatio::MakeVideoTargetVisibleOrNot(internal);
    }
    if (gbooFormCalFileMakeGeneralIsOpen) {
        Notice("FormCalFileMakeGeneral", "SetVideoTargetToThisDisplay", internal ? "True" : "False");
        FormCalFileMakeGeneralInstance().SetVideoTargetToThisDisplay(internal);
    }
    if (gbooFrmMeasGammaOpen) {
        Notice("frmMeasGamma", "MakeVideoTargetVisibleOrNot", internal ? "True" : "False");
        frmMeasGamma::MakeVideoTargetVisibleOrNot(internal);
    }
}

void SetMaxVideoLevel()
{
    // Westar gets its own level count; otherwise 236 when geNTSC_EBU_GamutCompare is 3, else 256.
    if (geVideoSource == 17)
        giMaxVideoLevel = giMaxNumberOfWestarVideoLevels;
    else
        giMaxVideoLevel = geNTSC_EBU_GamutCompare == 3 ? 236 : 256;
}

// Sources 5 to 13, the same range SetExternalPatGenColor sends to SetAstroVG_Color.
bool IsVideoSourceAnyAstro() { return geVideoSource >= 5 && geVideoSource <= 13; }
