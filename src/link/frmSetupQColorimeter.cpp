/*
 * The colorimeter setup dialog writes each option straight into program-wide globals as its button
 * is clicked, and asks the main window to show the last reading again where the change is visible
 * at once. Form_Load hands SelectOption the button that matches each global together with that
 * button's handler. Form_Unload, reached through done while the window is loaded, saves the
 * display options to settings and calls the main window's MeasureButtonActivated when continuous
 * measuring is on. A covering panel holds the special colour feature check boxes, whose combined
 * state is saved and announced in two labels. The aiming-light buttons send a raw command to the
 * head after clearing any wait for its reply.
 */
#include "link/frmSetupQColorimeter.h"

#include "colour/modDrawCIE.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "platform/AppVersion.h"
#include "platform/Controls.h"
#include "platform/CoveringPanel.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The open window as Instance returns it; ShowModal passes it to ShowNewModal.
frmSetupQColorimeter* g_instance = nullptr;

// One of these two texts is shown in both announcement labels, chosen by whether at least one
// special colour feature is on.
const QString kNoFeatures = QStringLiteral("Announcement:  No Special Features are presently on.");
const QString kSomeFeatures = QStringLiteral("Announcement:  Some Special Features are presently on.");

// Runs the handler when something is dropped onto the widget.
class DropFilter : public QObject {
public:
    // Parented to the widget, so the filter is deleted with it; drops must be enabled on the
    // widget itself or no drag event reaches the filter.
    DropFilter(QWidget* widget, std::function<void()> handler) : QObject(widget), m_handler(std::move(handler))
    {
        widget->setAcceptDrops(true);
    }
    // A drag enter must be accepted or Qt never delivers the drop; both are consumed here, and
    // every other event passes on to the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter) {
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            m_handler();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_handler;
};

// True when the text contains any tag as a substring, compared case-sensitively; an empty tag list
// gives false.
bool HasAny(const QString& text, std::initializer_list<const char*> tags)
{
    for (const char* t : tags)
        if (text.contains(QLatin1String(t)))
            return true;
    return false;
}

// Heads whose firmware does not switch its aiming lights.
bool FirmwareKeepsAimingLights() { return HasAny(gstrStartupString, {"v01.09fB", "v01.09eU"}); }

} // namespace

// Returns the pointer kept in g_instance, so it is null unless ShowModal has a window open.
frmSetupQColorimeter* frmSetupQColorimeter::Instance() { return g_instance; }

void frmSetupQColorimeter::ShowModal() { ShowNewModal(g_instance); }

// The special features panel starts hidden and is only shown by btnShowSpecialColorFeatures_Click.
frmSetupQColorimeter::frmSetupQColorimeter(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    CaptionsInDesktopMark(this);
    setWindowFlags(kWindowWithoutMinMax);
    FrameSpecialColorFeaturesSelect->hide();
    DisableWhatThePanelCovers(FrameSpecialColorFeaturesSelect);

    using H = void (frmSetupQColorimeter::*)();
    // Each button runs its handler on clicked, which fires for user clicks but not for setChecked
    // from code, so Form_Load reaches these handlers only through SelectOption.
    const std::pair<QAbstractButton*, H> clicks[] = {
        {btnShowOKwindow, &frmSetupQColorimeter::btnShowOKwindow_Click},
        {btnHideOKwindow, &frmSetupQColorimeter::btnHideOKwindow_Click},
        {BtnShowBlackYnegative, &frmSetupQColorimeter::BtnShowBlackYnegative_Click},
        {BtnHideBlackYnegative, &frmSetupQColorimeter::BtnHideBlackYnegative_Click},
        {btnPotAdviceOn, &frmSetupQColorimeter::btnPotAdviceOn_Click},
        {btnPotAdviceOff, &frmSetupQColorimeter::btnPotAdviceOff_Click},
        {btnAlwaysGamutShow, &frmSetupQColorimeter::btnAlwaysGamutShow_Click},
        {btnNoGamutShow, &frmSetupQColorimeter::btnNoGamutShow_Click},
        {btnShowGamutInRGBModeOnly, &frmSetupQColorimeter::btnShowGamutInRGBModeOnly_Click},
        {btnRGMmodeRGBpercent, &frmSetupQColorimeter::btnRGMmodeRGBpercent_Click},
        {btnRGBmodeFractionOfWhite, &frmSetupQColorimeter::btnRGBmodeFractionOfWhite_Click},
        {btnShowTduv2, &frmSetupQColorimeter::btnShowTduv2_Click},
        {hideTduv2, &frmSetupQColorimeter::hideTduv2_Click},
        {opt200, &frmSetupQColorimeter::opt200_Click},
        {opt200_0, &frmSetupQColorimeter::opt200_0_Click},
        {opt200_00, &frmSetupQColorimeter::opt200_00_Click},
        {btn_fL, &frmSetupQColorimeter::btn_fL_Click},
        {btnNoFL, &frmSetupQColorimeter::btnNoFL_Click},
        {btnCalibrate, &frmSetupQColorimeter::btnCalibrate_Click},
        {btnSelectDefaultWhitePointSpec, &frmSetupQColorimeter::btnSelectDefaultWhitePointSpec_Click},
        {btnShowSpecialColorFeatures, &frmSetupQColorimeter::btnShowSpecialColorFeatures_Click},
        {btnCloseFrameSpecialColorFeaturesSelect, &frmSetupQColorimeter::btnCloseFrameSpecialColorFeaturesSelect_Click},
        {btnClearAllColorSpecialFeatures, &frmSetupQColorimeter::btnClearAllColorSpecialFeatures_Click},
        {BtnAimingLightsOn, &frmSetupQColorimeter::BtnAimingLightsOn_Click},
        {BtnAimingLightsOff, &frmSetupQColorimeter::BtnAimingLightsOff_Click},
    };
    // The handler pointer is copied into each lambda, since the table itself is gone once the
    // constructor returns.
    for (const auto& [button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, [this, h = handler] { (this->*h)(); });
    // A check box's handler runs on every change of its value, from a click or from code.
    connect(btnShow_xy_when_Y_is_point_one, &QCheckBox::toggled, this,
            [this] { btnShow_xy_when_Y_is_point_one_Click(); });
    connect(btnShow_xy_when_Y_is_above_point_zero_one, &QCheckBox::toggled, this,
            [this] { btnShow_xy_when_Y_is_above_point_zero_one_Click(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // A drop on Frame2 does what the white-spec button does: it opens the startup-defaults window.
    Frame2->installEventFilter(new DropFilter(Frame2, [this] { Frame2_DragDrop(); }));
}

void frmSetupQColorimeter::Form_Load()
{
    // Set first so that done knows Form_Unload has something to undo.
    m_loaded = true;
    gbooFrmSetupQColorimeterIsOpen = true;
    setWindowTitle(CaptionWithVersion("Setup Colorimeter"));
    auto pick = [this](QAbstractButton* b, void (frmSetupQColorimeter::*h)()) {
        SelectOption(b, [this, h] { (this->*h)(); });
    };
    // A precision outside 0 to 2 selects no option and runs no handler.
    switch (gintDispPrecisionVal) {
    case 0: pick(opt200, &frmSetupQColorimeter::opt200_Click); break;
    case 1: pick(opt200_0, &frmSetupQColorimeter::opt200_0_Click); break;
    case 2: pick(opt200_00, &frmSetupQColorimeter::opt200_00_Click); break;
    default: break;
    }
    if (gboo_fLmode)
        pick(btn_fL, &frmSetupQColorimeter::btn_fL_Click);
    else
        pick(btnNoFL, &frmSetupQColorimeter::btnNoFL_Click);
    if (gbooShowOKwindow)
        pick(btnShowOKwindow, &frmSetupQColorimeter::btnShowOKwindow_Click);
    else
        pick(btnHideOKwindow, &frmSetupQColorimeter::btnHideOKwindow_Click);
    if (gbooShowBlackYnegative)
        pick(BtnShowBlackYnegative, &frmSetupQColorimeter::BtnShowBlackYnegative_Click);
    else
        pick(BtnHideBlackYnegative, &frmSetupQColorimeter::BtnHideBlackYnegative_Click);
    if (gbooPotAdvice)
        pick(btnPotAdviceOn, &frmSetupQColorimeter::btnPotAdviceOn_Click);
    else
        pick(btnPotAdviceOff, &frmSetupQColorimeter::btnPotAdviceOff_Click);
    // The aiming-light controls appear only once the head has sent a startup string and its
    // firmware is not one of those that keep their lights as they are.
    FrameAimLights->setVisible(!gstrStartupString.isEmpty() && !FirmwareKeepsAimingLights());
    switch (geShowGamutOnCIEchart) {
    case 0: pick(btnAlwaysGamutShow, &frmSetupQColorimeter::btnAlwaysGamutShow_Click); break;
    case 1: pick(btnNoGamutShow, &frmSetupQColorimeter::btnNoGamutShow_Click); break;
    case 2: pick(btnShowGamutInRGBModeOnly, &frmSetupQColorimeter::btnShowGamutInRGBModeOnly_Click); break;
    default: break;
    }
    // A mode other than 0 or 1 leaves both RGB style options unselected.
    if (geRGBmode == 0)
        pick(btnRGBmodeFractionOfWhite, &frmSetupQColorimeter::btnRGBmodeFractionOfWhite_Click);
    else if (geRGBmode == 1)
        pick(btnRGMmodeRGBpercent, &frmSetupQColorimeter::btnRGMmodeRGBpercent_Click);
    // The saved combined state is read back before LoadSpecialFeatureChecks compares the current
    // features against it.
    gbooOneOrMoreColorFeatureIsOn = GetSettingBool("Settings", "gbooOneOrMoreColorFeatureIsOn", false);
    LoadSpecialFeatureChecks();
    if (gbooTduv2Showing)
        pick(btnShowTduv2, &frmSetupQColorimeter::btnShowTduv2_Click);
    else
        pick(hideTduv2, &frmSetupQColorimeter::hideTduv2_Click);
    FormLoadCommonHook();
}

// Saves six options under Settings; the special colour features are not saved here, since each is
// saved when its box changes.
void frmSetupQColorimeter::Form_Unload()
{
    m_loaded = false;
    const QString S = "Settings";
    SaveSetting(S, "showOKwindow", BoolText(gbooShowOKwindow));
    SaveSetting(S, "ShowBlackYnegative", BoolText(gbooShowBlackYnegative));
    SaveSetting(S, "PotAdvice", BoolText(gbooPotAdvice));
    SaveSetting(S, "QuickSpec", BoolText(gbooQuickSpec));
    SaveSetting(S, "geShowGamutOnCIEchart", QString::number(geShowGamutOnCIEchart));
    SaveSetting(S, "geRGBmode", QString::number(geRGBmode));
    if (gbooContinuousMeasure)
        MainForm().MeasureButtonActivated();
    gbooFrmSetupQColorimeterIsOpen = false;
}

// Every way of closing calls done, and the m_loaded check keeps a second call from running
// Form_Unload again.
void frmSetupQColorimeter::done(int result)
{
    if (m_loaded)
        Form_Unload();
    QDialog::done(result);
}

void frmSetupQColorimeter::Redisplay()
{
    // While measuring continuously the next reading redraws the main window anyway, so only a
    // stopped display is refreshed here.
    if (!gbooContinuousMeasure)
        MainForm().MatrixMultiplyAndPrintxyYToScreen();
}

// True only with a cal file other than 0 loaded and graph mode 1.
bool frmSetupQColorimeter::IsItOKtoDrawGamutOnMainCIE() const { return gintCalFileNo != 0 && geGraphMode == 1; }

void frmSetupQColorimeter::RedrawGamutOnMainCIEifAppropriate()
{
    if (IsItOKtoDrawGamutOnMainCIE())
        Draw_picCIE_Background(kMainChart);
}

// ---- display options ----

void frmSetupQColorimeter::btnShowOKwindow_Click()
{
    gbooShowOKwindow = true;
    // The pass/no-pass box stays hidden while the FFT window is showing, though the option is
    // still recorded; hiding always takes effect.
    if (!gbooFFT_WindowShowing) {
        MainForm().txtPassNoPass->setVisible(true);
        MainForm().LabelWhiteBalance->setVisible(true);
    }
    Redisplay();
}

void frmSetupQColorimeter::btnHideOKwindow_Click()
{
    gbooShowOKwindow = false;
    MainForm().txtPassNoPass->setVisible(false);
    MainForm().LabelWhiteBalance->setVisible(false);
    Redisplay();
}

void frmSetupQColorimeter::BtnShowBlackYnegative_Click() { gbooShowBlackYnegative = true; }
void frmSetupQColorimeter::BtnHideBlackYnegative_Click() { gbooShowBlackYnegative = false; }

void frmSetupQColorimeter::btnPotAdviceOn_Click()
{
    gbooPotAdvice = true;
    // The reading on view in the bar-chart view gets its advice at once; while measuring
    // the next reading brings it.
    if (!gbooContinuousMeasure && geGraphMode == 0)
        ShowPotAdvice();
}
// Hides the advice box at once, in every view.
void frmSetupQColorimeter::btnPotAdviceOff_Click()
{
    gbooPotAdvice = false;
    MainForm().txtPotAdvice->hide();
}

// Mode 0 always shows the gamut, 1 never, 2 only in RGB mode, matching the cases Form_Load selects
// from.
void frmSetupQColorimeter::SetGamutShow(long mode)
{
    geShowGamutOnCIEchart = mode;
    RedrawGamutOnMainCIEifAppropriate();
}

void frmSetupQColorimeter::btnAlwaysGamutShow_Click() { SetGamutShow(0); }
void frmSetupQColorimeter::btnNoGamutShow_Click() { SetGamutShow(1); }
void frmSetupQColorimeter::btnShowGamutInRGBModeOnly_Click() { SetGamutShow(2); }

// The mode is always stored, but captions and values are refreshed only in view mode 2, the RGB
// view; other views pick it up when they are next shown.
void frmSetupQColorimeter::SetRGBmode(long mode)
{
    geRGBmode = mode;
    if (geViewMode != 2)
        return;
    MainForm().MakeLablesRGB();
    // The values on view take the new style too, not only their captions.
    Redisplay();
}

void frmSetupQColorimeter::btnRGMmodeRGBpercent_Click() { SetRGBmode(1); }
void frmSetupQColorimeter::btnRGBmodeFractionOfWhite_Click() { SetRGBmode(0); }

void frmSetupQColorimeter::btnShowTduv2_Click()
{
    gbooTduv2Showing = true;
    MainForm().showTduv2(true);
}

void frmSetupQColorimeter::hideTduv2_Click()
{
    gbooTduv2Showing = false;
    MainForm().showTduv2(false);
}

// Decimals 0, 1 and 2 belong to opt200, opt200_0 and opt200_00, the same mapping Form_Load reads
// back from gintDispPrecisionVal.
void frmSetupQColorimeter::SetDispPrecision(int decimals)
{
    gintDispPrecisionVal = decimals;
    Redisplay();
}

void frmSetupQColorimeter::opt200_Click() { SetDispPrecision(0); }
void frmSetupQColorimeter::opt200_0_Click() { SetDispPrecision(1); }
void frmSetupQColorimeter::opt200_00_Click() { SetDispPrecision(2); }

void frmSetupQColorimeter::btn_fL_Click() { MainForm().SetNits_fL_to_fL(true); }
void frmSetupQColorimeter::btnNoFL_Click() { MainForm().SetNits_fL_to_fL(false); }

// ---- other windows ----

void frmSetupQColorimeter::btnCalibrate_Click() { MainForm().TryToOpen_frmCalFileRecall(); }

void frmSetupQColorimeter::btnSelectDefaultWhitePointSpec_Click() { frmSetStartupDefaults::ShowModal(); }

void frmSetupQColorimeter::Frame2_DragDrop() { btnSelectDefaultWhitePointSpec_Click(); }

// ---- special colour features ----

void frmSetupQColorimeter::btnShowSpecialColorFeatures_Click()
{
    // Centres the panel over the dialog: a 600-wide dialog and a 400-wide panel put its left edge
    // at 100; raise keeps it above the controls it covers.
    QWidget* f = FrameSpecialColorFeaturesSelect;
    f->adjustSize();
    f->move((width() - f->width()) / 2, (height() - f->height()) / 2);
    f->show();
    f->raise();
}

void frmSetupQColorimeter::btnCloseFrameSpecialColorFeaturesSelect_Click()
{
    FrameSpecialColorFeaturesSelect->hide();
}

// Returns early when the box already agrees with its global, so setChecked from
// LoadSpecialFeatureChecks, which fires toggled, neither saves nor announces anything.
void frmSetupQColorimeter::SpecialFeatureBox_Click(QCheckBox* box, bool& global, const char* key)
{
    const bool ticked = box->isChecked();
    if (ticked == global)
        return;
    global = ticked;
    SaveSetting("Settings", key, BoolText(ticked));
    UpdateSpecialFeatureAnnouncement(true);
}

void frmSetupQColorimeter::btnShow_xy_when_Y_is_point_one_Click()
{
    SpecialFeatureBox_Click(btnShow_xy_when_Y_is_point_one, gbooSpecialColorFeatureShow_xy_when_Y_is_point_one,
                            "gbooSpecialColorFeatureShow_xy_when_Y_is_point_one");
}

void frmSetupQColorimeter::btnShow_xy_when_Y_is_above_point_zero_one_Click()
{
    SpecialFeatureBox_Click(btnShow_xy_when_Y_is_above_point_zero_one, gbooShow_xy_when_Y_is_above_point_zero_one,
                            "gbooShow_xy_when_Y_is_above_point_zero_one");
}

void frmSetupQColorimeter::btnClearAllColorSpecialFeatures_Click()
{
    // When the box was ticked, setChecked already runs its toggled handler, which clears the
    // global, saves it and announces; the lines after it leave the same result when the box was
    // already clear.
    btnShow_xy_when_Y_is_point_one->setChecked(false);
    gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = false;
    SaveSetting("Settings", "gbooSpecialColorFeatureShow_xy_when_Y_is_point_one", BoolText(false));
    btnShow_xy_when_Y_is_above_point_zero_one->setChecked(false);
    gbooShow_xy_when_Y_is_above_point_zero_one = false;
    SaveSetting("Settings", "gbooShow_xy_when_Y_is_above_point_zero_one", BoolText(false));
    UpdateSpecialFeatureAnnouncement(true);
}

// featureChanged is true for a user change and false when the window loads; SetXYZ_AveragingType
// then runs either for any user change or when the combined state differs from the saved one.
void frmSetupQColorimeter::UpdateSpecialFeatureAnnouncement(bool featureChanged)
{
    const bool any = gbooSpecialColorFeatureShow_xy_when_Y_is_point_one || gbooShow_xy_when_Y_is_above_point_zero_one;
    // Any change of a feature gives the threshold its combination calls for at once, not
    // only a change of the combined state.
    if (featureChanged || any != gbooOneOrMoreColorFeatureIsOn)
        SetXYZ_AveragingType();
    // The combined state is saved only when it changes, so turning on a second feature while one
    // is already on saves nothing here.
    if (any != gbooOneOrMoreColorFeatureIsOn) {
        gbooOneOrMoreColorFeatureIsOn = any;
        SaveSetting("Settings", "gbooOneOrMoreColorFeatureIsOn", BoolText(any));
    }
    for (QLabel* l : {LabelColorSpecialFeatureAnnouncement1, LabelColorSpecialFeatureAnnouncement2})
        l->setText(any ? kSomeFeatures : kNoFeatures);
}

// The announcement is settled before the boxes are set, so the toggled handlers find each box
// equal to its global and return without saving.
void frmSetupQColorimeter::LoadSpecialFeatureChecks()
{
    UpdateSpecialFeatureAnnouncement(false);
    btnShow_xy_when_Y_is_point_one->setChecked(gbooSpecialColorFeatureShow_xy_when_Y_is_point_one);
    btnShow_xy_when_Y_is_above_point_zero_one->setChecked(gbooShow_xy_when_Y_is_above_point_zero_one);
}

// ---- aiming lights ----

void frmSetupQColorimeter::BtnAimingLightsOn_Click()
{
    QString refusal;
    // A model tag in the startup string refuses the command before the firmware check is made;
    // either refusal is shown and the Off option is selected again.
    if (HasAny(gstrStartupString, {"M-1 ", "Q-1 "}))
        refusal = "This model colorimeter has no aiming lights";
    else if (FirmwareKeepsAimingLights())
        refusal = "This model colorimeter does not toggle its aiming light.";
    if (refusal.isEmpty()) {
        SendAimingLightsCommand("L1");
        return;
    }
    ShowText(refusal, vbOKOnly);
    SelectOption(BtnAimingLightsOff, [this] { BtnAimingLightsOff_Click(); });
}

void frmSetupQColorimeter::BtnAimingLightsOff_Click() { SendAimingLightsCommand("L0"); }

void frmSetupQColorimeter::SendAimingLightsCommand(const QByteArray& cmd)
{
    // With no valid USB serial number and no open port nothing is sent, and the selected option
    // stays as clicked.
    if (!MainForm().Is_USB_gSN_Valid_or_Comm_Port_Open())
        return;
    // The send purges what the head was answering: nothing may go on waiting for it, or
    // the link would stay blocked. Measuring stays switched on and goes on when this
    // window closes.
    StopBadReplyPauseTimers();
    gbooWaitingForClmtrReply = false;
    // The command is sent with a carriage return appended, for example "L1\r".
    PurgeAndSendRawMsgToColorimeter(cmd + '\r');
}
