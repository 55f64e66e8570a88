/*
 * Edits the white (or color) spec of a calibration file: chromaticity in x,y or u'v', Y, and the
 * two tolerances. The spec is held in gC_NewCalFile[1..5] as X, Y, Z, the xy tolerance and the Y
 * tolerance percent; SpecBoxChanged rebuilds it from the boxes on each edit, except while
 * booFillingSpecTexts is set during code fills. Values come from the current cal file, the factory
 * white, the reference readings or a fresh N7 reading, and the lock must be undone before most of
 * these sources are used. Saving checks the spec and the boxes, opens Save As when they pass, and
 * then closes the window through a short timer.
 */
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"

#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/DesktopMark.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

namespace {

// Set in Form_Load and cleared in Form_Unload; the static reply handlers do nothing while it is
// null.
frmCalFileEditMakeWhiteSpec* g_instance = nullptr;
// close() runs from the timer, after the click handler that started it has returned.
constexpr int kUnloadDelayMs = 50;
const QString CR2 = QStringLiteral("\r\r");

// Display type 1 gives the white wording; every other type gives the color wording.
bool WhiteDisplay() { return geColorOrMonoDisplayTypeForCal == 1; }

// The Y tolerance as typed: the number before its first "%".
std::optional<double> PercentBoxValue(const QString& text)
{
    // "12.5%" gives 12.5; text without "%" is read whole.
    const qsizetype p = text.indexOf(QLatin1Char('%'));
    return TypedNumber(p >= 0 ? text.left(p) : text);
}

} // namespace

frmCalFileEditMakeWhiteSpec* frmCalFileEditMakeWhiteSpec::Instance() { return g_instance; }

void frmCalFileEditMakeWhiteSpec::ShowModal() { ShowNewModal(g_instance); }

frmCalFileEditMakeWhiteSpec::frmCalFileEditMakeWhiteSpec(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    TimerUnloadForm = new QTimer(this);
    TimerUnloadForm->setObjectName("TimerUnloadForm");
    TimerUnloadForm->setInterval(kUnloadDelayMs);
    connect(TimerUnloadForm, &QTimer::timeout, this, [this] {
        TimerUnloadForm->stop();
        close();
    });
    // The group keeps the two unit options exclusive; SelectUnitOption lifts this for a moment.
    grpSpecUnits = new QButtonGroup(this);
    grpSpecUnits->addButton(optCalView_xy);
    grpSpecUnits->addButton(optCalView_uv);
    // Selected by the user or from code: the click handler runs when the option becomes selected.
    connect(optCalView_xy, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Trapped("optCalView_xy_Click", [this] { optCalView_xy_Click(); })();
    });
    connect(optCalView_uv, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Trapped("optCalView_uv_Click", [this] { optCalView_uv_Click(); })();
    });
    const std::pair<QPushButton*, void (frmCalFileEditMakeWhiteSpec::*)()> buttons[] = {
        {btnUnlockWhiteSpecValues, &frmCalFileEditMakeWhiteSpec::btnUnlockWhiteSpecValues_Click},
        {btnRestoreWhiteSpecValues, &frmCalFileEditMakeWhiteSpec::btnRestoreWhiteSpecValues_Click},
        {btnUseOlvanDefaultWhiteSpec, &frmCalFileEditMakeWhiteSpec::btnUseOlvanDefaultWhiteSpec_Click},
        {btnEnterRecentRefWhiteValues, &frmCalFileEditMakeWhiteSpec::btnEnterRecentRefWhiteValues_Click},
        {btnTakeWhiteSpecReadingNow, &frmCalFileEditMakeWhiteSpec::btnTakeWhiteSpecReadingNow_Click},
        {btnSaveNewWhiteSpec, &frmCalFileEditMakeWhiteSpec::btnSaveNewWhiteSpec_Click},
    };
    // Each handler is trapped under its button's object name plus "_Click" and is bound to this
    // window.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
                Trapped(button->objectName() + "_Click", std::bind_front(handler, this)));
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    // Every edit of the five spec boxes, typed or set by code, goes through SpecBoxChanged.
    for (QLineEdit* box : {txtWhite_x_spec, txtWhite_y_spec, txtWhite_L_spec, txtWhite_xy_tolerance, txtWhite_L_tolerance})
        connect(box, &QLineEdit::textChanged, this, Trapped(box->objectName() + "_Change", [this] { SpecBoxChanged(); }));
    // The filter lets the read-only Kelvin and duv boxes answer clicks.
    txt_K->installEventFilter(this);
    txt_duv->installEventFilter(this);
}

frmCalFileEditMakeWhiteSpec::~frmCalFileEditMakeWhiteSpec()
{
    if (g_instance == this)
        Form_Unload();
}

bool frmCalFileEditMakeWhiteSpec::eventFilter(QObject* watched, QEvent* event)
{
    // The outputs answer a click or double click with where they come from, once unlocked.
    if ((watched == txt_K || watched == txt_duv) && booWhiteSpecUnlocked
        && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick))
        Trapped("txt_K_Click", [this] { txt_K_Click(); })();
    return UnloadOnCloseDialog::eventFilter(watched, event);
}

void frmCalFileEditMakeWhiteSpec::Form_Load()
{
    MarkLoaded();
    g_instance = this;
    gbooFrmCalFileEditMakeWhiteSpecIsOpen = true;
    booWhiteSpecUnlocked = false;
    booFillingSpecTexts = false;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion(WhiteDisplay() ? "Edit White Point Spec" : "Edit Color Spec"));
    // Opened while a new matrix is being made, the spec starts empty in the chart's units;
    // otherwise it is loaded from the current cal file.
    if (gbooFormCalFileMakeGeneralIsOpen) {
        // A new matrix waits for its spec.
        LabelExplain->setText(
            WhiteDisplay()
                ? "After Calibration, you need to also enter White spec values." + CR2
                      + "This White Spec is used to determine RGB% values, and used for " + "inspection tests Pass/NoPass.. "
                      + CR2 + "If you are not concerned about the RGB% or tests, " + "then you may enter default values."
                : "After Calibration, you need to also enter the Color spec values." + CR2 + "This Spec is used for "
                      + "inspection tests Pass/NoPass.. " + CR2 + "If you are not concerned about the tests, "
                      + "then you may enter default values.");
        gC_NewCalFile = {};
        gintMultiSpecQtyNewCalFile = 0;
        // The new file's shape follows the main chart's axes; the options show it, and the
        // boxes are read in the units they are labelled with.
        geNewCalFileToleranceMode = geCurrentCIExy_uv_ab_graph_mode;
        SelectUnitOption(geNewCalFileToleranceMode);
        SetSpecUnitLabels();
        // Set so that clearing the boxes does not rebuild the spec from empty text.
        booFillingSpecTexts = true;
        for (QLineEdit* box : {txtWhite_x_spec, txtWhite_y_spec, txtWhite_L_spec, txtWhite_xy_tolerance,
                               txtWhite_L_tolerance, txtCurrentCalFileName, txt_Matrix_No})
            box->clear();
        txtMultiSpec->setText("none");
        booFillingSpecTexts = false;
        btnEnterRecentRefWhiteValues->setVisible(true);
    } else {
        LabelExplain->setText(WhiteDisplay()
                                  ? "White Spec for this Cal File." + CR2
                                        + "This Spec is used to determine RGB% values, and used for " + "Pass/NoPass tests. "
                                        + CR2 + "If you are not concerned about the RGB percents or tests, "
                                        + "then you may enter default values."
                                  : "Color Spec for this Cal File." + CR2 + "This Spec is used for " + "Pass/NoPass tests. "
                                        + CR2 + "If you are not concerned about these tests, "
                                        + "then you may enter default values.");
        RestoreValues();
        btnEnterRecentRefWhiteValues->setVisible(false);
    }
    SetWhitePoint_or_ColorSpec_Captions();
    SetLocked(true);
    // In factory mode the default white is entered and saved at once, with no user step.
    if (IsFactoryModeForOneDisplayType()) {
        UseDefaultWhite();
        btnSaveNewWhiteSpec_Click();
    }
}

void frmCalFileEditMakeWhiteSpec::Form_Unload()
{
    gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
    TimerUnloadForm->stop();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmCalFileEditMakeWhiteSpec::SetWhitePoint_or_ColorSpec_Captions()
{
    // Works through g_instance, so nothing changes before Form_Load or after Form_Unload.
    frmCalFileEditMakeWhiteSpec* w = g_instance;
    if (!w)
        return;
    const bool white = WhiteDisplay();
    w->frmWhiteSpec->setTitle(white ? "White Spec" : "Color Spec");
    w->btnEnterRecentRefWhiteValues->setText(white ? "Use Reference White Readings as White Spec"
                                                   : "Use Reference Color Readings as Color Spec");
    w->btnTakeWhiteSpecReadingNow->setText(white ? "Take White Spec Reading Now" : "Take Color Spec Reading Now");
}

// ---- lock ----

void frmCalFileEditMakeWhiteSpec::SetLocked(bool locked)
{
    // The lock covers the spec boxes, the multi-spec box and the unit options, but not the Kelvin
    // and duv boxes.
    for (QLineEdit* box : {txtWhite_x_spec, txtWhite_y_spec, txtWhite_L_spec, txtWhite_xy_tolerance,
                           txtWhite_L_tolerance, txtMultiSpec})
        box->setReadOnly(locked);
    optCalView_xy->setEnabled(!locked);
    optCalView_uv->setEnabled(!locked);
    booWhiteSpecUnlocked = !locked;
}

// Returns true when the action must stop, after telling the user why.
bool frmCalFileEditMakeWhiteSpec::RefuseWhileLocked()
{
    if (booWhiteSpecUnlocked)
        return false;
    ShowText("The Data Must be Unlocked First.", vbOKOnly);
    return true;
}

void frmCalFileEditMakeWhiteSpec::btnUnlockWhiteSpecValues_Click() { SetLocked(false); }

// ---- boxes and spec ----

void frmCalFileEditMakeWhiteSpec::SetKelvinAndDuv(double x, double y)
{
    // The conversion leaves its results in gvarCCT_DegK and gdou_duv.
    Convert_xy_to_CCT_duv(x, y);
    txt_K->setText(QString::number(gvarCCT_DegK, 'f', 0));
    txt_duv->setText(DuvText(gdou_duv));
}

void frmCalFileEditMakeWhiteSpec::SpecBoxChanged()
{
    // Cleared first, so Kelvin and duv stay empty while the chromaticity boxes do not parse.
    txt_K->clear();
    txt_duv->clear();
    // A text the reader refuses (a half-typed or grouped number) leaves the spec as it was;
    // saving says which box is wrong.
    const std::optional<double> a = TypedNumber(txtWhite_x_spec->text()), b = TypedNumber(txtWhite_y_spec->text());
    if (!a || !b)
        return;
    // In mode 1 the boxes hold u'v', which is turned into xy before use.
    const bool uv = geNewCalFileToleranceMode == 1;
    const double x = uv ? Convert_uv_to_x(*a, *b) : *a;
    const double y = uv ? Convert_uv_to_y(*a, *b) : *b;
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    SetKelvinAndDuv(x, y);
    // While code fills the boxes, only Kelvin and duv follow the text, and the spec is left as it
    // is.
    if (booFillingSpecTexts)
        return;
    const std::optional<double> L = TypedNumber(txtWhite_L_spec->text());
    const std::optional<double> tol = TypedNumber(txtWhite_xy_tolerance->text());
    const std::optional<double> yTol = PercentBoxValue(txtWhite_L_tolerance->text());
    if (y == 0 || !L || !tol || !yTol)
        return;   // the spec stays as it was
    // xyY is turned into XYZ. For x 0.3127, y 0.3290 and Y 100: X = 95.05 and Z = 0.3583 * 100 /
    // 0.3290 = 108.91.
    gC_NewCalFile[1] = x * *L / y;
    gC_NewCalFile[2] = *L;
    gC_NewCalFile[3] = (1 - x - y) * *L / y;
    gC_NewCalFile[4] = *tol;
    gC_NewCalFile[5] = *yTol;
}

void frmCalFileEditMakeWhiteSpec::SetSpecUnitLabels()
{
    // Any mode other than 0 or 1 leaves the labels as they were.
    if (geNewCalFileToleranceMode == 0) {
        lblWhiteSpec_x->setText("x");
        lblWhiteSpec_y->setText("y");
        label_xy_tolerance->setText("+/- xy");
    } else if (geNewCalFileToleranceMode == 1) {
        lblWhiteSpec_x->setText("u'");
        lblWhiteSpec_y->setText("v'");
        label_xy_tolerance->setText("+/- u'v'");
    }
}

void frmCalFileEditMakeWhiteSpec::PrintSpecChromaticity()
{
    // x = X/(X+Y+Z) and y = Y/(X+Y+Z); a zero or non-finite sum leaves the boxes untouched.
    const double s = gC_NewCalFile[1] + gC_NewCalFile[2] + gC_NewCalFile[3];
    if (s == 0 || !std::isfinite(s))
        return;
    const double x = gC_NewCalFile[1] / s, y = gC_NewCalFile[2] / s;
    // Set so that these rounded texts do not write back into the spec.
    booFillingSpecTexts = true;
    if (geNewCalFileToleranceMode == 0) {
        txtWhite_x_spec->setText(RegionalUngrouped(x, 4));
        txtWhite_y_spec->setText(RegionalUngrouped(y, 4));
    } else if (geNewCalFileToleranceMode == 1) {
        txtWhite_x_spec->setText(RegionalUngrouped(Convert_xy_to_u(x, y), 4));
        txtWhite_y_spec->setText(RegionalUngrouped(Convert_xy_to_v(x, y), 4));
    }
    booFillingSpecTexts = false;
    SetKelvinAndDuv(x, y);
}

bool frmCalFileEditMakeWhiteSpec::FillAllSpecBoxes()
{
    // The negated test also refuses a NaN sum.
    if (!(gC_NewCalFile[1] + gC_NewCalFile[2] + gC_NewCalFile[3] >= 0.01)) {
        ShowText("The White Reading Intensity is too small.", vbOKOnly);
        return false;
    }
    // A quantity of 0 or 1 is shown as "none".
    txtMultiSpec->setText(gintMultiSpecQtyNewCalFile == 0 || gintMultiSpecQtyNewCalFile == 1
                              ? QStringLiteral("none")
                              : QString::number(gintMultiSpecQtyNewCalFile));
    // Selecting the chart's units also runs that option's handler, which relabels the boxes and
    // prints the chromaticity.
    SelectUnitOption(geCurrentCIExy_uv_ab_graph_mode);
    SetSpecUnitLabels();
    PrintSpecChromaticity();
    booFillingSpecTexts = true;
    // Y is shown with two decimals, the xy tolerance with four, and the Y tolerance with two and a
    // "%".
    txtWhite_L_spec->setText(RegionalUngrouped(gC_NewCalFile[2], 2));
    txtWhite_xy_tolerance->setText(RegionalUngrouped(gC_NewCalFile[4], 4));
    txtWhite_L_tolerance->setText(RegionalUngrouped(gC_NewCalFile[5], 2) + "%");
    booFillingSpecTexts = false;
    return true;
}

void frmCalFileEditMakeWhiteSpec::SelectUnitOption(long mode)
{
    {
        // Signals are blocked and exclusivity is lifted, so that both options can be left
        // unchecked for a mode other than 0 or 1; the handler is then called directly.
        const QSignalBlocker quietXy(optCalView_xy), quietUv(optCalView_uv);
        grpSpecUnits->setExclusive(false);
        optCalView_xy->setChecked(mode == 0);
        optCalView_uv->setChecked(mode == 1);
        grpSpecUnits->setExclusive(true);
    }
    // Also when the option was checked already: the units on view are the units in force.
    if (mode == 0)
        optCalView_xy_Click();
    else if (mode == 1)
        optCalView_uv_Click();
}

// The program's tolerance shape changes with the window's units.
void frmCalFileEditMakeWhiteSpec::optCalView_xy_Click()
{
    // The program's own tolerance mode follows, and the main window shows it.
    geNewCalFileToleranceMode = 0;
    geToleranceMode = 0;
    MainForm().PrintToleranceMode();
    SetSpecUnitLabels();
    PrintSpecChromaticity();
}

void frmCalFileEditMakeWhiteSpec::optCalView_uv_Click()
{
    geNewCalFileToleranceMode = 1;
    geToleranceMode = 1;
    MainForm().PrintToleranceMode();
    SetSpecUnitLabels();
    PrintSpecChromaticity();
}

void frmCalFileEditMakeWhiteSpec::txt_K_Click()
{
    ShowText(QString("The degrees Kelvin and duv is calculated from the ")
                 + (geNewCalFileToleranceMode == 0 ? "xy" : "u'v'") + " values.",
             vbOKOnly);
}

// ---- sources ----

void frmCalFileEditMakeWhiteSpec::RestoreValues()
{
    // Only entries 1..5 of the current file's spec are copied.
    for (int k = 1; k <= 5; ++k)
        gC_NewCalFile[k] = gC[k];
    geNewCalFileToleranceMode = geCurrentCIExy_uv_ab_graph_mode;
    gintMultiSpecQtyNewCalFile = gintMultiSpecQty;
    txtCurrentCalFileName->setText(gstrCalFileName);
    txt_Matrix_No->setText(QString::number(gintCalFileNo));
    FillAllSpecBoxes();
}

void frmCalFileEditMakeWhiteSpec::btnRestoreWhiteSpecValues_Click()
{
    if (!RefuseWhileLocked())
        RestoreValues();
}

void frmCalFileEditMakeWhiteSpec::UseDefaultWhite()
{
    // 1-based like gC_NewCalFile; F[0] stays unused.
    double F[6] = {};
    for (int k = 1; k <= 5; ++k)
        F[k] = TellMeFactoryWhitePoint(k);
    // The default is entered in xy and then shown again by FillAllSpecBoxes in the chart's units.
    SelectUnitOption(0);
    const double s = F[1] + F[2] + F[3];
    booFillingSpecTexts = true;
    if (s != 0) {
        txtWhite_x_spec->setText(RegionalUngrouped(F[1] / s, 4));
        txtWhite_y_spec->setText(RegionalUngrouped(F[2] / s, 4));
    }
    txtWhite_L_spec->setText(RegionalUngrouped(F[2], 2));
    txtWhite_xy_tolerance->setText(RegionalUngrouped(F[4], 4));
    txtWhite_L_tolerance->setText(RegionalUngrouped(F[5], 1) + "%");
    booFillingSpecTexts = false;
    for (int k = 1; k <= 5; ++k)
        gC_NewCalFile[k] = F[k];
    FillAllSpecBoxes();
}

void frmCalFileEditMakeWhiteSpec::btnUseOlvanDefaultWhiteSpec_Click()
{
    // In factory mode the lock is not checked.
    if (!IsFactoryModeForOneDisplayType() && RefuseWhileLocked())
        return;
    UseDefaultWhite();
}

void frmCalFileEditMakeWhiteSpec::btnEnterRecentRefWhiteValues_Click()
{
    // gRef[10..12] are read as X, Y, Z; the test on Y also refuses NaN, and the tolerances come
    // from the factory white.
    if (!(gRef[11] >= 0.01)) {
        ShowText("The White Reading Intensity is too small.", vbOKOnly);
        return;
    }
    for (int k = 1; k <= 3; ++k)
        gC_NewCalFile[k] = gRef[9 + k];
    gC_NewCalFile[4] = TellMeFactoryWhitePoint(4);
    gC_NewCalFile[5] = TellMeFactoryWhitePoint(5);
    // The chart mode is kept so that a u'v' chart ends with the u'v' option selected again.
    const long chart = geCurrentCIExy_uv_ab_graph_mode;
    SelectUnitOption(0);
    FillAllSpecBoxes();
    if (chart == 1)
        SelectUnitOption(1);
}

void frmCalFileEditMakeWhiteSpec::btnTakeWhiteSpecReadingNow_Click()
{
    // Only the request is sent here; the head's reading reaches the boxes through
    // GotQ_WhiteNoFillIntoWhiteSpecTexts.
    if (!RefuseWhileLocked())
        SendCmdToColorimeterAndSetResponseCascade("N7", 15, 91);
}

void frmCalFileEditMakeWhiteSpec::GotQ_WhiteNoFillIntoWhiteSpecTexts()
{
    frmCalFileEditMakeWhiteSpec* w = g_instance;
    if (!w)
        return;
    // These setText calls are not guarded by booFillingSpecTexts, so each one rebuilds the spec;
    // the Y box is set last, so the final rebuild uses the new Y.
    const double x = gsin_cor_x, y = gsin_cor_y;
    const bool uv = geNewCalFileToleranceMode == 1;
    // Each box's change recomputes the spec, as typing would.
    w->txtWhite_x_spec->setText(RegionalUngrouped(uv ? Convert_xy_to_u(x, y) : x, 4));
    w->txtWhite_y_spec->setText(RegionalUngrouped(uv ? Convert_xy_to_v(x, y) : y, 4));
    w->txtWhite_L_spec->setText(RegionalUngrouped(gsin_cor_L, 2));
}

// ---- Save As ----

QString frmCalFileEditMakeWhiteSpec::ChromaName(int k) const
{
    // Names of the chromaticity coordinates for the messages, in the units in force.
    if (geNewCalFileToleranceMode == 1)
        return k == 1 ? QStringLiteral("u'") : QStringLiteral("v'");
    return k == 1 ? QStringLiteral("x") : QStringLiteral("y");
}

bool frmCalFileEditMakeWhiteSpec::CheckSpecBoxes()
{
    try {
        // The "%" is cut from the Y tolerance box itself, so the box keeps only the number.
        QString yTolText = txtWhite_L_tolerance->text();
        const qsizetype p = yTolText.indexOf(QLatin1Char('%'));
        if (p >= 0)
            txtWhite_L_tolerance->setText(yTolText.left(p));
        struct Bound {
            QLineEdit* box;
            double low, high;
            QString message;
        };
        // The bounds are inclusive; an x of 0.02 or a Y tolerance of 0 is refused with that box's
        // message.
        const Bound bounds[] = {
            {txtWhite_x_spec, 0.03, 0.8, "Sorry, the " + ChromaName(1) + " entry is invalid."},
            {txtWhite_y_spec, 0.1, 0.8, "Sorry, the " + ChromaName(2) + " entry is invalid."},
            {txtWhite_L_spec, 0.2, 10000, "Sorry, Y entry is invalid."},
            {txtWhite_xy_tolerance, 0.00001, 0.5, "Sorry, the " + ChromaName(1) + ChromaName(2) + " tolerance entry is invalid."},
            {txtWhite_L_tolerance, 0.00001, 100, "Sorry, Y tolerance entry is invalid."},
        };
        for (const Bound& b : bounds) {
            const std::optional<double> v = TypedNumber(b.box->text());
            // The negated range test also refuses NaN; the first failing box stops the check.
            if (!v || !(*v >= b.low && *v <= b.high)) {
                ShowText(b.message, vbOKOnly);
                return false;
            }
        }
        return true;
    } catch (...) {
        ShowText("Sorry, a White Spec entry is not correctly entered.", vbOKOnly);
        return false;
    }
}

void frmCalFileEditMakeWhiteSpec::btnSaveNewWhiteSpec_Click()
{
    // The stored spec is checked before the boxes: X must be at least 0.1 and the xy tolerance at
    // least 0.001, which also refuses NaN.
    if (!(gC_NewCalFile[1] >= 0.1)) {
        ShowText("One or more of the color spec values is wrong", vbOKOnly);
        return;
    }
    if (!(gC_NewCalFile[4] >= 0.001)) {
        ShowText("One or more of the color tolerance spec values is wrong", vbOKOnly);
        return;
    }
    if (CheckSpecBoxes()) {
        // Set before Save As opens, and only when every box passed.
        gbooNewCalFileSpecFromEditor = true;
        frmCalFileSaveAs::ShowModal();
    }
    // Checked or not, the editor goes.
    TimerUnloadForm->start();
}
