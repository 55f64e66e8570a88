// The contrast ratio test window: loading and unloading, the phases of eleven readings,
// the ratio and its verdict, the limit entry, the target and the video-control menu.
#include "logging/frmContrastRatio.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modHeadReadings.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "link/modSliderCalc.h"
#include "logging/MeasurementReply.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "platform/SettingsStore.h"

#include <QLocale>
#include <QPainter>
#include <stdexcept>

namespace {
// The one open window: set by Form_Load and cleared by the destructor. The static entry points
// reach the window through it.
frmContrastRatio* g_instance = nullptr;
const QString kSection = QStringLiteral("Settings");
const QString kLimitKey = QStringLiteral("ContrastRatioOK_limit");
// A full test reads white, then black.
constexpr long kWhiteOnly = 0, kBlackOnly = 1, kFullTest = 2;
// This many bad replies in a row hand over to ReportRepeatedBadReadings.
constexpr int kMostBadReplies = 3;
const QString kInvalidLimit = QStringLiteral("Invalid Contrast Ratio Test Value");

// Fifteen significant digits keep the stored limit close to the value in use.
QString Num(double v) { return QString::number(v, 'g', 15); }
QString LocaleFixed(double v, int decimals) { return QLocale().toString(v, 'f', decimals); }

void ShowVerdict(QLineEdit* box, const QString& text, const QColor& colour, int points)
{
    box->setText(text);
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
    QFont font = box->font();
    font.setPointSize(points);
    box->setFont(font);
}
} // namespace

frmContrastRatio* frmContrastRatio::Instance() { return g_instance; }

void frmContrastRatio::ShowModal() { ShowNewModal(g_instance); }

frmContrastRatio::frmContrastRatio(QWidget* parent) : UnloadOnCloseDialog(parent)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    using F = frmContrastRatio;
    // Each button handler is wrapped by Trapped under its handler name.
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    onClick(btnRunContrastRatioTest, "btnRunContrastRatioTest_Click", &F::btnRunContrastRatioTest_Click);
    onClick(btnReRunWhite, "btnReRunWhite_Click", &F::btnReRunWhite_Click);
    onClick(btnReRunBlack, "btnReRunBlack_Click", &F::btnReRunBlack_Click);
    onClick(btnClear, "btnClear_Click", &F::btnClear_Click);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The typed limit is taken before the setup frame closes.
    connect(btnContrastRatioSetupClose, &QPushButton::clicked, this, [this] {
        txtContrastRatioOK_LostFocus();
        frameContrastRatioSetup->hide();
    });
    // The limit is judged when the box is left: clamping each keystroke would eat a typed point or digit.
    connect(txtContrastRatioOK, &QLineEdit::editingFinished, this, [this] { txtContrastRatioOK_LostFocus(); });
    connect(mnuSetupContrastRatioTest, &QAction::triggered, this,
            Trapped("mnuSetupContrastRatioTest_Click", [this] { mnuSetupContrastRatioTest_Click(); }));
    connect(mnuVidGenSetup, &QAction::triggered, this,
            Trapped("mnuVidGenSetup_Click", [this] { mnuVidGenSetup_Click(); }));
    connect(mnuPrint, &QAction::triggered, this, Trapped("mnuPrint_Click", [this] { mnuPrint_Click(); }));
}

frmContrastRatio::~frmContrastRatio()
{
    // Unloads a window destroyed while still loaded, so the limit is still saved.
    if (m_loaded)
        Form_Unload();
    // Clears the pointer only when it still refers to this window.
    if (g_instance == this)
        g_instance = nullptr;
}

void frmContrastRatio::Form_Load()
{
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    gbooFrmContrastRatioIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Contrast Ratio"));
    // Before any status line exists the menu keeps its own caption, so it can still be found.
    if (!gstrVideoControlStatus.isEmpty())
        mnuVidGenSetup->setText(gstrVideoControlStatus);
    // Defaults to 200 and is clamped to 1..1000000.
    douContrastRatioOK_limit = std::clamp(GetSettingDouble(kSection, kLimitKey, 200), 1.0, 1000000.0);
    txtContrastRatioOKreadOnly->setText(EditableText(douContrastRatioOK_limit));
    FormLoadCommonHook();
    TellOpenFormsIfInternalVideo();
}

void frmContrastRatio::Form_Unload()
{
    m_loaded = false;
    // A limit typed into the open setup frame is applied before it is saved.
    if (!frameContrastRatioSetup->isHidden())
        txtContrastRatioOK_LostFocus();
    SaveSetting(kSection, kLimitKey, Num(douContrastRatioOK_limit));
    // TakeReading ignores replies once the phase stops running, so a late reply counts for
    // nothing.
    booPhaseRunning = false;
    gbooFrmContrastRatioIsOpen = false;
}

// ---- phases ----

bool frmContrastRatio::IsHeadAndVideoHookupReady()
{
    // Without a matrix the program restarts and the run does not start.
    if (!gbooMatrixLoaded) {
        ShowText("Need new Colorimeter Hookup.", vbOKOnly);
        MainForm().RestartProgram();
        return false;
    }
    if (!IsHeadReadyForARunOrSay())
        return false;
    if (!IsPatGenReadyForARunOrSay("First, select internal video, or set connection to external pattern generator"))
        return false;
    return true;
}

void frmContrastRatio::ClearContrastRatioReadings(long mode)
{
    lngContrastTestMode = mode;
    // White-only clears just the white result and black-only just the black; the ratio, the
    // verdict and the reading count are always cleared.
    if (mode == kWhiteOnly || mode == kFullTest) {
        txtWhiteReading->clear();
        booWhiteIntensityDone = false;
    }
    if (mode == kBlackOnly || mode == kFullTest) {
        txtBlackReading->clear();
        booBlackIntensityDone = false;
    }
    txtContrastRatio->clear();
    txtCR_OK->clear();
    intIntensityReadingCount = 0;
}

void frmContrastRatio::SetContrastRatioTargetLevel(long level)
{
    lngStepMark = HeadStepMark();   // requests asked so far read the level before this one
    PictureImage& pic = picContrastRatioTarget->Pic();
    const int v = int(level);
    const QColor grey(v, v, v);
    // Fills the target with grey at the level: 255 is white, 0 is black.
    pic.Paint([&](QPainter& p) { p.fillRect(QRectF(0, 0, pic.ScaleWidth(), pic.ScaleHeight()), grey); });
    picContrastRatioTarget->update();
    // For an external generator the level is scaled by giMaxVideoLevel/256; level 0 sends 0.
    if (geVideoSource != 0)
        SetExternalPatGenBrightness(int(giMaxVideoLevel * level / 256));
}

void frmContrastRatio::SetPhaseRunning(bool running)
{
    booPhaseRunning = running;
    // A second start would mix its readings into the chain under way.
    for (QPushButton* b : {btnRunContrastRatioTest, btnReRunWhite, btnReRunBlack})
        b->setEnabled(!running);
}

// Called when the link ends a run. It returns whether a running phase was stopped and shows why in
// red.
bool frmContrastRatio::RunEndedByTheLink(const QString& why)
{
    frmContrastRatio* w = Instance();
    if (!w || !w->booPhaseRunning)
        return false;
    w->SetPhaseRunning(false);
    ShowVerdict(w->txtCR_OK, "Stopped: " + why, QColor(255, 0, 0), 9);
    return true;
}

void frmContrastRatio::StartPhase(long mode, long level)
{
    // The buttons are enabled again when the hookup is not ready.
    if (!IsHeadAndVideoHookupReady()) {
        SetPhaseRunning(false);
        return;
    }
    // Clearing, marking the phase running and setting the level must all come before the first
    // request, so its reply is judged against the new step mark.
    ClearContrastRatioReadings(mode);
    intBadReplyCount = 0;
    SetPhaseRunning(true);
    SetContrastRatioTargetLevel(level);
    if (!booPhaseRunning)
        return;   // cleared or closed while the generator's message was up
    SendReadingCmd();
}

void frmContrastRatio::SendReadingCmd()
{
    SendCmdToColorimeterAndSetResponseCascade("N5", 15, 3);
    if (IsPatGenColourUnacknowledged())
        lngStepMark = HeadStepMark();   // asked before the generator took the level
}

// A full test starts at white; its black phase follows from TakeReading.
void frmContrastRatio::btnRunContrastRatioTest_Click() { StartPhase(kFullTest, 255); }
void frmContrastRatio::btnReRunWhite_Click() { StartPhase(kWhiteOnly, 255); }
void frmContrastRatio::btnReRunBlack_Click() { StartPhase(kBlackOnly, 0); }
void frmContrastRatio::BeginBlackIntensityReadings() { StartPhase(kBlackOnly, 0); }

void frmContrastRatio::btnClear_Click()
{
    if (booPhaseRunning)
        MainForm().TurnOffMeasurementProcess();   // the outstanding reading is not awaited
    SetPhaseRunning(false);
    ClearContrastRatioReadings(kFullTest);
}

void frmContrastRatio::ContrastRatioDataProcess()
{
    // Replies that arrive with no window open are dropped.
    if (g_instance)
        g_instance->TakeReading();
}

void frmContrastRatio::TakeReading()
{
    // Replies are ignored when no phase runs or the phase already has all its readings.
    if (!booPhaseRunning || intIntensityReadingCount >= kReadingsPerPhase)
        return;
    if (!IsMeasurementReplyWhole()) {
        // A garbled reply is no reading: answered as the live reading does.
        if (++intBadReplyCount >= kMostBadReplies) {
            ReportRepeatedBadReadings();   // ends the phase through the runs on the head
            return;
        }
        // Sends "C\r" after a purge, then asks again.
        PurgeAndSendRawMsgToColorimeter("C\r");
        SendReadingCmd();
        return;
    }
    // A whole reply resets the count, so only consecutive bad replies end the phase.
    intBadReplyCount = 0;
    if (!IsReplyToRequestAfter(lngStepMark)) {
        SendReadingCmd();   // asked before the level was on view: no reading of it
        return;
    }
    // gdou_cor_Y, stored below, is taken after this parse and the matrix multiply.
    ParseN5ReplyToXYZ_xyY(gstrAccumCommMsg[0]);
    MainForm().MatrixMultiplyAndPrintxyYToScreen();
    // A reading the head flagged is not averaged (the link gives up on a few in a row).
    if (IsPatGenColourUnacknowledged() || IsFlaggedErrorByte(gintErrByte)) {
        SendReadingCmd();   // the generator has not taken the level yet: not a reading of it
        return;
    }
    douIntensityReadings[intIntensityReadingCount] = gdou_cor_Y;
    ++intIntensityReadingCount;
    if (intIntensityReadingCount < kReadingsPerPhase) {
        SendReadingCmd();
        return;
    }
    // With every reading in, the phase ends and its trimmed mean is its result.
    const double mean = TrimmedMean(douIntensityReadings);
    SetPhaseRunning(false);
    // The black mean shows with 3 decimals; the ratio appears only when a white result exists too.
    if (lngContrastTestMode == kBlackOnly) {
        booBlackIntensityDone = true;
        douBlackIntensity = mean;
        txtBlackReading->setText(LocaleFixed(mean, 3));
        if (booWhiteIntensityDone)
            ShowContrastRatioResult();
        return;
    }
    booWhiteIntensityDone = true;
    douWhiteIntensity = mean;
    txtWhiteReading->setText(LocaleFixed(mean, 2));
    // A white-only rerun shows the ratio against a black result kept from earlier.
    if (lngContrastTestMode == kFullTest)
        BeginBlackIntensityReadings();
    else if (booBlackIntensityDone)
        ShowContrastRatioResult();
}

// The first 4 readings are skipped for settling, and the largest and smallest of the rest are
// dropped. The fixed divisor 5 holds for eleven readings: 11-4-2. Readings 10, 11, 12, 13, 14, 15,
// 30 give (105-30-10)/5 = 13.
double frmContrastRatio::TrimmedMean(const std::array<double, kReadingsPerPhase>& r)
{
    constexpr int kSettling = 4;
    double sum = 0, largest = r[kSettling], smallest = r[kSettling];
    for (int i = kSettling; i < kReadingsPerPhase; ++i) {
        sum += r[i];
        if (r[i] > largest)
            largest = r[i];
        if (r[i] < smallest)
            smallest = r[i];
    }
    return (sum - largest - smallest) / 5;
}

void frmContrastRatio::ShowContrastRatioResult()
{
    // Black below 0.00001 is taken as a ratio of 1000000, avoiding a division by zero. White 120
    // over black 0.4 gives 300.0.
    const double ratio = douBlackIntensity < 0.00001 ? 1000000 : douWhiteIntensity / douBlackIntensity;
    txtContrastRatio->setText(ratio > 10000 ? QStringLiteral("10000+") : LocaleFixed(ratio, 1));
    // A white below 0.1 gives "--". OK needs white above 0.1 and the ratio strictly above the
    // limit, so a ratio equal to the limit is NoPass.
    if (douWhiteIntensity < 0.1) {
        txtContrastRatio->setText("--");
        ShowVerdict(txtCR_OK, "--", Qt::black, 26);
    } else if (douWhiteIntensity > 0.1 && douContrastRatioOK_limit < ratio) {
        ShowVerdict(txtCR_OK, "OK", QColor(160, 230, 100), 30);
    } else {
        ShowVerdict(txtCR_OK, "NoPass", QColor(255, 0, 0), 24);
    }
}

// ---- limit, target, menus ----

void frmContrastRatio::mnuSetupContrastRatioTest_Click()
{
    // Centres the frame in the window.
    frameContrastRatioSetup->move((width() - frameContrastRatioSetup->width()) / 2,
                                  (height() - frameContrastRatioSetup->height()) / 2);
    txtContrastRatioOK->setText(EditableText(douContrastRatioOK_limit));
    frameContrastRatioSetup->show();
    frameContrastRatioSetup->raise();
}

void frmContrastRatio::txtContrastRatioOK_LostFocus()
{
    try {
        double value = douContrastRatioOK_limit;
        // When the typed text is not accepted, the limit stays unchanged.
        if (!ReadTypedBox(txtContrastRatioOK, "the contrast ratio limit", value, kInvalidLimit))
            return;
        // 0 becomes 1 and 5000000 becomes 1000000. The clamped value is written back to both
        // boxes.
        value = std::clamp(value, 1.0, 1000000.0);
        txtContrastRatioOK->setText(EditableText(value));
        douContrastRatioOK_limit = value;
        txtContrastRatioOKreadOnly->setText(EditableText(value));
    } catch (...) {
        // A throw shows the message and leaves the limit unchanged.
        ShowText(kInvalidLimit, vbOKOnly);
    }
}

void frmContrastRatio::SetVidGenSetupCaption(const QString& status)
{
    // With no window open, nothing changes.
    if (g_instance)
        g_instance->mnuVidGenSetup->setText(status);
}

void frmContrastRatio::MakeVideoTargetVisibleOrNot(bool visible)
{
    frmContrastRatio* w = g_instance;
    if (!w)
        return;
    const QRect pic = w->picContrastRatioTarget->geometry();
    QFrame* frame = w->frameExternalVidSelected;
    // The grey target shows for internal video. Otherwise a frame centred over it names the
    // external generator.
    w->picContrastRatioTarget->setVisible(visible);
    frame->move(pic.left() + (pic.width() - frame->width()) / 2, pic.top() + (pic.height() - frame->height()) / 2);
    frame->setVisible(!visible);
    w->labelExternalVidSelected->setText("Video Commands for the Test are being sent to the "
                                         + GetPatGenName(geVideoSource) + " Pattern Generator.");
}

void frmContrastRatio::mnuVidGenSetup_Click()
{
    // The port reads 0 when the generator's port is not open.
    mnuVidGenSetup->setText("Video Control:   " + GetPatGenName(geVideoSource) + ", on  Comm Port #"
                            + (gbooVPGCommPortOpen ? QString::number(giVPGCommPortNo) : QStringLiteral("0")));
    ShowVidPatGenCommSetupForm();
}

void frmContrastRatio::mnuPrint_Click()
{
    // A non-empty note from printing is shown to the user.
    const QString note = PrintWidgetPicture(*this, "The window");
    if (!note.isEmpty())
        ShowText(note, vbOKOnly);
}
