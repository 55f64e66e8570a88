#include "patterns/FormPatGenLocator.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/FormPatGenPicture.h"
#include "platform/CaughtReason.h"
#include "platform/Controls.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
FormPatGenLocator* g_instance = nullptr;
}

// A window of its owner's, as the window manager sees it too: a click on the control window
// (a pattern chosen) leaves the screen choice in front of it, not hidden behind it.
FormPatGenLocator::FormPatGenLocator(QWidget* parent) : PatGenWindow(parent, Qt::Dialog)
{
    setupUi(this);
    TimerWaitThenInitializeMainPicture = Named(new QTimer(this), "TimerWaitThenInitializeMainPicture");
    TimerWaitThenInitializeMainPicture->setInterval(50);
    connect(TimerWaitThenInitializeMainPicture, &QTimer::timeout, this,
            &FormPatGenLocator::TimerWaitThenInitializeMainPicture_Timer);
    setFixedSize(size());
    // A click on either label counts as a click on the window.
    for (QWidget* label : {static_cast<QWidget*>(LabelPatGenPatternLocatorAdvice1), static_cast<QWidget*>(LabelPatGenPatternLocatorAdvice2)})
        OnClick(label, [this] { FormHasBeenClicked(); });
}

FormPatGenLocator::~FormPatGenLocator()
{
    if (g_instance == this)
        g_instance = nullptr;
}

FormPatGenLocator* FormPatGenLocator::Instance() { return g_instance; }

FormPatGenLocator& FormPatGenLocator::Show(QWidget* owner)
{
    if (!g_instance) {
        g_instance = new FormPatGenLocator(owner);
        g_instance->setAttribute(Qt::WA_DeleteOnClose);
        g_instance->Form_Load();
        if (owner) {
            const QRect c = owner->geometry();
            g_instance->move(c.left() + (c.width() - g_instance->width()) / 2, c.top() + (c.height() - g_instance->height()) / 2);
            // Opened with its owner, it would go behind it unseen: it stays in front until
            // answered. With the pattern window open already, there is nothing to answer.
            if (!gbooFormPatGenPictureIsOpen)
                g_instance->setWindowModality(Qt::WindowModal);
        }
    }
    // Mapped before its owner, a window manager stacks the owner over it: while the owner is
    // not shown, the window is loaded only, and the owner's showing shows it.
    if (owner && !owner->isVisible())
        return *g_instance;
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
    return *g_instance;
}

void FormPatGenLocator::Answered()
{
    if (windowModality() == Qt::NonModal)
        return;
    // A shown window keeps the modality it was shown with.
    const bool shown = isVisible();
    hide();
    setWindowModality(Qt::NonModal);
    if (shown)
        show();
}

void FormPatGenLocator::Unload()
{
    if (g_instance)
        g_instance->close();
}

void FormPatGenLocator::Form_Load()
{
    MarkLoaded();
    gbooFormPatGenLocatorIsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    // The line breaks the original wrote as carriage returns.
    LabelPatGenPatternLocatorAdvice1->setText("Move this Window to the Screen where you wish the test patterns to appear.\n\n");
    LabelPatGenPatternLocatorAdvice2->setText("Click 'here' or press 'esc' to activate the pattern.\n\nClick again or press 'esc' to deactivate it.");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 0, 0));
    setPalette(p);
}

void FormPatGenLocator::Form_Unload() { gbooFormPatGenLocatorIsOpen = false; }

void FormPatGenLocator::FormHasBeenClicked()
{
    try {
        FormPatGenPicture::Show();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine FormHasBeenClicked"), vbOKOnly);
    }
}

void FormPatGenLocator::TimerWaitThenInitializeMainPicture_Timer() { TimerWaitThenInitializeMainPicture->stop(); }

// Unloaded: the next showing loads a new window, whenever this one is deleted.
void FormPatGenLocator::UnloadOnClose()
{
    Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void FormPatGenLocator::mouseReleaseEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint()))
        FormHasBeenClicked();
    QWidget::mouseReleaseEvent(e);
}
