// The temporary white spec of the main window: its panel and learning frame, learning a
// white from readings of the head, and taking typed values into the spec in use. The
// file's own spec gC is never changed here.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "logging/frmSinglePointDataLogging.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

namespace {

// A box's text could not be taken; what carries the message to show.
struct BoxFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A typed box's number; a text the reader refuses (a group separator, no number) is the fault.
double ReadBox(const QLineEdit* box, const char* faultMessage)
{
    // A text TypedNumber refuses comes back empty and is thrown as BoxFault.
    // CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK shows the message it carries,
    // and it leaves the spec in use untouched because its working copy is never stored.
    const std::optional<double> v = TypedNumber(box->text());
    if (!v)
        throw BoxFault(faultMessage);
    return *v;
}

// A check that failed: its message has been shown and nothing is taken.
struct Refused {};

void Refuse(const QString& message)
{
    ShowText(message, vbOKOnly);
    // Throwing after the message leaves the checking function at once, before anything is stored.
    // Its catch of Refused shows nothing more, so the user sees exactly one message for each
    // refused check.
    throw Refused{};
}

// Appended to most refusal messages, so the user knows the spec in use kept its old values.
const QString kNotUpdated = QStringLiteral("Exiting without updating white spec.");

// The spec's name, values and tolerances, locked or open for typing together.
void SetWhiteSpecBoxesReadOnly(afrmMain& f, bool readOnly)
{
    // Mode 1 of the unlock handler locks TextWhiteSpec2 again right after this loop opens it.
    for (QLineEdit* box : {f.TextWhiteSpecFileName, f.TextWhiteSpec1, f.TextWhiteSpec2, f.TextWhiteSpec3,
                           f.TextWhiteSpecTolerance1, f.TextWhiteSpecTolerance2})
        box->setReadOnly(readOnly);
}

} // namespace

void afrmMain::BuildTempWhiteControls()
{
    // Each button's clicked signal reaches its member handler through Trapped, which is given the
    // handler's name as text. bind_front fixes this window as the object the handler runs on.
    const auto on = [this](QPushButton* b, const char* name, void (afrmMain::*handler)()) {
        connect(b, &QPushButton::clicked, this, Trapped(name, std::bind_front(handler, this)));
    };
    on(btnTemporaryWhite, "btnTemporaryWhite_Click", &afrmMain::btnTemporaryWhite_Click);
    on(BtnLearnWhiteSpec, "BtnLearnWhiteSpec_Click", &afrmMain::BtnLearnWhiteSpec_Click);
    on(btnUseWhiteSpecFromHead, "btnUseWhiteSpecFromHead_Click", &afrmMain::btnUseWhiteSpecFromHead_Click);
    on(btnWhitePointLearnDone, "btnWhitePointLearnDone_Click", &afrmMain::btnWhitePointLearnDone_Click);
    on(btnSaveTempWhiteToFile, "btnSaveTempWhiteToFile_Click", &afrmMain::btnSaveTempWhiteToFile_Click);
    on(btnGetTempWhiteFromFile, "btnGetTempWhiteFromFile_Click", &afrmMain::btnGetTempWhiteFromFile_Click);
    on(btnLearnWhite, "btnLearnWhite_Click", &afrmMain::btnLearnWhite_Click);
    on(btnUnlockWhiteForEdit, "btnUnlockWhiteForEdit_Click", &afrmMain::btnUnlockWhiteForEdit_Click);
    on(btnPrintCurrentlyUsedWhiteValues, "btnPrintCurrentlyUsedWhiteValues_Click",
       &afrmMain::btnPrintCurrentlyUsedWhiteValues_Click);
}

void afrmMain::btnTemporaryWhite_Click() { ActivateTempWhiteSpecFeature(); }
void afrmMain::BtnLearnWhiteSpec_Click() { AllowLearnWhiteSpecToHappen(); }
void afrmMain::btnUseWhiteSpecFromHead_Click() { DeactivateTempWhiteSpecFeature(); }
void afrmMain::btnSaveTempWhiteToFile_Click() { SaveTempWhiteToFile(); }
void afrmMain::btnGetTempWhiteFromFile_Click() { GetTempWhiteFromFile(); }

// The typed values are taken first, because closing the frame locks the boxes and clears
// gbooWhiteSpecUnlockedForEdit.
void afrmMain::btnWhitePointLearnDone_Click()
{
    ProcessTempWhitePointValues();
    CloseWhitePointLearnButtonFrame();
}

void afrmMain::ActivateTempWhiteSpecFeature()
{
    frameColorTestButtons->hide();
    // The panel covers what lies under it, as the colour menu does.
    FrameWhiteSpec->show();
    FrameWhiteSpec->raise();
    // Other code of the window can read this flag to tell that a temporary spec may be in use.
    gbooTempWhiteSpecActive = true;
}

void afrmMain::DeactivateTempWhiteSpecFeature()
{
    FrameLearnWhitePoint->hide();
    FrameWhiteSpec->hide();
    BtnLearnWhiteSpec->show();
    frameColorTestButtons->show();
    gbooTempWhiteSpecActive = false;
    // Closing the panel always puts the cal file's spec back, so a learned or typed white never
    // outlives the panel.
    RestoreCalFileWhiteSpec();
}

void afrmMain::RestoreCalFileWhiteSpec()
{
    // Copying gC over the spec in use drops any learned or typed values.
    gdouCurrentlyUsedWhiteSpec = gC;
    RefreshWhiteSpecDisplay();
    ApplySpecMatrixToWhiteSpec();
    Calculate_xy_uv_global_spec_values_after_gC_loaded();
    // Slots 1 to 5 match the spec's fields (three values and two tolerances); slot 0 is not used.
    // Clearing them stops the next check from reading the boxes' rounded texts back in.
    for (int i = 1; i <= 5; ++i)
        gbooWhiteSpecFieldEdited[i] = false;
    gbooWhiteSpecFileNameEdited = false;
    ChangeTextWhiteSpecFileName(txtCurrentMainFormCalFileName->text());
    LockWhiteSpecBoxes();
    // Only graph modes 1 and 2 are redrawn here; other modes are left as they are.
    if (geGraphMode == 1 || geGraphMode == 2)
        RedrawCIE_big_or_magnified_graph();
}

void afrmMain::AllowLearnWhiteSpecToHappen()
{
    // The button is shown only when cal file number 0 is loaded.
    btnSetCalFileZeroWhiteSpec->setVisible(gintCalFileNo == 0);
    // Centred on the window's height, its right edge 500 twips left of the panel.
    SetTwips(FrameLearnWhitePoint, TwipsProp::Top, (double(HeightOf(this)) - double(HeightOf(FrameLearnWhitePoint))) / 2);
    SetTwips(FrameLearnWhitePoint, TwipsProp::Left,
             double(LeftOf(FrameWhiteSpec)) - 500 - double(WidthOf(FrameLearnWhitePoint)));
    FrameLearnWhitePoint->show();
    FrameLearnWhitePoint->raise();
    BtnLearnWhiteSpec->hide();
    for (int i = 1; i <= 5; ++i)
        gbooWhiteSpecFieldEdited[i] = false;
}

void afrmMain::CloseWhitePointLearnButtonFrame()
{
    LockWhiteSpecBoxes();
    FrameLearnWhitePoint->hide();
    gbooWhiteSpecUnlockedForEdit = false;
    BtnLearnWhiteSpec->show();
}

void afrmMain::LockWhiteSpecBoxes() { SetWhiteSpecBoxesReadOnly(*this, true); }

void afrmMain::btnUnlockWhiteForEdit_Click()
{
    SetWhiteSpecBoxesReadOnly(*this, false);
    // duv follows the temperature; it is not typed.
    if (geWhiteSpecDisplayMode == 1)
        TextWhiteSpec2->setReadOnly(true);
    gbooWhiteSpecUnlockedForEdit = true;
}

// --- learning from readings ---

void afrmMain::btnLearnWhite_Click()
{
    // Learning needs the head's startup string and a loaded matrix; without either, no reading
    // could follow.
    if (!gbooStartupStringReceived || !gbooMatrixLoaded) {
        ShowText("Colorimeter is not connected. No Action Taken.", vbOKOnly);
        return;
    }
    gdouLearnWhiteSumX = gdouLearnWhiteSumY = gdouLearnWhiteSumZ = 0;
    // Starting at -3, each reading taken by AverageReadingIntoTemporaryWhiteSpec raises the count.
    // Counts -2, -1 and 0 are dropped, counts 1 to 4 are summed, and at count 5 the average is
    // formed from those four.
    gintLearnWhiteCount = -3;
    ReRunMeasureForWhiteLearn();
}

void afrmMain::AverageReadingIntoTemporaryWhiteSpec()
{
    try {
        ++gintLearnWhiteCount;
        // The first readings settle the head after the white field came up.
        if (gintLearnWhiteCount < 1) {
            ReRunMeasureForWhiteLearn();
            return;
        }
        if (gintLearnWhiteCount <= 4) {
            gdouLearnWhiteSumX += gdou_cor_X;
            gdouLearnWhiteSumY += gsin_cor_L;
            gdouLearnWhiteSumZ += gdou_cor_Z;
            ReRunMeasureForWhiteLearn();
            return;
        }
        // The divisor 4 must match the four counts summed at 413; changing either one alone skews
        // the average.
        const double X = gdouLearnWhiteSumX / 4, Y = gdouLearnWhiteSumY / 4, Z = gdouLearnWhiteSumZ / 4;
        const double s = X + Y + Z;
        // Written as a negated test so that a NaN sum is refused as well as a zero or negative
        // one.
        if (!(s > 0)) {
            ShowText("White Reading is not valid, no action taken", vbOKOnly);
            return;
        }
        // For example, X=95, Y=100, Z=109 gives s=304, x≈0.3125 and y≈0.329. Both lie inside
        // 0.22..0.38, so no note is added.
        const double x = X / s, y = Y / s;
        ChangeTextWhiteSpecFileName("New");
        // The spec holds X, Y and Z in slots 1 to 3. The tolerances in slots 4 and 5 are kept as
        // they were.
        gdouCurrentlyUsedWhiteSpec[1] = X;
        gdouCurrentlyUsedWhiteSpec[2] = Y;
        gdouCurrentlyUsedWhiteSpec[3] = Z;
        RefreshWhiteSpecDisplay();
        CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
        CloseWhitePointLearnButtonFrame();

        QString text;
        if (geColorOrMonoDisplayTypeForCal == 1)
            text = "This Newly Learned White Point will be used as a Reference Value for the Pass/NoPass\r"
                   "and the 100% R, 100%G, 100%B measurement features of this program.\r"
                   "\r"
                   "The usual White Point Spec values that are in the cal file will be restored when\r"
                   "the temporary White Spec window is closed.\r";
        else
            text = "This Newly Learned Color Point will be used as a Reference Value for the Pass/NoPass\r"
                   "features of this program.\r"
                   "\r"
                   "The usual Color Spec values that are in the cal file will be restored when\r"
                   "the temporary Color Spec window is closed.\r";
        if (!(x >= 0.22 && x <= 0.38 && y >= 0.22 && y <= 0.38))
            text += "\rNote: Although the color measured is not very white,\r"
                    "we will proceed with this color as a reference standard.";
        ShowText(text, vbOKOnly);

        // The RGB option is chosen only when single-point logging is closed and the view mode is
        // neither 5 nor 6. RunMeasure then goes back to normal measuring.
        if (!gbooFrmSinglePointDataLoggingIsOpen && geViewMode != 5 && geViewMode != 6)
            SelectOption(opt_RGB, [this] { opt_RGB_Click(); });
        RunMeasure();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine AverageReadingIntoTemporaryWhiteSpec"), vbOKOnly);
    }
}

// --- typed values ---

void afrmMain::ProcessTempWhitePointValues()
{
    bool ok = false;
    // The result is not used: the display is refreshed either way. After a refusal it simply shows
    // the unchanged spec again.
    CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK(ok);
    RefreshWhiteSpecDisplay();
    CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
}

// Gives code outside the window a way to run the same take-and-refresh step on the main form.
void RefreshTempWhitePoint() { MainForm().ProcessTempWhitePointValues(); }

void afrmMain::CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK(bool& ok)
{
    ok = false;
    try {
        // The flags and the spec are copied, so a refusal part-way through leaves
        // gdouCurrentlyUsedWhiteSpec untouched.
        const std::array<bool, 6> edited = gbooWhiteSpecFieldEdited;
        const double k = gdouLuminanceUnitFactor;
        WhiteSpecRecord W = gdouCurrentlyUsedWhiteSpec;   // taken only when every check passes
        // A box the user did not type in keeps the spec's own value: its shown text is
        // rounded and never read back.
        const double S = W[1] + W[2] + W[3];
        // x and y start from the spec's own chromaticity, so editing just one coordinate, or only
        // Y, keeps the other. A zero sum gives 0 and 0, which the x, y range check refuses if
        // either coordinate is edited.
        double Y = 0, tolXY = 0, tolY = 0, x = S > 0 ? W[1] / S : 0, y = S > 0 ? W[2] / S : 0;

        if (edited[3]) {
            // The box shows luminance multiplied by gdouLuminanceUnitFactor, so the typed value is
            // divided by it to get the stored unit. The printout multiplies it again.
            Y = ReadBox(TextWhiteSpec3, "The Text for the Y spec has an error in it. No Action Taken") / k;
            // Negated tests here and below also refuse NaN.
            if (!(Y > 1))
                Refuse("Y spec value is extremely small. " + kNotUpdated);
        }
        if (edited[4]) {
            tolXY = ReadBox(TextWhiteSpecTolerance1, "The Text for the xy tolerance spec has an error in it. No Action Taken");
            if (!(tolXY > 0.0001))
                Refuse("xy-tolernace spec value is extremely small. " + kNotUpdated);
        }
        if (edited[5]) {
            tolY = ReadBox(TextWhiteSpecTolerance2, "The Text for the Y tolerance spec has an error in it. No Action Taken");
            if (!(tolY > 1))
                Refuse("Y-tolernace spec value is extremely small. " + kNotUpdated);
        }
        if (edited[1] || edited[2] || edited[3]) {
            switch (geWhiteSpecDisplayMode) {
            case 1: {
                // With the temperature unedited, x and y keep the spec's values, and only a typed
                // Y is applied below.
                if (!edited[1])
                    break;
                const double K =
                    ReadBox(TextWhiteSpec1, "The Text for the degrees Kelvin spec has an error in it. No Action Taken");
                const QString outside = "The deg K spec value is outside of white range. " + kNotUpdated;
                if (!(K >= 1667 && K <= 100000))
                    Refuse(outside);
                // Convert_CCT_to_xy leaves its answer in gvarPlanck_x and gdouPlanck_y, which must
                // be read right after the call.
                Convert_CCT_to_xy(K);
                x = gvarPlanck_x;
                y = gdouPlanck_y;
                if (!(x >= 0.1 && x <= 0.7 && y >= 0.1 && y <= 0.7))
                    Refuse(outside);
                break;
            }
            case 0: {
                const char* fault = "The Text for the x or y spec has an error in it. No Action Taken";
                if (edited[1])
                    x = ReadBox(TextWhiteSpec1, fault);
                if (edited[2])
                    y = ReadBox(TextWhiteSpec2, fault);
                if (!(x >= 0.1 && x <= 0.7 && y >= 0.1 && y <= 0.7))
                    Refuse("The x or y spec value is outside of white range. " + kNotUpdated);
                // For example, x=0.45 and y=0.6 each pass the range check, but their sum of 1.05
                // is refused here.
                if (!(x + y < 1))
                    Refuse("The x and y values sum to more than 1.00 (more than 100%) which leaves a negative Z or "
                           "blue sensor quantity.\r" + kNotUpdated);
                break;
            }
            case 2: {
                const char* fault = "error in function CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK";
                QLineEdit* const boxes[4] = {nullptr, TextWhiteSpec1, TextWhiteSpec2, TextWhiteSpec3};
                double XYZ[4] = {};
                for (int i = 1; i <= 3; ++i)
                    XYZ[i] = edited[i] ? ReadBox(boxes[i], fault) : k * W[i];
                for (int i = 1; i <= 3; ++i)
                    if (!(XYZ[i] >= 0))
                        Refuse("One of the XwYwZw values is less than zero. Exiting without accepting the values.");
                for (int i = 1; i <= 3; ++i)
                    if (!(XYZ[i] >= 0.01))
                        Refuse("One of the XwYwZw values is very small. Exiting without accepting the values.");
                for (int i = 1; i <= 3; ++i)
                    if (edited[i])
                        W[i] = XYZ[i] / k;
                break;
            }
            default: break;
            }
        }
        // The luminance and chromaticity of the x, y and Tc displays; the X, Y, Z display
        // took its values above.
        if (geWhiteSpecDisplayMode == 0 || geWhiteSpecDisplayMode == 1) {
            // In these modes box 3 is luminance, stored in slot 2.
            if (edited[3])
                W[2] = Y;
            if ((edited[1] || edited[2] || edited[3]) && y > 0) {
                // X and Z are rebuilt from x, y and Y. For example, x=0.3127, y=0.3291 and Y=80
                // give X≈76.01 and Z≈87.07; the y>0 guard keeps this from dividing by zero.
                W[1] = x * W[2] / y;
                W[3] = (1 - x - y) * W[2] / y;
            }
        }
        if (edited[4])
            W[4] = tolXY;
        if (edited[5])
            W[5] = tolY;
        // Reached only when every check passed, so the spec in use is replaced whole or not at
        // all.
        gdouCurrentlyUsedWhiteSpec = W;
        const bool anyEdited = edited[1] || edited[2] || edited[3] || edited[4] || edited[5];
        // A name the user typed is kept; otherwise the spec is renamed "Custom" once any field was
        // taken.
        if (anyEdited && !gbooWhiteSpecFileNameEdited)
            ChangeTextWhiteSpecFileName("Custom");
        ok = true;
    } catch (const Refused&) {
    } catch (const BoxFault& fault) {
        ShowText(QString::fromLatin1(fault.what()), vbOKOnly);
    } catch (...) {
        ShowText(WithCaughtReason("error in function CheckValidityOfTempWhitePointValuesAndMoveToCurrentlyUsedifOK"), vbOKOnly);
    }
}

void afrmMain::btnPrintCurrentlyUsedWhiteValues_Click()
{
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    // Chromaticity is not stored: x and y are worked out from X, Y and Z each time the values are
    // printed.
    const double s = W[1] + W[2] + W[3];
    const QStringList lines{
        "The currently used " + QString(geColorOrMonoDisplayTypeForCal == 1 ? "white" : "color")
            + " point values x  y  Y  dxy   Y% are",
        "x: " + Regional(W[1] / s, 4),
        "y:" + Regional(W[2] / s, 4),
        "Y: " + Regional(W[2] * gdouLuminanceUnitFactor, 4),
        "+/-xy:" + Regional(W[4], 4),
        "Y%: " + Regional(W[5], 2),
        "gsin_x_spec: " + DoubleText(gsin_x_spec),
        "gsin_y_spec: " + DoubleText(gsin_y_spec),
        "gsin_u_spec: " + DoubleText(gsin_u_spec),
        "gsin_v_spec: " + DoubleText(gsin_v_spec),
        QString(),
    };
    ShowText(lines.join("\r"), vbOKOnly);
}
