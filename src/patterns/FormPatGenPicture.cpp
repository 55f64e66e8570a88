#include "patterns/FormPatGenPicture.h"

#include "mainwindow/afrmMain.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/FormPatGenLocator.h"
#include "platform/Controls.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace {
FormPatGenPicture* g_instance = nullptr;
}

FormPatGenPicture::FormPatGenPicture(QWidget* parent) : PatGenWindow(parent)
{
    setupUi(this);
    TimerWaitThenInitializeFormWhenItFirstOpens = Named(new QTimer(this), "TimerWaitThenInitializeFormWhenItFirstOpens");
    TimerWaitThenInitializeFormWhenItFirstOpens->setInterval(50);
    connect(TimerWaitThenInitializeFormWhenItFirstOpens, &QTimer::timeout, this,
            &FormPatGenPicture::TimerWaitThenInitializeFormWhenItFirstOpens_Timer);
    for (int i = 0; i < 4; ++i) {
        TextColor[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("TextColor_%1").arg(i));
        OnClick(TextColor[size_t(i)], [this, i] { TextColor_Click(i); });
    }
    for (int p : {95, 85, 75, 65, 55, 45, 35, 25}) {
        TextSize[p] = findChild<QLineEdit*>(QStringLiteral("TextSize_%1").arg(p));
        OnClick(TextSize[p], [this, p] { TextSize_Click(p); });
    }
    // A click on the panel is no click on the picture.
    Frame_SmBoxDataAndControls->setAttribute(Qt::WA_NoMousePropagation);
}

FormPatGenPicture::~FormPatGenPicture()
{
    if (g_instance == this)
        g_instance = nullptr;
}

FormPatGenPicture* FormPatGenPicture::Instance() { return g_instance; }

void FormPatGenPicture::Show()
{
    if (g_instance) {
        g_instance->raise();
        g_instance->activateWindow();
        return;
    }
    g_instance = new FormPatGenPicture;
    g_instance->setAttribute(Qt::WA_DeleteOnClose);
    g_instance->Form_Load();
}

void FormPatGenPicture::Unload()
{
    if (g_instance)
        g_instance->close();
}

void FormPatGenPicture::Toggle()
{
    if (gbooFormPatGenPictureIsOpen)
        Unload();
    else
        Show();
}

void FormPatGenPicture::ShowFrame_SmBoxDataAndControls(bool visible)
{
    if (g_instance)
        g_instance->Frame_SmBoxDataAndControls->setVisible(visible);
}

void FormPatGenPicture::Form_Load()
{
    MarkLoaded();
    gbooFormPatGenPictureIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    // Where the screen choice stands: the display under its centre, the primary one when
    // it stands on none (a display unplugged).
    FormPatGenLocator* locator = FormPatGenLocator::Instance();
    if (!locator)
        locator = &FormPatGenLocator::Show(FormPatGenControl::Instance());
    QScreen* screen = QGuiApplication::screenAt(locator->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint at = locator->pos();
    if (!screen->geometry().contains(at))
        at = screen->availableGeometry().topLeft();
    locator->Answered();
    move(at);
    winId();
    if (QWindow* window = windowHandle()) {
        window->setScreen(screen);
        window->installEventFilter(this);
    }
    showMaximized();
    TestPatPicture->move(0, 0);
    TestPatPicture->SetBackColor(qRgb(0, 0, 0));
    TestPatPicture->Cls();
    TimerWaitThenInitializeFormWhenItFirstOpens->start();
}

void FormPatGenPicture::TimerWaitThenInitializeFormWhenItFirstOpens_Timer()
{
    TimerWaitThenInitializeFormWhenItFirstOpens->stop();
    // The client area, so that no pattern's edge falls outside what is seen.
    lngFormWidthTwips = long(width()) * 15;
    lngFormHeightTwips = long(height()) * 15;
    TestPatPicture->setGeometry(0, 0, width(), height());
    const double dpr = devicePixelRatioF();
    glngPatGenPicWidth[0] = std::lround(width() * dpr);
    glngPatGenPicHeight[0] = std::lround(height() * dpr);
    TestPatPicture->SetPictureSize(QSize(int(glngPatGenPicWidth[0]), int(glngPatGenPicHeight[0])));
    gbooFormPatGenPictureInitialized = true;
    if (FormPatGenControl* control = FormPatGenControl::Instance()) {
        control->ClearBothPicturesToBlackLevel();
        control->RedrawThePatterns_AfterVideoChange_OrAfterWaitWhenBigWindowOpens();
    }
}

void FormPatGenPicture::TextColor_Click(int index)
{
    const long on = gbooPatGenVidLevels255_NotBroadcast ? 255 : 235;
    const long off = gbooPatGenVidLevels255_NotBroadcast ? 0 : 16;
    glngPatGenRedLevel = glngPatGenGreenLevel = glngPatGenBlueLevel = on;
    if (index == 1)
        glngPatGenGreenLevel = glngPatGenBlueLevel = off;
    else if (index == 2)
        glngPatGenRedLevel = glngPatGenBlueLevel = off;
    else if (index == 3)
        glngPatGenRedLevel = glngPatGenGreenLevel = off;
    RedrawTheBox();
}

void FormPatGenPicture::TextSize_Click(int index)
{
    gdouSmBoxSize = index / 100.0;
    RedrawTheBox();
}

void FormPatGenPicture::RedrawTheBox()
{
    FormPatGenControl* control = FormPatGenControl::Instance();
    if (!control) {
        TestPatPicture->Cls();
        return;
    }
    // Both pictures, so the preview keeps no larger old box, on the black of the mode.
    control->ClearBothPicturesToBlackLevel();
    control->MaybeCreateBigPictureThenDrawBoth(21);
}

void FormPatGenPicture::Form_Unload()
{
    gbooFormPatGenPictureInitialized = false;
    gbooFormPatGenPictureIsOpen = false;
}

// Unloaded: the next showing loads a new window, whenever this one is deleted.
void FormPatGenPicture::UnloadOnClose()
{
    Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void FormPatGenPicture::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        close();
    else
        QWidget::mouseReleaseEvent(e);
}

// Opened while the user works in another window (a click on the control window, another
// program), the window manager may keep it under that window: once it is on the screen it
// is brought to the front, as the pattern is what the head reads.
bool FormPatGenPicture::eventFilter(QObject* watched, QEvent* e)
{
    QWindow* window = windowHandle();
    if (watched == window && e->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        raise();
        activateWindow();
    }
    return PatGenWindow::eventFilter(watched, e);
}

// Maximised by the window manager later than the first measuring (a busy machine), or
// resized by the user: measured and drawn again at the size it now has.
void FormPatGenPicture::resizeEvent(QResizeEvent* e)
{
    PatGenWindow::resizeEvent(e);
    if (gbooFormPatGenPictureInitialized && TestPatPicture->size() != size())
        TimerWaitThenInitializeFormWhenItFirstOpens->start();
}

void PatGenWindow::closeEvent(QCloseEvent* e)
{
    if (m_loaded) {
        m_loaded = false;
        UnloadOnClose();
    }
    QWidget::closeEvent(e);
}

void PatGenWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        FormPatGenPicture::Toggle();
    else
        QWidget::keyPressEvent(e);
}
