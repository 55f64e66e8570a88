/*
 * Presents and saves the pass criteria and display options of the multi-colorimeter station
 * window, editing shared globals and pushing each change to that window as it happens. Per-box
 * controls are gathered into 1-based arrays, and rows are hidden and restacked so only the boxes
 * of the current layout show, in order from the top slot. Load seeds the radio buttons from the
 * globals while booSetupIsLoaded is false, so most handlers ignore those programmatic toggles.
 * Texts only become criteria when saved, where each box is parsed as a whole and then written to
 * the settings store.
 */
#include "multihead/frmMultiColorimetersSetup.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/CaughtReason.h"
#include "platform/ScrolledContent.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {
// Points at the dialog only while ShowModal runs it; Instance returns null at any other time.
frmMultiColorimetersSetup* g_setup = nullptr;
const QString kSection = QStringLiteral("Settings");
// Left edge, in twips, of the box labels when the colour criteria are shown.
constexpr double kBoxLabelLeftTwips = 240;

// Runs the handler when the option becomes selected, by a click or from code.
void OnSelected(QRadioButton* option, QObject* context, const char* name, std::function<void()> handler)
{
    // The handler is wrapped by Trapped under the given name before it is connected.
    auto trapped = Trapped(QLatin1String(name), std::move(handler));
    QObject::connect(option, &QRadioButton::toggled, context, [trapped](bool on) {
        // Toggling also fires for the option losing its check; only the one gaining it runs the
        // handler.
        if (on)
            trapped();
    });
}

// Keys are the stem plus the 1-based box number, so box 3 of "gdou_x_pass" is stored as
// "gdou_x_pass3".
void SaveBoxDoubles(const char* stem, const BoxArray<double>& values)
{
    for (int k = 1; k <= kStationBoxes; ++k)
        SaveSetting(kSection, QLatin1String(stem) + QString::number(k), DoubleText(values[k]));
}
} // namespace

frmMultiColorimetersSetup::frmMultiColorimetersSetup(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    // Too large for a small screen: what does not fit scrolls.
    HoldContentInScrollArea(*this);
    // Fills each array by control name, indexed from 1 to kStationBoxes like the global box
    // arrays.
    GatherBoxControls(this, labelBoxPassNoPass, "labelBoxPassNoPass");
    GatherBoxControls(this, text_BoxName, "text_BoxName");
    GatherBoxControls(this, textPassYmin, "textPassYmin");
    GatherBoxControls(this, textPassYmax, "textPassYmax");
    GatherBoxControls(this, text_x_pass, "text_x_pass");
    GatherBoxControls(this, text_y_pass, "text_y_pass");
    GatherBoxControls(this, text_xy_passTolerance, "text_xy_passTolerance");
    GatherBoxControls(this, text_flickerMax, "text_flickerMax");
    // The position in this list is the layout number kept in geMultiColorimeterTestQty, and
    // LayoutOption_Click receives that index.
    layoutOption = {btnOneBoxOneProbe,      btnFiveBoxesOneProbe, btnFiveBoxesTwoProbes, btnFiveBoxesFiveProbes,
                    btnSixBoxesOneProbe,    btnNineBoxesOneProbe, btnNineBoxesNineProbes};
    // Records each row's original top as a fixed slot position, before any arranging moves a row;
    // rows are later restacked onto these slots.
    for (int k = 1; k <= kStationBoxes; ++k)
        m_slotTop[k] = text_BoxName[k]->y();

    OnSelected(btnColorChoice, this, "btnColorChoice_Click", [this] { btnColorChoice_Click(); });
    OnSelected(btnFlickerChoice, this, "btnFlickerChoice_Click", [this] { btnFlickerChoice_Click(); });
    OnSelected(btnBiasVoltageFlickerTest, this, "btnBiasVoltageFlickerTest_Click",
               [this] { btnBiasVoltageFlickerTest_Click(); });
    // The layout is captured by value, so each button reports its own index.
    for (long layout = 0; layout < long(layoutOption.size()); ++layout)
        OnSelected(layoutOption[layout], this, "AreasToShow_Click", [this, layout] { LayoutOption_Click(layout); });
    OnSelected(btnGeneralYxy, this, "btnGeneralYxy_Click", [this] { btnGeneralYxy_Click(); });
    OnSelected(btnYonly, this, "btnYonly_Click", [this] { btnYonly_Click(); });
    OnSelected(btnMultiFlickerUnits_dB, this, "btnMultiFlickerUnits_dB_Click", [this] { btnMultiFlickerUnits_dB_Click(); });
    OnSelected(btnMultiFlickerUnitsPercent, this, "btnMultiFlickerUnitsPercent_Click",
               [this] { btnMultiFlickerUnitsPercent_Click(); });
    OnSelected(btnShow_xyY_PassNoPass, this, "btnShow_xyY_PassNoPass_Click", [this] { btnShow_xyY_PassNoPass_Click(); });
    OnSelected(btnHide_xyY_PassNoPass, this, "btnHide_xyY_PassNoPass_Click", [this] { btnHide_xyY_PassNoPass_Click(); });
    OnSelected(btnShowDataList, this, "btnShowDataList_Click", [this] { btnShowDataList_Click(); });
    OnSelected(btnHideDataList, this, "btnHideDataList_Click", [this] { btnHideDataList_Click(); });
    OnSelected(btnDoRequireSN_beforeSave, this, "btnDoRequireSN_beforeSave_Click",
               [this] { btnDoRequireSN_beforeSave_Click(); });
    OnSelected(btnDoNotRequireSN_beforeSave, this, "btnDoNotRequireSN_beforeSave_Click",
               [this] { btnDoNotRequireSN_beforeSave_Click(); });
    connect(btnMakeAllPassSameAsBox1, &QPushButton::clicked, this,
            Trapped("btnMakeAllPassSameAsBox1_Click", [this] { btnMakeAllPassSameAsBox1_Click(); }));
    connect(btnReTryHookup, &QPushButton::clicked, this, Trapped("btnReTryHookup_Click", [this] { btnReTryHookup_Click(); }));
    connect(btnCloseSetup, &QPushButton::clicked, this, Trapped("btnCloseSetup_Click", [this] { btnCloseSetup_Click(); }));
}

frmMultiColorimetersSetup::~frmMultiColorimetersSetup()
{
    if (g_setup == this)
        g_setup = nullptr;
}

void frmMultiColorimetersSetup::ShowModal()
{
    // The dialog lives on the stack for the modal run, parented to the station window, which may
    // be null.
    frmMultiColorimetersSetup w(frmMultiColorimeters::Instance());
    g_setup = &w;
    // Form_Load runs before the modal loop so the controls hold the current globals when first
    // shown.
    w.Form_Load();
    RunModal(w);
    g_setup = nullptr;
}

frmMultiColorimetersSetup* frmMultiColorimetersSetup::Instance() { return g_setup; }

frmMultiColorimeters& frmMultiColorimetersSetup::Station()
{
    frmMultiColorimeters* station = frmMultiColorimeters::Instance();
    // Every handler that touches the station ends up here, so a missing station window surfaces as
    // an exception in that handler.
    if (!station)
        throw std::logic_error("no station");
    return *station;
}

QList<int> frmMultiColorimetersSetup::RowsShownFor(int boxCount)
{
    // Box numbers come out in ascending order, which fixes the top-to-bottom order of the shown
    // rows.
    QList<int> rows;
    for (int k = 1; k <= kStationBoxes; ++k)
        if (frmMultiColorimeters::IsThisBoxInThisLayout(k, boxCount))
            rows << k;
    return rows;
}

QString frmMultiColorimetersSetup::NumberText(double value)
{
    // The desktop's decimal mark, as the rest of the window shows numbers.
    const QString text = WithoutLeadingZero(EditableText(value));
    // Non-negative values get a leading blank where a negative one has its minus sign, keeping the
    // digits of a column aligned.
    return value < 0 ? text : ' ' + text;
}

double frmMultiColorimetersSetup::TypedLimit(const QString& text)
{
    // An empty box is no limit. "inf", "nan" or an overflowing exponent would make every
    // verdict meaningless, and a grouped number is not read: those are refused.
    if (text.trimmed().isEmpty())
        return 0.0;
    // Any text TypedNumber cannot read becomes std::invalid_argument, which the callers catch per
    // box.
    const std::optional<double> v = TypedNumber(text);
    if (!v)
        throw std::invalid_argument("not a number");
    return *v;
}

QList<QWidget*> frmMultiColorimetersSetup::RowControls(int k) const
{
    // The eight controls of one box row, hidden and moved as a unit.
    return {labelBoxPassNoPass[k], text_BoxName[k], textPassYmin[k],          textPassYmax[k],
            text_x_pass[k],        text_y_pass[k],  text_xy_passTolerance[k], text_flickerMax[k]};
}

void frmMultiColorimetersSetup::Form_Load()
{
    MarkLoaded();
    setWindowIcon(MainForm().windowIcon());
    // Stays false while the options are checked below, so the guarded handlers skip the toggles
    // caused by setChecked.
    booSetupIsLoaded = false;
    // Kept so unload can tell whether the layout changed during this session.
    lngLayoutAtLoad = geMultiColorimeterTestQty;
    setWindowTitle(CaptionWithVersion("Multiple Colorimeter Setup"));

    // A stored choice of 2 is shown as the colour choice; a value other than 0, 1 or 2 leaves both
    // choice buttons unchecked.
    if (geMultiColorimeterColorChoice == 2)
        geMultiColorimeterColorChoice = 0;
    if (geMultiColorimeterColorChoice == 0)
        btnColorChoice->setChecked(true);
    else if (geMultiColorimeterColorChoice == 1)
        btnFlickerChoice->setChecked(true);

    (gbooMultipleColorimetersShowsYonly ? btnYonly : btnGeneralYxy)->setChecked(true);
    (gbooMultiColorimterBU_DataAnd_NG_OK_Visible ? btnShowDataList : btnHideDataList)->setChecked(true);
    (geFFT_DisplayMode == 1 ? btnMultiFlickerUnits_dB : btnMultiFlickerUnitsPercent)->setChecked(true);
    (gbooShow_xyY_MultiPassNoPass ? btnShow_xyY_PassNoPass : btnHide_xyY_PassNoPass)->setChecked(true);
    (gbooRequireSN_EntryBeforeSave ? btnDoRequireSN_beforeSave : btnDoNotRequireSN_beforeSave)->setChecked(true);

    // Show/hide of xyY pass results has no load guard, so the check just above already made the
    // station resize.
    gbooFrmMultiColorimetersSetupIsOpen = true;
    // A layout number outside the list checks no layout button.
    if (geMultiColorimeterTestQty >= 0 && geMultiColorimeterTestQty < long(layoutOption.size()))
        layoutOption[geMultiColorimeterTestQty]->setChecked(true);

    // Runs while booSetupIsLoaded is false, so the station's data is not cleared on load.
    ArrangeSetupRowsForModeAndLayout();

    for (int k = 1; k <= kStationBoxes; ++k) {
        textPassYmin[k]->setText(NumberText(gdouPassYMin[k]));
        textPassYmax[k]->setText(NumberText(gdouPassYmax[k]));
        text_x_pass[k]->setText(NumberText(gdou_x_pass[k]));
        text_y_pass[k]->setText(NumberText(gdou_y_pass[k]));
        text_xy_passTolerance[k]->setText(NumberText(gdou_xy_passTolerance[k]));
        text_flickerMax[k]->setText(NumberText(gdouFlickerPassMax[k]));
        text_BoxName[k]->setText(gstrBoxName[k]);
    }
    textBrightnessUniformitySpec->setText(NumberText(gdouBrightnessUniformitySpec) + "%");

    booSetupIsLoaded = true;
}

void frmMultiColorimetersSetup::Form_Unload()
{
    try {
        // Answering yes goes through the same save path as the save button, including its refusal
        // messages.
        if (ShowText("Do you wish to save any changes made?", vbYesNo) == vbYes)
            btnSave_xyY_PassNoPassCriteria_Click();
        // A new header goes to the list and the current file only when the layout differs from the
        // one at load.
        if (geMultiColorimeterTestQty != lngLayoutAtLoad)
            Station().PrintFreshHeaderToMultiColorimeterList_AndTo_CurrentFile();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine frmMultiColorimetersSetup_Form_Unload"), vbOKOnly);
    }
    // Cleared even when the save or the header printing failed.
    gbooFrmMultiColorimetersSetupIsOpen = false;
}

void frmMultiColorimetersSetup::btnColorChoice_Click()
{
    if (!booSetupIsLoaded)
        return;
    frameVoltageControlComChoice->setVisible(false);
    Station().SetFormToDisplayColorMeas();
    RefreshAfterLayoutOrModeChange();
}

void frmMultiColorimetersSetup::btnFlickerChoice_Click()
{
    if (!booSetupIsLoaded)
        return;
    geMultiColorimeterColorChoice = 1;
    frameVoltageControlComChoice->setVisible(false);
    frmMultiColorimeters& station = Station();
    station.SetFormToDisplayFlicker();
    // The accumulation timer is stopped before the globals are reinitialised for flicker.
    station.tmrAccumCommMsg->stop();
    station.InitializeGlobals();
    RefreshAfterLayoutOrModeChange();
}

void frmMultiColorimetersSetup::LayoutOption_Click(long layout)
{
    if (!booSetupIsLoaded)
        return;
    // Set before refreshing, since the station's adjust methods are named for this global.
    geMultiColorimeterTestQty = layout;
    RefreshAfterLayoutOrModeChange();
    // Combo boxes and comm ports are adjusted after the frames and the new data file header.
    Station().Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
}

void frmMultiColorimetersSetup::btnGeneralYxy_Click()
{
    if (booSetupIsLoaded)
        SetYonlyOrYxyDisplay(false);
}

void frmMultiColorimetersSetup::btnYonly_Click()
{
    if (booSetupIsLoaded)
        SetYonlyOrYxyDisplay(true);
}

void frmMultiColorimetersSetup::btnMultiFlickerUnits_dB_Click() { SwitchFlickerUnit(1); }

void frmMultiColorimetersSetup::btnMultiFlickerUnitsPercent_Click() { SwitchFlickerUnit(0); }

void frmMultiColorimetersSetup::SwitchFlickerUnit(long unit)
{
    // Same unit or not yet loaded: only the mode is stored, since the values already are in that
    // unit.
    if (geFFT_DisplayMode == unit || !booSetupIsLoaded) {
        geFFT_DisplayMode = unit;   // the window takes the unit in force as it loads
        return;
    }
    // Unit 1 is dB and 0 is percent, matching the two buttons.
    const bool toDb = unit == 1;
    auto convert = [toDb](double v) { return toDb ? FlickerMaxPercentToDb(v) : FlickerMaxDbToPercent(v); };
    // The maxima keep their meaning: typed ones and those in force both change unit.
    for (int k = 1; k <= kStationBoxes; ++k) {
        gdouFlickerPassMax[k] = convert(gdouFlickerPassMax[k]);
        try {
            // An empty box is read as 0 and rewritten as the converted 0.
            text_flickerMax[k]->setText(NumberText(convert(TypedLimit(text_flickerMax[k]->text()))));
        } catch (const std::invalid_argument&) {
            // A text that is no number stays as typed; saving says so.
        }
    }
    // Set last, so the early-return test above compares against the unit the values were in.
    geFFT_DisplayMode = unit;
}

void frmMultiColorimetersSetup::btnShow_xyY_PassNoPass_Click()
{
    gbooShow_xyY_MultiPassNoPass = true;
    Station().Form_Resize();
}

void frmMultiColorimetersSetup::btnHide_xyY_PassNoPass_Click()
{
    gbooShow_xyY_MultiPassNoPass = false;
    Station().Form_Resize();
}

// Unlike the xyY show/hide handlers, the data-list handlers wait until load has finished.
void frmMultiColorimetersSetup::btnShowDataList_Click()
{
    if (!booSetupIsLoaded)
        return;
    gbooMultiColorimterBU_DataAnd_NG_OK_Visible = true;
    Station().Form_Resize();
}

void frmMultiColorimetersSetup::btnHideDataList_Click()
{
    if (!booSetupIsLoaded)
        return;
    gbooMultiColorimterBU_DataAnd_NG_OK_Visible = false;
    Station().Form_Resize();
}

void frmMultiColorimetersSetup::btnReTryHookup_Click()
{
    frmMultiColorimeters& station = Station();
    // Re-runs both station adjustments for the current layout without changing it.
    station.AdjustFrames_BasedOn_geMultiColorimeterTestQty();
    station.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
}

void frmMultiColorimetersSetup::RefreshAfterLayoutOrModeChange()
{
    // The setup rows are rearranged first, then the station's frames, then a fresh data file with
    // its header is made.
    ArrangeSetupRowsForModeAndLayout();
    frmMultiColorimeters& station = Station();
    station.AdjustFrames_BasedOn_geMultiColorimeterTestQty();
    station.CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
}

void frmMultiColorimetersSetup::SetYonlyOrYxyDisplay(bool booYonly)
{
    // Set before arranging, because the arrangement reads this global to decide the xy columns.
    gbooMultipleColorimetersShowsYonly = booYonly;
    ArrangeSetupRowsForModeAndLayout();
    frmMultiColorimeters& station = Station();
    station.MakeMultiClmtrsYonlyOr_xy(booYonly);
    station.Label_xyY_PassNoPass_Label->setText(booYonly ? " Y  P/NG" : "xyY  P/NG");
}

void frmMultiColorimetersSetup::ArrangeSetupRowsForModeAndLayout()
{
    const bool flicker = geMultiColorimeterColorChoice == 1;
    const bool yOnly = gbooMultipleColorimetersShowsYonly;
    LabelEIAJexplain->setVisible(flicker);
    if (flicker)
        LabelEIAJexplain->setText(TellMeCurrentFFT_Rolloff_Type() + " rolloff is " + (gbooFFT_Rolloff_On ? "ON" : "OFF"));
    // The flicker-unit frame takes the place of the Y-only frame; only one of the two is visible
    // at a time.
    SetTwips(frameFlickerUnits, TwipsProp::Left, LeftOf(frameSetupYonly));
    // Centres the flicker label over the tolerance column: a column left of 3000 and width 800
    // with a label 600 wide gives 3000 + 400 - 300 = 3100.
    SetTwips(labelFlickerMax, TwipsProp::Left,
             LeftOf(text_xy_passTolerance[1]) + WidthOf(text_xy_passTolerance[1]) / 2 - WidthOf(labelFlickerMax) / 2);
    frameSetupYonly->setVisible(!flicker);
    frameFlickerUnits->setVisible(flicker);
    labelFlickerMax->setVisible(flicker);
    labelYminMax->setVisible(!flicker);
    labelxy_passNoPass->setVisible(!flicker && !yOnly);

    for (int k = 1; k <= kStationBoxes; ++k) {
        // Flicker maxima share the tolerance column, so they sit exactly where the tolerance boxes
        // are.
        text_flickerMax[k]->move(text_xy_passTolerance[k]->pos());
        for (QWidget* w : RowControls(k))
            w->setVisible(false);
    }
    // The rows of the boxes the layout tests, one under the other from the first place.
    const QList<int> rows = RowsShownFor(frmMultiColorimeters::Instance() ? Station().HowManyBoxesAreThere() : 0);
    for (int slot = 0; slot < rows.size(); ++slot) {
        const int k = rows[slot];
        // The move is relative to the row's current place, so arranging again after a layout
        // change still lands each row on its slot; if the layout shows boxes 2 and 5, box 2 goes
        // to slot 1's top and box 5 to slot 2's.
        const int dy = m_slotTop[slot + 1] - text_BoxName[k]->y();
        for (QWidget* w : RowControls(k))
            w->move(w->x(), w->y() + dy);
        labelBoxPassNoPass[k]->setVisible(true);
        text_BoxName[k]->setVisible(true);
        if (flicker) {
            text_flickerMax[k]->setVisible(true);
            // Label and copy-button positions are set inside the loop, so with no shown row they
            // stay where they were.
            SetTwips(labelBoxPassNoPass[k], TwipsProp::Left, LeftOf(text_y_pass[1]));
            SetTwips(btnMakeAllPassSameAsBox1, TwipsProp::Left, LeftOf(text_x_pass[1]));
        } else {
            textPassYmin[k]->setVisible(true);
            textPassYmax[k]->setVisible(true);
            if (!yOnly)
                for (QWidget* w : {text_x_pass[k], text_y_pass[k], text_xy_passTolerance[k]})
                    w->setVisible(true);
            SetTwips(labelBoxPassNoPass[k], TwipsProp::Left, kBoxLabelLeftTwips);
            SetTwips(btnMakeAllPassSameAsBox1, TwipsProp::Left, LeftOf(textPassYmin[1]));
        }
    }
    // Names the box whose criteria the copy button takes, the same row the copy uses.
    btnMakeAllPassSameAsBox1->setText("Make All xyY Pass Criteria same as Box" + BlankSigned(FirstShownRow()));
    // The station's data is cleared only on changes made after load.
    if (booSetupIsLoaded)
        Station().ClearAllData();
}

int frmMultiColorimetersSetup::FirstShownRow() const
{
    // Without a station all boxes count here, unlike the arrangement above; if no row is shown,
    // box 1 is used.
    return RowsShownFor(frmMultiColorimeters::Instance() ? Station().HowManyBoxesAreThere() : kStationBoxes).value(0, 1);
}

void frmMultiColorimetersSetup::btnMakeAllPassSameAsBox1_Click()
{
    // The row on top is copied: in the one-box layout that is box 5's, the only one shown.
    const int from = FirstShownRow();
    for (int k = 1; k <= kStationBoxes; ++k) {
        if (k == from)
            continue;
        // Colour mode copies the five xyY columns; any other choice copies only the flicker
        // maximum; box names are never copied.
        if (geMultiColorimeterColorChoice == 0) {
            for (const BoxArray<QLineEdit*>* column :
                 {&textPassYmin, &textPassYmax, &text_x_pass, &text_y_pass, &text_xy_passTolerance})
                (*column)[k]->setText((*column)[from]->text());
        } else {
            text_flickerMax[k]->setText(text_flickerMax[from]->text());
        }
    }
}

void frmMultiColorimetersSetup::btnSave_xyY_PassNoPassCriteria_Click()
{
    try {
        // Used only to decide which refused boxes are reported; every box is parsed and saved.
        const int n = frmMultiColorimeters::Instance() ? Station().HowManyBoxesAreThere() : kStationBoxes;
        QList<int> refusedBoxes;   // said once for all, not a message a box
        for (int k = 1; k <= kStationBoxes; ++k) {
            // A box's criteria are taken together: a refused text keeps the box's last good ones.
            try {
                // All six texts are parsed before anything is assigned, so one refused text leaves
                // that box's name and criteria unchanged.
                const double yMin = TypedLimit(textPassYmin[k]->text());
                const double yMax = TypedLimit(textPassYmax[k]->text());
                const double x = TypedLimit(text_x_pass[k]->text());
                const double y = TypedLimit(text_y_pass[k]->text());
                const double tolerance = TypedLimit(text_xy_passTolerance[k]->text());
                const double flickerMax = TypedLimit(text_flickerMax[k]->text());
                gdouPassYMin[k] = yMin;
                gdouPassYmax[k] = yMax;
                gdou_x_pass[k] = x;
                gdou_y_pass[k] = y;
                gdou_xy_passTolerance[k] = tolerance;
                gstrBoxName[k] = text_BoxName[k]->text();
                gdouFlickerPassMax[k] = flickerMax;
            } catch (...) {
                // Boxes numbered above n are refused silently.
                if (k <= n)
                    refusedBoxes << k;
            }
        }
        QStringList refusals;
        // One refused box gets a singular message; several are listed together in one message.
        if (refusedBoxes.size() == 1)
            refusals << "A value in a text for Box number" + BlankSigned(refusedBoxes.first()) + " does not convert to a number";
        else if (!refusedBoxes.isEmpty())
            refusals << "A value in a text for Box numbers " + frmMultiColorimeters::BoxNumberList(refusedBoxes)
                            + " does not convert to a number";
        SaveBoxDoubles("gdouPassYMin", gdouPassYMin);
        SaveBoxDoubles("gdouPassYmax", gdouPassYmax);
        SaveBoxDoubles("gdou_x_pass", gdou_x_pass);
        SaveBoxDoubles("gdou_y_pass", gdou_y_pass);
        SaveBoxDoubles("gdou_xy_passTolerance", gdou_xy_passTolerance);
        for (int k = 1; k <= kStationBoxes; ++k)
            SaveSetting(kSection, QStringLiteral("gstrBoxName%1").arg(k), gstrBoxName[k]);
        // Box labels on the station are refreshed right after the names are stored.
        Station().SetBoxLabels();
        SaveBoxDoubles("gdouFlickerPassMax", gdouFlickerPassMax);
        // The flicker unit is stored as a dB flag, true only when the mode is 1.
        SaveSetting(kSection, "gbooFFT_MultiDisplayMode_dB", BoolText(geFFT_DisplayMode == 1));
        SaveSetting(kSection, "MultiColorimeterTestProbeQty", QString::number(geMultiColorimeterTestQty));
        SaveSetting(kSection, "gbooMultipleColorimetersShowsYonly", BoolText(gbooMultipleColorimetersShowsYonly));
        SaveSetting(kSection, "gbooShow_xyY_MultiPassNoPass", BoolText(gbooShow_xyY_MultiPassNoPass));
        SaveSetting(kSection, "gbooRequireSN_EntryBeforeSave", BoolText(gbooRequireSN_EntryBeforeSave));
        try {
            // A refused spec keeps the previous value, which is still saved and written back to
            // the box.
            gdouBrightnessUniformitySpec = TypedLimit(textBrightnessUniformitySpec->text());
        } catch (...) {
            refusals << "The brightness uniformity spec does not convert to a number";
        }
        SaveSetting(kSection, "gdouBrightnessUniformitySpec", DoubleText(gdouBrightnessUniformitySpec));
        textBrightnessUniformitySpec->setText(NumberText(gdouBrightnessUniformitySpec) + "%");
        if (!refusals.isEmpty())
            ShowText(refusals.join("\r"), vbOKOnly);
    } catch (...) {
        // Any other exception in saving ends the save at that point with this message.
        ShowText(WithCaughtReason("error in sub btnSave_xyY_PassNoPassCriteria_Click"), vbOKOnly);
    }
}
