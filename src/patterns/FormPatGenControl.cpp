#include "patterns/FormPatGenControl.h"

#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/FormPatGenLocator.h"
#include "patterns/FormPatGenPicture.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"
#include "platform/DesktopMark.h"
#include "platform/ModalWindow.h"
#include "platform/Shape.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include <QTimer>
#include <cmath>

namespace {
FormPatGenControl* g_instance = nullptr;

constexpr long kButtonFace = 0x8000000F;
constexpr long kGrayText = 0x80000011;
constexpr long kGunColours[3] = {0xFF, 0xFF00, 0xFF0000};   // red, green, blue as Windows colours
const char* const kGunNames[3] = {"Red", "Green", "Blue"};

// A label's back colour as a Windows colour value, kept on the label for whoever reads it.
void SetBackColour(QWidget* control, long colour)
{
    control->setProperty("BackColor", qlonglong(colour));
    QColor c;
    if (colour == kButtonFace)
        c = QApplication::palette().color(QPalette::Button);
    else if (colour == kGrayText)
        c = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    else
        c = Shape::ToQColor(colour);
    QPalette p = control->palette();
    p.setColor(QPalette::Window, c);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

// The number a typed text starts with: "50 %" is 50, an empty box 0; a text starting with
// anything else, or a grouped number, is refused by the box's name.
std::optional<double> LeadingValue(const QString& text, const QString& boxName)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (!(t.at(0).isDigit() || t.at(0) == '-' || t.at(0) == '+' || t.at(0) == '.')) {
        ShowText(RefusedNumberMessage(boxName, text), vbOKOnly);
        return std::nullopt;
    }
    return TypedNumberOrSay(t, boxName);
}
} // namespace

FormPatGenControl::FormPatGenControl(QWidget* parent) : PatGenWindow(parent)
{
    setupUi(this);
    setFixedSize(size());
    TimerPauseThenRedraw = Named(new QTimer(this), "TimerPauseThenRedraw");
    TimerPauseThenRedraw->setInterval(50);
    connect(TimerPauseThenRedraw, &QTimer::timeout, this, &FormPatGenControl::TimerPauseThenRedraw_Timer);
    TimerPatternGenFlop = Named(new QTimer(this), "TimerPatternGenFlop");
    TimerPatternGenFlop->setInterval(750);
    connect(TimerPatternGenFlop, &QTimer::timeout, this, &FormPatGenControl::TimerPatternGenFlop_Timer);

    for (int i = 0; i < 22; ++i) {
        btnPicture[size_t(i)] = findChild<QLabel*>(QStringLiteral("btnPicture_%1").arg(i));
        OnClick(btnPicture[size_t(i)], [this, i] { btnPicture_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        btnGun[size_t(i)] = findChild<QLabel*>(QStringLiteral("btnGun_%1").arg(i));
        OnClick(btnGun[size_t(i)], [this, i] { btnGun_Click(i); });
    }
    connect(btnVidLevels255, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            btnVidLevels255_Click();
    });
    connect(btnVidLevels235, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            btnVidLevels235_Click();
    });
    connect(btnCloseSetup, &QPushButton::clicked, this, &FormPatGenControl::btnCloseSetup_Click);
    connect(mnuSetup, &QAction::triggered, this, &FormPatGenControl::mnuSetup_Click);
    connect(btnShowLocator, &QPushButton::clicked, this, &FormPatGenControl::btnShowLocator_Click);
    OnClick(PictureMini, [this] { PictureMini_Click(); });
    connect(TextSmBoxSize, &QLineEdit::textChanged, this, &FormPatGenControl::TextSmBoxSize_Change);
    auto showSlider = [this](int value) { TextSliderValue->setText(QString::number(value)); };
    connect(Slider1, &QSlider::valueChanged, this, showSlider);
    connect(Slider1, &QSlider::sliderMoved, this, showSlider);
}

FormPatGenControl::~FormPatGenControl()
{
    if (g_instance == this)
        g_instance = nullptr;
}

FormPatGenControl* FormPatGenControl::Instance() { return g_instance; }

void FormPatGenControl::Show()
{
    if (!g_instance) {
        g_instance = new FormPatGenControl;
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        CentreOnScreen(*g_instance);
        g_instance->Form_Load();
    }
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
    // The screen choice the load made is still to be answered: it shows now, in front.
    if (FormPatGenLocator* locator = FormPatGenLocator::Instance(); locator && locator->isModal())
        FormPatGenLocator::Show(g_instance);
}

void FormPatGenControl::CheckIf_xyY_needsToBePrintedOntoPatGenPicture()
{
    FormPatGenPicture* picture = FormPatGenPicture::Instance();
    if (!gbooFormPatGenPictureIsOpen || !g_instance || !picture || g_instance->lngCurrentPatternNumber != 21)
        return;
    afrmMain& m = MainForm();
    picture->Text_xyY->setText(m.txbVal1->text() + "  " + m.txbVal2->text() + "  " + m.txbVal3->text());
}

void FormPatGenControl::SetSlider1Value(long value)
{
    if (g_instance)
        g_instance->Slider1->setValue(int(value));
}

void FormPatGenControl::EnableTimerPatternGenFlop()
{
    if (g_instance)
        g_instance->TimerPatternGenFlop->start();
}

void FormPatGenControl::Form_Load()
{
    MarkLoaded();
    gbooFormPatGenControlIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    gbooFormPatGenPictureIsOpen = false;
    gbooFormPatGenPictureInitialized = false;
    gbooZonePlateDataCreated = false;
    varFlop = false;
    FormPatGenLocator::Show(this);
    PictureMini->SetBackColor(qRgb(0, 0, 0));
    PictureMini->Pen().fore = qRgb(255, 0, 0);
    for (int i = 0; i < 3; ++i) {
        SetBackColour(btnGun[size_t(i)], kGunColours[i]);
        btnGun[size_t(i)]->setText(QString(kGunNames[i]) + " On");
    }
    for (int i = 1; i < 22; ++i)
        SetBackColour(btnPicture[size_t(i)], kButtonFace);
    const double dpr = devicePixelRatioF();
    glngPatGenPicWidth[1] = std::lround(PictureMini->width() * dpr);
    glngPatGenPicHeight[1] = std::lround(PictureMini->height() * dpr);
    PictureMini->SetPictureSize(QSize(int(glngPatGenPicWidth[1]), int(glngPatGenPicHeight[1])));
    // A stored value that is no number or no Boolean word reads as its default.
    gdouSmBoxSize = GetSettingDouble("Settings", "gdouSmBoxSize", 0.5);
    TextSmBoxSize->setText(GeneralText(gdouSmBoxSize * 100, 6) + " %");
    gbooPatGenVidLevels255_NotBroadcast = GetSettingBool("Settings", "gbooPatGenVidLevels255_NotBroadcast", true);
    if (gbooPatGenVidLevels255_NotBroadcast)
        btnVidLevels255->setChecked(true);
    else
        btnVidLevels235->setChecked(true);
    SetVideoLevelsAndCaption();
    MakeSineTab256_ForZonePlatePictureOnceAtFormLoad();
}

void FormPatGenControl::Form_Unload()
{
    TimerPauseThenRedraw->stop();
    TimerPatternGenFlop->stop();
    if (gbooFormPatGenPictureIsOpen)
        FormPatGenPicture::Unload();
    if (gbooFormPatGenLocatorIsOpen)
        FormPatGenLocator::Unload();
    gbooFormPatGenControlIsOpen = false;
}

void FormPatGenControl::RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens() { TimerPauseThenRedraw->start(); }

void FormPatGenControl::TimerPauseThenRedraw_Timer()
{
    TimerPauseThenRedraw->stop();
    try {
        MaybeCreateBigPictureThenDrawBoth(lngCurrentPatternNumber);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens"), vbOKOnly);
    }
}

void FormPatGenControl::MaybeCreateBigPictureThenDrawBoth(long pattern)
{
    lngCurrentPatternNumber = pattern;
    if (!gbooFormPatGenPictureIsOpen) {
        gbooFormPatGenPictureInitialized = false;
        FormPatGenPicture::Show();
    }
    DrawThePicture(pattern, *PictureMini, 1);
    FormPatGenPicture* picture = FormPatGenPicture::Instance();
    if (gbooFormPatGenPictureIsOpen && gbooFormPatGenPictureInitialized && picture)
        DrawThePicture(pattern, *picture->TestPatPicture, 0);
}

void FormPatGenControl::btnPicture_Click(int index)
{
    try {
        TimerPatternGenFlop->stop();
        if (index > 21 || index < 0)
            return;
        for (int i = 1; i < 22; ++i)
            SetBackColour(btnPicture[size_t(i)], kButtonFace);
        SetBackColour(btnPicture[size_t(index)], kGrayText);
        ClearBothPicturesToBlackLevel();
        // A new choice of the blinking pattern starts with the rings, whatever phase the last left.
        if (index == 20)
            varFlop = false;
        if ((index >= 11 && index <= 14) || index == 21)
            Slider1->setValue(int(glngPatGenRedLevel));
        MaybeCreateBigPictureThenDrawBoth(index);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine BtnPicture_Click"), vbOKOnly);
    }
}

void FormPatGenControl::btnGun_Click(int index)
{
    try {
        if (index < 0 || index > 2)
            return;
        const long on = gbooPatGenVidLevels255_NotBroadcast ? 255 : 235;
        const long off = gbooPatGenVidLevels255_NotBroadcast ? 0 : 16;
        long* levels[3] = {&glngPatGenRedLevel, &glngPatGenGreenLevel, &glngPatGenBlueLevel};
        QLabel* gun = btnGun[size_t(index)];
        if (!gun->text().contains("On", Qt::CaseSensitive)) {
            SetBackColour(gun, kGunColours[index]);
            gun->setText(QString(kGunNames[index]) + " On");
            *levels[index] = on;
        } else {
            SetBackColour(gun, kButtonFace);
            gun->setText(QString(kGunNames[index]) + " Off");
            *levels[index] = off;
        }
        ShowLocatorIfNotOpen();
        if (gbooFormPatGenPictureInitialized)
            RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutint btnGun_Click"), vbOKOnly);
    }
}

void FormPatGenControl::btnVidLevels255_Click()
{
    gbooPatGenVidLevels255_NotBroadcast = true;
    SetVideoLevelsAndCaption();
    RedrawOnTheNewBlack();
}

void FormPatGenControl::btnVidLevels235_Click()
{
    gbooPatGenVidLevels255_NotBroadcast = false;
    SetVideoLevelsAndCaption();
    RedrawOnTheNewBlack();
}

void FormPatGenControl::RedrawOnTheNewBlack()
{
    if (!gbooFormPatGenPictureInitialized)
        return;
    // The old black must not stay under the pattern drawn in the new mode.
    ClearBothPicturesToBlackLevel();
    RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens();
}

void FormPatGenControl::btnCloseSetup_Click()
{
    FramePatGenSetup->hide();
    setFixedHeight(FramePatGenSetup->y());
    SaveSetting("Settings", "gbooPatGenVidLevels255_NotBroadcast", BoolText(gbooPatGenVidLevels255_NotBroadcast));
}

void FormPatGenControl::mnuSetup_Click()
{
    setFixedHeight(FramePatGenSetup->geometry().bottom() + 8);
    FramePatGenSetup->show();
}

void FormPatGenControl::btnShowLocator_Click() { FormPatGenLocator::Show(this); }

void FormPatGenControl::PictureMini_Click() { ShowLocatorIfNotOpen(); }

void FormPatGenControl::ShowLocatorIfNotOpen()
{
    if (!gbooFormPatGenLocatorIsOpen)
        FormPatGenLocator::Show(this);
}

void FormPatGenControl::TextSmBoxSize_Change()
{
    const std::optional<double> typed = LeadingValue(TextSmBoxSize->text(), "the small box size");
    if (!typed) {
        TextSmBoxSize->setText(GeneralText(gdouSmBoxSize * 100, 6) + " %");   // its last good value
        return;
    }
    const double v = *typed;
    if (v >= 0 && v <= 100) {
        const QString number = EditableText(v);
        gdouSmBoxSize = v / 100;
        SaveSetting("Settings", "gdouSmBoxSize", DoubleText(gdouSmBoxSize));
        if (TextSmBoxSize->text() != number + " %") {
            TextSmBoxSize->setText(number + " %");
            // Typing goes on after the number, not after the sign.
            TextSmBoxSize->setCursorPosition(int(number.size()));
        }
    } else {
        SaveSetting("Settings", "gdouSmBoxSize", "0.5");
        TextSmBoxSize->setText("50%");
    }
}

void FormPatGenControl::SetVideoLevelsAndCaption()
{
    const bool pc = gbooPatGenVidLevels255_NotBroadcast;
    const long on = pc ? 255 : 235, black = pc ? 0 : 16;
    glngPatGenRedLevel = glngPatGenGreenLevel = glngPatGenBlueLevel = on;
    glngPatGenRedBlack = glngPatGenGreenBlack = glngPatGenBlueBlack = black;
    setWindowTitle(pc ? "Pattern Control of a Display thru the PC (Second) Video Port.  PC Video Levels 0-255."
                      : "Pattern Control of a Display thru the PC (Second) Video Port.  US Broadcast Video Levels 16-235.");
    Slider1->setMinimum(int(glngPatGenRedBlack));
    Slider1->setMaximum(int(glngPatGenRedLevel));
    TextMinSliderVal->setText(QString::number(black));
    TextMaxSliderVal->setText(QString::number(on));
}

void FormPatGenControl::ClearBothPicturesToBlackLevel()
{
    PatGenDrawInput in;
    in.lv = CurrentPatGenLevels();
    const QRgb black = BlackColour(in.lv);
    PictureMini->Image().fill(black);
    PictureMini->update();
    FormPatGenPicture* picture = FormPatGenPicture::Instance();
    if (gbooFormPatGenPictureInitialized && picture) {
        picture->TestPatPicture->Image().fill(black);
        picture->TestPatPicture->update();
    }
}

void FormPatGenControl::TimerPatternGenFlop_Timer()
{
    try {
        TimerPatternGenFlop->stop();
        varFlop = !varFlop;
        if (gbooFormPatGenPictureIsOpen && gbooFormPatGenPictureInitialized)
            GoAheadWithTheFlopBoxes();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine TimerPatternGenFlop_Timer"), vbOKOnly);
    }
}

// One phase of pattern 20 on the big picture; drawing it starts the timer again.
void FormPatGenControl::GoAheadWithTheFlopBoxes()
{
    try {
        if (FormPatGenPicture* picture = FormPatGenPicture::Instance())
            DrawThePicture(20, *picture->TestPatPicture, 0);
        TimerPatternGenFlop->start();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine GoAheadWithTheFlopBoxes"), vbOKOnly);
    }
}

// Unloaded: the next showing loads a new window, whenever this one is deleted.
void FormPatGenControl::UnloadOnClose()
{
    Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}
