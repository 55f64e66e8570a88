// The main window's verdict box and white-spec panel: the pass and no-pass marks, whether
// a spec can be judged against at all, what every spec change runs, the tolerance shape's
// view, the calibration-file name with its luminance unit, and the panel's captions and
// edit boxes. The values are written by the white-spec sources.
#include "calmake/FormCalFileMakeGeneral.h"
#include "link/FormMyMessageBox.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modCalibCalculations.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/ForeColor.h"
#include "platform/Shape.h"
#include "qc/frmMultiPointMeasure.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Wires the white-spec panel's edit boxes, its file-name box and the verdict box to their
// handlers. While the panel is unlocked, the edit handlers record which spec field or the file
// name changed. A click on the name box loads a temporary white spec from a file, and a
// double-click on the verdict box opens the colorimeter setup. MarkPass and MarkNoPass set
// gbooMarkedPass, colour and caption the verdict box, and pass the verdict on to the multi-point
// window when it is open. The recalculation routine refreshes the spec values, the chromaticity
// view and the graph, and the file-name writer picks the luminance unit and keeps the white-spec
// button's caption in step.
void afrmMain::BuildReadingControls()
{
    connect(TextWhiteSpec1, &QLineEdit::textChanged, this, [this] { TextWhiteSpec1_Change(); });
    connect(TextWhiteSpec2, &QLineEdit::textChanged, this, [this] { TextWhiteSpec2_Change(); });
    connect(TextWhiteSpec3, &QLineEdit::textChanged, this, [this] { TextWhiteSpec3_Change(); });
    connect(TextWhiteSpecTolerance1, &QLineEdit::textChanged, this, [this] { TextWhiteSpecTolerance1_Change(); });
    connect(TextWhiteSpecTolerance2, &QLineEdit::textChanged, this, [this] { TextWhiteSpecTolerance2_Change(); });
    connect(TextWhiteSpecFileName, &QLineEdit::textChanged, this, [this] { TextWhiteSpecFileName_Change(); });
    // The click is attached apart from textChanged, so clicking the box loads a file while typing
    // in it only marks an edit.
    OnClick(TextWhiteSpecFileName, [this] { TextWhiteSpecFileName_Click(); });
    OnDoubleClick(txtPassNoPass, [this] { txtPassNoPass_DblClick(); });
}

// Besides the text, both luminance slider shapes get the pass fill; the fore colour is set both
// before and after the verdict is forwarded, so the box ends in the pass colour.
void afrmMain::MarkPass()
{
    gbooMarkedPass = true;
    shpVal3Slider->setFillColor(kLuminancePassFill);
    shpVal3Slider2->setFillColor(kLuminancePassFill);
    SetForeColor(txtPassNoPass, kPassTextColour);
    txtPassNoPass->setText(kPassText);
    ForwardVerdictToMultiPoint();
    SetForeColor(txtPassNoPass, kPassTextColour);
}

// Unlike MarkPass, this leaves the slider shapes' fill as it was.
void afrmMain::MarkNoPass()
{
    gbooMarkedPass = false;
    SetForeColor(txtPassNoPass, kNoPassColour);
    // Before the first real light the box keeps its text, only turned red.
    if (gbooPositiveY_SinceHookup)
        txtPassNoPass->setText(kNoPassText);
    ForwardVerdictToMultiPoint();
}

void afrmMain::ForwardVerdictToMultiPoint()
{
    if (gbooFrmMultiPointMeasureOpen)
        frmMultiPointMeasure::MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass();
}

// Returns false if any of gC[1..5] is zero or any of the current white spec's five values is not
// above zero. Once the start-up pause is over, a zero in gC shows the comm-port message, stops
// measuring and returns without looking at the white spec. A bad white spec stops measuring and
// clears the cal-file name, but shows no message.
bool afrmMain::AreSpecValuesValid()
{
    bool valid = true;
    for (int i = 1; i <= 5; ++i) {
        if (gC[i] == 0) {
            valid = false;
            // During the start-up pause a missing spec is normal and stays silent.
            if (gbooStartupPauseOver) {
                ShowText(QStringLiteral("The Colorimeter is not yet communicating on a comm port.  Verify the "
                                        "connections,\rand the comm port selection and press the Measure button."),
                         vbOKOnly);
                TurnOffMeasurementProcess();
                return false;
            }
            break;
        }
    }
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    for (int i = 1; i <= 5; ++i) {
        if (!(W[i] > 0)) {   // a value that is not a number is as unusable as 0
            valid = false;
            if (gbooStartupPauseOver) {
                TurnOffMeasurementProcess();
                txtCurrentMainFormCalFileName->clear();
            }
            break;
        }
    }
    return valid;
}

// The steps run in this order, and an exception in any of them skips the later ones and is
// reported in a message box. The graph is redrawn only when geGraphMode is not 0.
void afrmMain::CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange()
{
    try {
        ApplySpecMatrixToWhiteSpec();
        Calculate_xy_uv_global_spec_values_after_gC_loaded();
        PrintToleranceMode();
        if (geGraphMode != 0)
            RedrawCIE_big_or_magnified_graph();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange"),
                 vbOKOnly);
    }
}

// Options are switched through SelectOption with their click handlers, so the same work as a user
// click runs. If neither option is checked, nothing is switched, and the reading is printed once
// unless measuring is continuous.
void afrmMain::PrintToleranceMode()
{
    try {
        // The chromaticity view follows the tolerance shape: the xy box or the u'v' circle.
        if (geToleranceMode == 0) {
            if (opt_uvY->isChecked())
                SelectOption(opt_xyY, [this] { opt_xyY_Click(); });
        } else if (opt_xyY->isChecked()) {
            SelectOption(opt_uvY, [this] { opt_uvY_Click(); });
        }
        if (!opt_xyY->isChecked() && !opt_uvY->isChecked() && !gbooContinuousMeasure)
            MatrixMultiplyAndPrintxyYToScreen();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine PrintToleranceMode"), vbOKOnly);
    }
}

// Only " LUX", " Lux" or " lux" with the leading space counts: "Panel lux" gives Lux and the
// non-fL mode, while "Flux" does not match and the mode follows gboo_fLmode.
void afrmMain::WriteThisStringInto_txtCurrentMainFormCalFileName(const QString& name)
{
    try {
        // A file made for illuminance says so in its name.
        if (name.contains(" LUX") || name.contains(" Lux") || name.contains(" lux")) {
            SetNits_fL_to_fL(false);
            lbl_fL_cd->setText(QStringLiteral("Lux"));
        } else {
            SetNits_fL_to_fL(gboo_fLmode);
        }
        txtCurrentMainFormCalFileName->setText(name);
        // The white spec is the file's own unless a temporary one replaces it: its button names the file.
        if (!gbooTempWhiteSpecActive)
            ChangeTextWhiteSpecFileName(name);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine WriteThisStringInto_txtCurrentMainFormCalFileName"), vbOKOnly);
    }
}

// geColorOrMonoDisplayTypeForCal equal to 1 gives "White" and any other value "Color", so for
// example "Learn New White Spec" or "New Temporary Color". The restore caption is the same either
// way.
void afrmMain::SetWhitePoint_or_ColorSpec_Captions()
{
    try {
        const QString W = geColorOrMonoDisplayTypeForCal == 1 ? QStringLiteral("White") : QStringLiteral("Color");
        LabelWhitePointLearn->setText("Learn New " + W + " Spec");
        LabelLargeWhiteSpec->setText(W + " Spec");
        btnPrintCurrentlyUsedWhiteValues->setText("Tell Current " + W + " Spec");
        BtnLearnWhiteSpec->setText("New Temporary " + W);
        btnUseWhiteSpecFromHead->setText(QStringLiteral("Restore Cal File Spec"));
        LabelExplainTempWhitePoint->setText(
            "A Temporary " + W + " Spec Value is useful for field adjustment in making other displays" +
            " match a reference display.   With the Test Panel Menu Item or other method, create a " + "100% " + W +
            " Field on the Reference Display. The measurement taken by pressing the button " +
            "below will be used as a temporary 100% " + W + " Spec. The Restore button will load the normal " +
            "Cal File " + W + " Spec.");
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine SetWhitePoint_or_ColorSpec_Captions"), vbOKOnly);
    }
}

// For geCalFileType 1 the button ignores the name. Setting the name box's text fires its
// textChanged handler, which marks the name as edited if the panel is unlocked.
void afrmMain::ChangeTextWhiteSpecFileName(const QString& name)
{
    TextWhiteSpecFileName->setText(name);
    btnTemporaryWhite->setText(geCalFileType == 1 ? QStringLiteral("White Spec: Default. (CalMan File)")
                                                  : QStringLiteral("White Spec: \n") + name);
}

namespace {
// Field 1 to 3 are the spec boxes and 4 and 5 the tolerances. Nothing is marked while the panel is
// locked, whatever wrote the text.
void MarkFieldEdited(int field)
{
    if (gbooWhiteSpecUnlockedForEdit)
        gbooWhiteSpecFieldEdited[field] = true;
}
} // namespace

// In display mode 1, writing 0.000 into the second box fires TextWhiteSpec2_Change, so while
// unlocked field 2 is marked edited too.
void afrmMain::TextWhiteSpec1_Change()
{
    MarkFieldEdited(1);
    // A new temperature starts on the Planckian locus.
    if (geWhiteSpecDisplayMode == 1)
        TextWhiteSpec2->setText(QStringLiteral("0.000"));
}

void afrmMain::TextWhiteSpec2_Change() { MarkFieldEdited(2); }
void afrmMain::TextWhiteSpec3_Change() { MarkFieldEdited(3); }
void afrmMain::TextWhiteSpecTolerance1_Change() { MarkFieldEdited(4); }
void afrmMain::TextWhiteSpecTolerance2_Change() { MarkFieldEdited(5); }

void afrmMain::TextWhiteSpecFileName_Change()
{
    if (gbooWhiteSpecUnlockedForEdit)
        gbooWhiteSpecFileNameEdited = true;
}

// Errors from loading the file are shown in a message box, not passed on.
void afrmMain::TextWhiteSpecFileName_Click()
{
    try {
        GetTempWhiteFromFile();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine TextWhiteSpecFileName_Click"), vbOKOnly);
    }
}

// Errors from the setup window are shown in a message box, not passed on.
void afrmMain::txtPassNoPass_DblClick()
{
    try {
        frmSetupQColorimeter::ShowModal();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine txtPassNoPass_DblClick"), vbOKOnly);
    }
}
