#pragma once
// Windows that live only while shown modally, as the original's forms shown with
// vbModal: made, loaded, centred on the screen and shown; gone when closed. Where any
// window opens on the screen is the placement rule's (WindowPlacement.h).
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QDialog>
#include <QWidget>

// Title bar with a close box, without minimise and maximise buttons.
inline constexpr Qt::WindowFlags kWindowWithoutMinMax =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Runs a window's modal loop and returns when the window has closed. Headless runs may
// stand in for the loop (a fuzz target closes each window at once, unshown).
using ModalLoop = void (*)(QDialog&);
// nullptr: the window's own exec().
void SetModalLoop(ModalLoop loop);
void RunModal(QDialog& w);

// Shows a new W modally, `instance` pointing at it while it is shown; its Form_Load runs
// first. Returns when it has closed.
template <class W>
void ShowNewModal(W*& instance)
{
    W w;
    instance = &w;
    w.Form_Load();
    CentreOnScreen(w);
    RunModal(w);
    instance = nullptr;
}

// Shows W modeless, `instance` pointing at it while it is open: made and loaded (its
// Form_Load runs) on first use; when it is open already it is only brought to the front.
// Closing it ends it, so the next showing loads it again.
template <class W>
W& ShowModeless(W*& instance)
{
    if (!instance) {
        instance = new W;
        instance->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(instance, &QObject::destroyed, [&instance] { instance = nullptr; });
        instance->Form_Load();
        CentreOnScreen(*instance);
    }
    instance->show();
    instance->raise();
    instance->activateWindow();
    return *instance;
}

// A window whose unload runs once when it closes, whichever way it is closed: its close
// box, Escape, or close() from code (the main window's exit closes what it finds open).
class UnloadOnCloseDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // Runs once for each load, as the window closes.
    virtual void UnloadOnClose() = 0;
    void MarkLoaded() { m_loaded = true; }
    void closeEvent(QCloseEvent* e) override
    {
        if (m_loaded) {
            m_loaded = false;
            UnloadOnClose();
        }
        QDialog::closeEvent(e);
    }
    // Escape closes the window as its close box does.
    void reject() override
    {
        if (m_loaded)
            close();
        else
            QDialog::reject();
    }

private:
    bool m_loaded = false;
};
