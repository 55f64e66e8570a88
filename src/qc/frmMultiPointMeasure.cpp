// The multi-point test window: loading and closing, the set-up frame and its entries,
// the point count, the slot choice, the measuring of a point and the slot verdicts.
#include "qc/frmMultiPointMeasure.h"

#include "flicker/modFFT_run.h"
#include "link/modHeadReadings.h"
#include "link/FormMyMessageBox.h"
#include "link/modParse_xyy.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modSliderCalc.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"
#include "platform/DesktopMark.h"
#include "platform/ForeColor.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"
#include "qc/modCalSelection.h"
#include "qc/modMultiPoint.h"

#include <QApplication>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// The one open window, set by the constructor and cleared only by that same window's destructor;
// MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass reaches the window through it, and does nothing
// while it is null.
frmMultiPointMeasure* g_instance = nullptr;

// Colours are written as Windows values, with red in the low byte and blue in the third byte, so
// 0x0000FF is red and 0xFF0000 would be blue.
constexpr long kGreen = 0x00FF00;        // RGB 0, 255, 0
constexpr long kRed = 0x0000FF;          // RGB 255, 0, 0
constexpr long kDarkGreen = 0x008000;    // RGB 0, 128, 0
// The high bit marks a system colour rather than an RGB value; SetBackColor takes these from the
// application palette.
constexpr long kSysButtonFace = 0x8000000F;
constexpr long kSysWindow = 0x80000005;

// A control's background as a Windows colour value, kept on the control for readers.
void SetBackColor(QWidget* w, long colour)
{
    // The raw value is stored first, in both branches, so a reader of the "BackColor" property
    // sees the number that was asked for, system colours included.
    w->setProperty("BackColor", qlonglong(colour));
    if (colour & 0x80000000L) {
        w->setStyleSheet(QString());
        QPalette p = w->palette();
        const QPalette app = QApplication::palette();
        // kSysWindow maps to the palette's Base colour and every other system value maps to
        // Button; whichever is picked is written into the widget's Base role.
        const QPalette::ColorRole role = colour == kSysWindow ? QPalette::Base : QPalette::Button;
        p.setColor(QPalette::Base, app.color(role));
        w->setPalette(p);
        return;
    }
    // The bytes are unpacked in Windows order: kDarkGreen 0x008000 gives red 0, green 0x80, blue
    // 0.
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // A push button gets its colour from a style sheet, while other widgets such as the result
    // line edits get it from the Base role of their palette.
    if (qobject_cast<QPushButton*>(w))
        w->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
    else {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, c);
        w->setPalette(p);
    }
}

void Uncheck(QRadioButton* b)
{
    // An auto-exclusive radio button in a group cannot be unchecked while exclusivity is on, so it
    // is turned off around the uncheck and back on afterwards.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

// These four texts are the ones a slot box holds once it has a verdict;
// TestIfAllMultiSpecCollected checks them before writing a plain Y value into slot 1.
bool IsSlotVerdict(const QString& text)
{
    return text == QLatin1String("OK") || text == QLatin1String("NotUnf") || text == QLatin1String("NoPass")
           || text == QLatin1String("Pass");
}

// " 20%": a blank, the number, a percent sign.
// The text cut to its first `count` characters as the user sees them (an emoji, a letter with
// its accent, whole); nullopt when it is no longer than that.
std::optional<QString> CutToCharacters(const QString& text, int count)
{
    // Grapheme boundaries keep an emoji or an accented letter whole, so a count of 20 means 20
    // visible characters rather than 20 UTF-16 units.
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count; ++n) {
        end = chars.toNextBoundary();
        // A boundary that is past the end or at the end means the text fits. For example, "ABC"
        // with a count of 3 reaches boundary 3, which is the size, and gives nullopt, while
        // "ABCDE" stops at 3 and gives "ABC".
        if (end < 0 || end >= text.size())
            return std::nullopt;
    }
    // With a count of 0 the loop does not run and end stays 0, so any non-empty text comes back as
    // an empty cut.
    return end < text.size() ? std::optional<QString>(text.left(end)) : std::nullopt;
}

// The result is a leading blank, the number as EditableText writes it, and a percent sign;
// UniformityEntry reads this form back from the box.
QString PercentText(double v) { return " " + EditableText(v) + "%"; }
} // namespace

frmMultiPointMeasure* frmMultiPointMeasure::Instance() { return g_instance; }

void frmMultiPointMeasure::ShowModal()
{
    // The window lives on the stack, so when RunModal returns the destructor runs and calls
    // Form_Unload, which saves the settings if the window is still marked open.
    frmMultiPointMeasure w;
    // Form_Load runs before centring, so the size that gets centred is the one after loading has
    // arranged the buttons.
    w.Form_Load();
    CentreOnScreen(w);
    RunModal(w);
}

frmMultiPointMeasure::frmMultiPointMeasure(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    // Too large for a small screen: what does not fit scrolls below the menu bar.
    HoldContentInScrollArea(*this);
    setWindowFlags(kWindowWithoutMinMax);
    // This is set before any handler is connected, so the static reading hook can find this window
    // as soon as signals start to arrive.
    g_instance = this;
    // Each lambda captures its own point number p, so all nine buttons share btnMultiPt_Click and
    // only p tells them apart.
    for (int p = 1; p <= 9; ++p)
        connect(PointButton(p), &QPushButton::clicked, this, [this, p] { btnMultiPt_Click(p); });
    // Clicked, not toggled: pressing the chosen slot again measures it again in a one-point test.
    for (int k = 1; k <= 3; ++k)
        connect(SlotOption(k), &QRadioButton::clicked, this, [this, k] { btnMultiSpec_Click(k); });
    // Clicking slot 1's result box selects slot 1 in the same way as clicking its option button.
    OnClick(txtMultiSpec1, [this] { btnMultiSpec_Click(1); });
    OnClick(txtOpr, Trapped("txtOpr_Click", [this] { txtOpr_Click(); }));
    OnClick(txtShift, Trapped("txtShift_Click", [this] { txtShift_Click(); }));
    connect(ComboMultiPointNumber, &QComboBox::textActivated, this,
            [this](const QString& t) { ComboMultiPointNumber_Click(t); });
    connect(mnuToggleMeasPoints, &QAction::triggered, this, [this] { mnuToggleMeasPoints_Click(); });
    connect(mnuSetupMultiPoint, &QAction::triggered, this, [this] { mnuSetupMultiPoint_Click(); });
    connect(mnuArchiveCurentDB, &QAction::triggered, this, [this] { mnuArchiveCurentDB_Click(); });
    connect(mnuArchiveDB_andClear, &QAction::triggered, this, [this] { mnuArchiveDB_andClear_Click(); });
    connect(mnuArchiveClearSaveExcelY_DB, &QAction::triggered, this, [this] { mnuArchiveClearSaveExcelY_DB_Click(); });
    addAction(mnuToggleMeasPoints);
    connect(btnCloseMultiPointSetup, &QPushButton::clicked, this, [this] { btnCloseMultiPointSetup_Click(); });
    connect(txtYUniformitySpec, &QLineEdit::textChanged, this, [this] { txtYUniformitySpec_Change(); });
    connect(txt_xyuv_UniformitySpec, &QLineEdit::textChanged, this, [this] { txt_xyuv_UniformitySpec_Change(); });
    connect(txtTestWarning, &QLineEdit::textChanged, this, [this] { txtTestWarning_Change(); });
    connect(txtSN, &QLineEdit::textChanged, this, [this] { txtSN_Change(); });
    connect(txtWorkOrderNo, &QLineEdit::textChanged, this, [this] { txtWorkOrderNo_Change(); });
    connect(btnClearData, &QPushButton::clicked, this, [this] { btnClearData_Click(); });
    connect(btnAddTestToRecord, &QPushButton::clicked, this, [this] { btnAddTestToRecord_Click(); });
    connect(btnYonly, &QRadioButton::clicked, this, [this] { btnYonly_Click(); });
    connect(btnYxy, &QRadioButton::clicked, this, [this] { btnYxy_Click(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnViewMainDataBase, &QPushButton::clicked, this, [this] { btnViewMainDataBase_Click(); });
    connect(btnShowQA, &QPushButton::clicked, this, [this] { btnShowQA_Click(); });
    connect(btnShowReport, &QPushButton::clicked, this, [this] { btnShowReport_Click(); });
    connect(btnAdjustColumnWidths, &QPushButton::clicked, this, [this] { btnAdjustColumnWidths_Click(); });
    using F = frmMultiPointMeasure;
    // This helper wires a button's clicked signal to a member handler wrapped by Trapped under the
    // given name, so each entry below needs only the button, the name and the handler.
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onClick(btnAddOpr, "btnAddOpr_Click", &F::btnAddOpr_Click);
    onClick(btnAddShift, "btnAddShift_Click", &F::btnAddShift_Click);
    onClick(btnDeleteOpr, "btnDeleteOpr_Click", &F::btnDeleteOpr_Click);
    onClick(btnDeleteShift, "btnDeleteShift_Click", &F::btnDeleteShift_Click);
    onClick(btnEditOprShiftList, "btnEditOprShiftList_Click", &F::btnEditOprShiftList_Click);
    // The add-new frame's close button only hides that frame and leaves the window open.
    connect(btnCloseAddNew, &QPushButton::clicked, frmAddNew, &QWidget::hide);
    connect(cmbOprName, &QComboBox::activated, this, Trapped("cmbOprName_Click", [this] { cmbOprName_Click(); }));
    connect(cmbShiftName, &QComboBox::activated, this, Trapped("cmbShiftName_Click", [this] { cmbShiftName_Click(); }));
    onClick(btnChangeCalFileToTheSN_IndicatedCalFile, "btnChangeCalFileToTheSN_IndicatedCalFile_Click",
            &F::btnChangeCalFileToTheSN_IndicatedCalFile_Click);
    onClick(btnContinueToUseCurrentCalFile, "btnContinueToUseCurrentCalFile_Click",
            &F::btnContinueToUseCurrentCalFile_Click);
    onClick(btnCloseWarning, "btnCloseWarning_Click", &F::btnCloseWarning_Click);
    onClick(btnYesCheckCalFileBasedOnSN, "btnYesCheckCalFileBasedOnSN_Click", &F::btnYesCheckCalFileBasedOnSN_Click);
    onClick(btnNoCheckCalFileBasedOnSN, "btnNoCheckCalFileBasedOnSN_Click", &F::btnNoCheckCalFileBasedOnSN_Click);
    // The record grid is set up last, after every signal is connected.
    SetUpRecordGrid();
}

frmMultiPointMeasure::~frmMultiPointMeasure()
{
    // Form_Unload clears gbooFrmMultiPointMeasureOpen, so the settings and lists are saved at most
    // once per opening, even if unloading has already happened.
    if (gbooFrmMultiPointMeasureOpen && g_instance == this)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

QPushButton* frmMultiPointMeasure::PointButton(int p) const
{
    // Buttons are numbered from 1; any number outside 1 to 9 gives nullptr, which
    // MarkCurrentPointButton checks before using the result.
    QPushButton* const b[] = {btnMultiPt1, btnMultiPt2, btnMultiPt3, btnMultiPt4, btnMultiPt5,
                              btnMultiPt6, btnMultiPt7, btnMultiPt8, btnMultiPt9};
    return p >= 1 && p <= 9 ? b[p - 1] : nullptr;
}

QLineEdit* frmMultiPointMeasure::SlotResultBox(int k) const
{
    // Slots are numbered from 1 to 3, and any other number gives nullptr.
    QLineEdit* const b[] = {txtMultiSpec1, txtMultiSpec2, txtMultiSpec3};
    return k >= 1 && k <= 3 ? b[k - 1] : nullptr;
}

QRadioButton* frmMultiPointMeasure::SlotOption(int k) const
{
    QRadioButton* const b[] = {btnMultiSpec1, btnMultiSpec2, btnMultiSpec3};
    return k >= 1 && k <= 3 ? b[k - 1] : nullptr;
}

// ---- loading and closing ----

void frmMultiPointMeasure::Form_Load()
{
    // Slot 1 holds the loaded file's spec; while another slot is current gC is that
    // slot's, which must not overwrite slot 1.
    if (gintMultiSpecCurrentSlot == 1)
        CopyCurrentSpecToMultiSpecSlot1();
    // The window is marked open before the setText calls below, so the textChanged handlers they
    // trigger run against an open window.
    gbooFrmMultiPointMeasureOpen = true;
    MarkLoaded();
    setWindowTitle(CaptionWithVersion("Data Logging"));
    setWindowIcon(MainForm().windowIcon());
    // A count that is not valid, such as one saved by hand into the settings, falls back to a
    // one-point test.
    if (!IsValidMultiPointCount(gintMultiPoints))
        gintMultiPoints = 1;
    // Only the exact text "True" counts as true; a missing setting or any other text means x,y
    // columns are shown.
    gbooMultiPtMeasShowYonly = GetSetting("Settings", "gbooMultiPtMeasShowYonly", "False") == QLatin1String("True");
    (gbooMultiPtMeasShowYonly ? btnYonly : btnYxy)->setChecked(true);
    SetRecordGridColumns();
    booCheckProperCalFile_SerialNumberMultiProbeSyncronization =
        GetSetting("Settings", "booCheckProperCalFile_SerialNumberMultiProbeSyncronization", "False")
        == QLatin1String("True");
    (booCheckProperCalFile_SerialNumberMultiProbeSyncronization ? btnYesCheckCalFileBasedOnSN
                                                                 : btnNoCheckCalFileBasedOnSN)
        ->setChecked(true);
    // Both the message text and the path shown come from code in this window's load and the
    // calibration-selection module.
    LabelCalSelectionFolder->setText("The syncronization file is in " + CalibrationSelectionFolder());
    txtOpr->setText(gvarOperator);
    txtShift->setText(gstrShift);
    TurnOn_Data1_DataBaseConnections();
    // Clearing txtSN triggers txtSN_Change if the box held text, and that handler resets the unit
    // test.
    ClearOutTheTestWindows();
    ComboMultiPointNumber->setCurrentText(" " + QString::number(gintMultiPoints));
    // The slot is selected before the point buttons are arranged and the slot buttons are set up.
    SelectSlot1ByItself();
    ArrangeMultiPointMeasureButtons();
    SetUpMultiSpecButtons();
    LoadOperatorAndShiftLists();
    FormLoadCommonHook();
}

void frmMultiPointMeasure::Form_Unload()
{
    gbooFrmMultiPointMeasureOpen = false;
    SaveSetting("Settings", "Y Uniformity Spec", DoubleText(gdouY_UniformitySpec));
    SaveSetting("Settings", "xyuv Uniformity Spec", DoubleText(gdou_xyuv_UniformitySpec));
    SaveSetting("Settings", "Test Warning Threshold", DoubleText(gdouTestWarningThreshold));
    SaveSetting("Settings", "gbooMultiPtMeasShowYonly", BoolText(gbooMultiPtMeasShowYonly));
    SaveSetting("Settings", "booCheckProperCalFile_SerialNumberMultiProbeSyncronization",
                BoolText(booCheckProperCalFile_SerialNumberMultiProbeSyncronization));
    // The operator and shift lists are written back only when they were edited during this
    // opening.
    if (booOprListChanged)
        SaveOperatorListFile();
    if (booShiftListChanged)
        SaveShiftListFile();
}

void frmMultiPointMeasure::btnYonly_Click()
{
    gbooMultiPtMeasShowYonly = true;
    SetRecordGridColumns();
}

void frmMultiPointMeasure::btnYxy_Click()
{
    gbooMultiPtMeasShowYonly = false;
    SetRecordGridColumns();
}

// ---- point count and set-up frame ----

void frmMultiPointMeasure::ComboMultiPointNumber_Click(const QString& text)
{
    // When the text is not a number, TypedNumberOrSay has already told the user why, and the combo
    // goes back to the current count.
    const std::optional<double> typed = TypedNumberOrSay(text, "the number of measuring points");
    if (!typed) {
        ComboMultiPointNumber->setCurrentText(" " + QString::number(gintMultiPoints));
        return;
    }
    // The typed value is rounded to the nearest whole number, so 4.4 becomes 4 and 4.6 becomes 5,
    // and only then is it checked.
    const int n = int(std::lround(*typed));
    if (!IsValidMultiPointCount(n)) {
        // Only these counts have buttons to press and a test that can complete.
        ShowText("The number of measuring points must be 1, 4, 5 or 9.", vbOKOnly);
        ComboMultiPointNumber->setCurrentText(" " + QString::number(gintMultiPoints));
        return;
    }
    gintMultiPoints = n;
    SaveAndApplyMultiPointCount();
}

void frmMultiPointMeasure::mnuToggleMeasPoints_Click()
{
    // Any count other than 9 becomes 9: 1, 4 and 5 all go to 9, and only 9 goes to 5.
    gintMultiPoints = gintMultiPoints == 9 ? 5 : 9;
    ComboMultiPointNumber->setCurrentText(QString::number(gintMultiPoints));
    SaveAndApplyMultiPointCount();
}

void frmMultiPointMeasure::SaveAndApplyMultiPointCount()
{
    // A reading still expected for a point is dropped first, so it cannot be stored against the
    // new layout of points.
    EndPendingPoint();
    SaveSetting("Settings", "MultiPoints", QString::number(gintMultiPoints));
    ArrangeMultiPointMeasureButtons();
    NumberMultiPointMeasureButtons();
    SetRecordGridColumns();
    // A changed point count invalidates the verdicts on screen, so recording stays off until the
    // points are measured again.
    SetRecordEnabled(false);
}

void frmMultiPointMeasure::mnuSetupMultiPoint_Click()
{
    QWidget* fr = frameMultiPointSetup;
    CentreInContent(*this, *fr);
    // Each setText fires textChanged, which runs UniformityEntry on the box's own percent text.
    txtYUniformitySpec->setText(PercentText(gdouY_UniformitySpec));
    txt_xyuv_UniformitySpec->setText(PercentText(gdou_xyuv_UniformitySpec));
    txtTestWarning->setText(EditableText(gdouTestWarningThreshold));
    fr->show();
    fr->raise();
}

void frmMultiPointMeasure::btnCloseMultiPointSetup_Click() { frameMultiPointSetup->hide(); }

void frmMultiPointMeasure::UniformityEntry(QLineEdit* box, double& spec, const char* illegalMessage)
{
    try {
        double v = spec;
        // When ReadKeystrokeBox returns false, whatever value it leaves in v becomes the spec and
        // the box is rewritten in percent form. That rewrite fires textChanged again and runs this
        // entry once more.
        if (!ReadKeystrokeBox(box, "the uniformity spec", v)) {
            spec = v;
            box->setText(PercentText(spec));
            return;
        }
        // An accepted value leaves the box as the user typed it; only a value outside the range
        // restores the old spec's text.
        if (v >= 0.001 && v <= 200) {
            spec = v;
            return;
        }
        ShowText(WithDesktopMark("Uniformity percentage must be between 0.001% and 200%"), vbOKOnly);
        box->setText(PercentText(spec));
    } catch (...) {
        ShowText(illegalMessage, vbOKOnly);
        // After an exception the spec is forced to 20, and the box is given "20%" without the
        // leading blank that PercentText adds.
        spec = 20;
        box->setText("20%");
    }
}

void frmMultiPointMeasure::txtYUniformitySpec_Change()
{
    UniformityEntry(txtYUniformitySpec, gdouY_UniformitySpec, "illegal Y Uniformity Spec, setting to a default of 20%");
}

void frmMultiPointMeasure::txt_xyuv_UniformitySpec_Change()
{
    UniformityEntry(txt_xyuv_UniformitySpec, gdou_xyuv_UniformitySpec,
                    "illegal xyuv Uniformity Spec, setting to a default of 20%");
}

void frmMultiPointMeasure::txtTestWarning_Change()
{
    double v = gdouTestWarningThreshold;
    // When ReadKeystrokeBox returns false, the value it leaves in v is taken as the threshold.
    if (!ReadKeystrokeBox(txtTestWarning, "the test warning", v)) {
        gdouTestWarningThreshold = v;
        return;
    }
    // A value outside 0.1 to 1000 keeps the old threshold, but the box still shows the rejected
    // text.
    if (v >= 0.1 && v <= 1000)
        gdouTestWarningThreshold = v;
    else
        ShowText(WithDesktopMark("Value must be between 0.1 and 1000"), vbOKOnly);
}

void frmMultiPointMeasure::txtSN_Change()
{
    // A serial number longer than 20 visible characters is cut to 20 and the user is told why.
    if (const std::optional<QString> cut = CutToCharacters(txtSN->text(), 20)) {
        ShowText("Serial Number must be 20 characters or less.", vbOKOnly);
        txtSN->setText(*cut);
        return;   // the cut runs this entry again
    }
    // A change of serial number means a new unit, so any reading still expected for a point of the
    // old unit is dropped.
    EndPendingPoint();
    if (txtSN->text().isEmpty())
        ResetUnitTest();
    else
        ShowWhatIsStillToBeMeasured();
}

void frmMultiPointMeasure::ResetUnitTest()
{
    ClearSpecResultsAndYReadouts();
    // After a reset the result boxes show the button-face colour, while
    // DeselectMultiSpecAndClearResults uses the window colour instead.
    SetResultBoxBackgrounds(kSysButtonFace);
    NumberMultiPointMeasureButtons();
    SetRecordEnabled(false);
}

void frmMultiPointMeasure::txtWorkOrderNo_Change()
{
    // Unlike the serial number, a cut work order number does not reset the unit test.
    if (const std::optional<QString> cut = CutToCharacters(txtWorkOrderNo->text(), 15)) {
        ShowText("Work Order Number must be 15 characters or less.", vbOKOnly);
        txtWorkOrderNo->setText(*cut);
    }
}

// ---- clearing ----

void frmMultiPointMeasure::SetResultBoxBackgrounds(long colour)
{
    for (int k = 1; k <= 3; ++k)
        SetBackColor(SlotResultBox(k), colour);
}

void frmMultiPointMeasure::ClearSpecResultsAndYReadouts()
{
    // This clears the three slot result boxes and the four Y readouts; the backgrounds are left
    // for the callers to set.
    for (QLineEdit* b : {txtMultiSpec1, txtMultiSpec2, txtMultiSpec3, textMinY, textMaximumY, textAverageY, textRecentY})
        b->clear();
}

void frmMultiPointMeasure::DeselectMultiSpecAndClearResults()
{
    DeselectMultiSpecOptions();
    ClearSpecResultsAndYReadouts();
    SetResultBoxBackgrounds(kSysWindow);
}

void frmMultiPointMeasure::SelectSlot1ByItself()
{
    // With booFormReady false, RefreshAfterMultiSpecSelect asks for a one-point measurement only
    // when a serial number is already entered, and RequestMultiPtMeasurement does not arm the
    // store countdown.
    booFormReady = false;
    btnMultiSpec_Click(1);
    // This becomes true afterwards whatever it was before the call.
    booFormReady = true;
}

void frmMultiPointMeasure::ClearDataForNextUnit()
{
    // The pending point is dropped before the slot is selected again, so selecting slot 1 cannot
    // store a reading that was meant for the unit just finished.
    EndPendingPoint();
    DeselectMultiSpecAndClearResults();
    SelectSlot1ByItself();
    txtPriorSNWritten->clear();
    MSFlexGrid1->hide();
    ClearSpecResultsAndYReadouts();
    NumberMultiPointMeasureButtons();
    SetRecordEnabled(false);
    // Focus goes to the serial number box, ready for the next unit.
    txtSN->setFocus();
}

void frmMultiPointMeasure::btnClearData_Click() { ClearDataForNextUnit(); }

void frmMultiPointMeasure::ClearOutTheTestWindows()
{
    txtSN->clear();
    ClearSpecResultsAndYReadouts();
    SetResultBoxBackgrounds(kSysButtonFace);
}

// ---- slots ----

void frmMultiPointMeasure::btnMultiSpec_Click(int slot)
{
    // An out-of-range slot checks no option button, but the loop below still takes the bold and
    // underline off all three.
    if (QRadioButton* chosen = SlotOption(slot))
        chosen->setChecked(true);
    for (int k = 1; k <= 3; ++k) {
        QFont font = SlotOption(k)->font();
        font.setBold(k == slot);
        font.setUnderline(k == slot);
        SlotOption(k)->setFont(font);
    }
    // SelectMultiSpec must run before the refresh, because the point buttons show the status of
    // the slot it makes current.
    SelectMultiSpec(slot);
    RefreshAfterMultiSpecSelect();
}

void frmMultiPointMeasure::RefreshAfterMultiSpecSelect()
{
    // The specs and the chart were worked out and redrawn as the slot was selected.
    ShowMultiPtStatusOnButtons();
    // The window's own choice of slot 1 (as it opens, after a clear) is no request of the
    // user's: without a serial number it asks for none.
    if (gintMultiPoints == 1 && (booFormReady || !txtSN->text().isEmpty())) {
        // In a one-point test, choosing a slot is itself the request to measure point 1 of that
        // slot.
        gintMultiPtCurrentPoint = 1;
        RequestMultiPtMeasurement();
    }
}

void frmMultiPointMeasure::ShowMultiPtStatusOnButtons()
{
    const int s = gintMultiSpecCurrentSlot;
    for (int p = 1; p <= 9; ++p) {
        QPushButton* b = PointButton(p);
        // Status is indexed as [slot][point] from 1. Status 1 is pass, 2 is no pass, and any other
        // value, or a slot outside 1 to 3, shows the bare point number.
        switch (s >= 1 && s <= 3 ? gintMultiPtStatus[s][p] : 0) {
        case 1:
            b->setText("OK");
            SetBackColor(b, kGreen);
            break;
        case 2:
            b->setText("np");
            SetBackColor(b, kRed);
            break;
        default:
            b->setText(QString::number(p));
            SetBackColor(b, kSysButtonFace);
            break;
        }
    }
}

void frmMultiPointMeasure::DeselectMultiSpecOptions()
{
    // Uncheck is used because an auto-exclusive option button could not otherwise be cleared.
    for (int k = 1; k <= 3; ++k)
        Uncheck(SlotOption(k));
}

// ---- measuring a point ----

void frmMultiPointMeasure::btnMultiPt_Click(int point)
{
    gintMultiPtCurrentPoint = point;
    RequestMultiPtMeasurement();
}

void frmMultiPointMeasure::RequestMultiPtMeasurement()
{
    // No reading is asked for without a serial number, because each stored point belongs to a
    // unit.
    if (txtSN->text().isEmpty()) {
        ShowText("Enter a SN# before taking a measurement.", vbOKOnly);
        return;
    }
    if (!IsHeadReadyForARunOrSay())
        return;
    // Only readings of requests asked from here on are of this point.
    glngMultiPtStepMark = HeadStepMark();
    // In continuous mode, or while the FFT window is showing, readings already keep arriving, so
    // only otherwise is a measurement started.
    if (!gbooContinuousMeasure && !gbooFFT_WindowShowing)
        MainForm().MeasureButtonActivated();
    // A countdown of 2 stores the second new reading after the mark. The first such reading takes
    // it from 2 to 1, and the next is stored and takes it to 0.
    if (booFormReady)
        gintMultiPtStoreCountdown = 2;
}

void frmMultiPointMeasure::MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass()
{
    frmMultiPointMeasure* w = g_instance;
    // This hook acts only while this window exists and is open.
    if (!w || !gbooFrmMultiPointMeasureOpen)
        return;
    // A redisplay (another view, a re-hook-up's zeroed values) or a reading asked for before the
    // point is no reading of the point.
    if (!gbooShownIsNewHeadReading || !IsReadingOfRequestAfter(glngMultiPtStepMark))
        return;
    // The reading is stored only when the countdown is at 1; any other qualifying reading just
    // counts it down toward 0.
    if (gintMultiPtStoreCountdown == 1)
        w->StoreReading();
    if (gintMultiPtStoreCountdown > 0)
        --gintMultiPtStoreCountdown;
}

bool frmMultiPointMeasure::RunEndedByTheLink(const QString&)
{
    // The return value is true only when a point was waiting for its reading, and that wait is
    // then cancelled.
    if (gintMultiPtStoreCountdown <= 0)
        return false;
    gintMultiPtStoreCountdown = 0;
    return true;
}

void frmMultiPointMeasure::StoreReading()
{
    const int s = gintMultiSpecCurrentSlot, p = gintMultiPtCurrentPoint;
    if (s < 1 || s > 3)
        return;
    // A non-zero tolerance mode stores u,v instead of x,y in the same two arrays.
    const bool uv = geToleranceMode != 0;
    const double a = uv ? gsin_cor_u : gsin_cor_x;
    const double b = uv ? gsin_cor_v : gsin_cor_y;
    // The button is marked from gbooMarkedPass before the slot's figures are updated.
    MarkCurrentPointButton();
    if (p >= 1 && p <= 9) {
        gdouMultiPt_xu[s][p] = a;
        gdouMultiPt_yv[s][p] = b;
        gdouMultiPt_L[s][p] = gsin_cor_L;
        // The status uses the same 1 and 2 codes that ShowMultiPtStatusOnButtons reads.
        gintMultiPtStatus[s][p] = gbooMarkedPass ? 1 : 2;
    }
    textRecentY->setText(Regional(gsin_cor_L, 2));
    // The slot's own verdict comes first, because TestIfAllMultiSpecCollected reads the result
    // boxes that this call fills.
    TestIfAllMultiPointsCollected();
    TestIfAllMultiSpecCollected();
}

void frmMultiPointMeasure::EndPendingPoint() { gintMultiPtStoreCountdown = 0; }

void frmMultiPointMeasure::MarkCurrentPointButton()
{
    // With one point the slot's result box takes the verdict straight from this reading, since no
    // uniformity can be worked out from a single point.
    if (gintMultiPoints == 1)
        SlotResultBox(gintMultiSpecCurrentSlot)->setText(gbooMarkedPass ? "Pass" : "NoPass");
    if (QPushButton* b = PointButton(gintMultiPtCurrentPoint)) {
        b->setText(gbooMarkedPass ? "OK" : "np");
        SetBackColor(b, gbooMarkedPass ? kGreen : kRed);
    }
}

void frmMultiPointMeasure::TestIfAllMultiPointsCollected()
{
    const int s = gintMultiSpecCurrentSlot;
    const SlotEvaluation e = EvaluateMultiSpecSlot(s, gintMultiPoints, gdouY_UniformitySpec);
    // Until every point of the slot has a value, the box and the Y readouts keep what they show.
    if (!e.complete)
        return;
    gdouMultiSpecYUniformity[s] = e.uniformity;
    QLineEdit* box = SlotResultBox(s);
    box->setText(e.result);
    // The text colour shows the verdict: dark green for pass, red otherwise.
    SetForeColor(box, e.pass ? kDarkGreen : kRed);
    textMinY->setText(Regional(e.minY, 2));
    textMaximumY->setText(Regional(e.maxY, 2));
    textAverageY->setText(Regional(e.average, 2));
}

void frmMultiPointMeasure::TestIfAllMultiSpecCollected()
{
    // The test is complete when a serial number is entered and every slot the file uses has its
    // box filled. For example, with gintMultiSpecQty at 2, boxes 1 and 2 must be non-empty and box
    // 3 may be blank.
    const bool complete = !txtSN->text().isEmpty() && !txtMultiSpec1->text().isEmpty()
                          && !(gintMultiSpecQty >= 2 && txtMultiSpec2->text().isEmpty())
                          && !(gintMultiSpecQty == 3 && txtMultiSpec3->text().isEmpty());
    if (complete) {
        SetRecordEnabled(true);
        return;
    }
    // Measuring point 5 enables recording even when the test is not complete.
    if (gintMultiPtCurrentPoint == 5) {
        SetRecordEnabled(true);
        // A slot's verdict is what gets recorded: the Y may only fill a box without one.
        if (!IsSlotVerdict(txtMultiSpec1->text()))
            txtMultiSpec1->setText(Regional(gsin_cor_L, 2));
        return;
    }
    SetRecordEnabled(false);
}

void frmMultiPointMeasure::SetRecordEnabled(bool on)
{
    btnAddTestToRecord->setEnabled(on);
    ShowWhatIsStillToBeMeasured();
}

// Why "Record to DataBase" is disabled: every slot of the file needs its verdict first.
void frmMultiPointMeasure::ShowWhatIsStillToBeMeasured()
{
    QStringList missing;
    // Nothing is listed while recording is allowed.
    if (!btnAddTestToRecord->isEnabled()) {
        // The quantity is clamped, so 0 checks only slot 1 and 5 checks three slots.
        const int slotCount = std::clamp(gintMultiSpecQty, 1, 3);
        for (int k = 1; k <= slotCount; ++k)
            if (SlotResultBox(k)->text().isEmpty()
                || !EvaluateMultiSpecSlot(k, gintMultiPoints, gdouY_UniformitySpec).complete)
                missing << SlotDisplayName(k).trimmed();
    }
    QString line;
    if (!missing.isEmpty())
        line = "Still to be measured before recording: " + missing.join(", ");
    // The serial-number hint is added only when something is also still to be measured.
    if (!line.isEmpty() && txtSN->text().isEmpty())
        line = "Enter the SN#. " + line;
    LabelStillToMeasure->setText(line);
    // The label is hidden whenever there is nothing to explain.
    LabelStillToMeasure->setVisible(!line.isEmpty());
}
