#pragma once
// Test programs that need a real X display: their own Xvfb on a free display number and,
// when asked, a window manager on it. Both end with the object, and with the test program
// should it die. Made before the application, which then connects to it.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <sys/types.h>

class XvfbSession {
public:
    // Starts Xvfb with one screen of the size given and points DISPLAY and QT_QPA_PLATFORM
    // at it; ok() is false, with why(), when it was not ready within the time-out.
    explicit XvfbSession(QSize screen);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;
    bool ok() const { return m_server > 0; }
    QString why() const { return m_error; }
    // With the application made: starts openbox and waits until it frames a window; false,
    // with why(), when it does not within the time-out.
    bool StartWindowManager(int timeoutMs = 20000);
    bool windowManagerRunning() const { return m_wm > 0; }

    // Presses and releases a key (an X key name: "Escape", "Return") through the X server,
    // as the keyboard would: it goes to the window the window manager gave the focus, not to
    // a window the test names. False, with why, when xdotool could not send it.
    static bool PressKey(const QString& key, QString* why = nullptr);
    // Moves the pointer to a point of the screen and clicks the left button there, through
    // the X server as the mouse would. False, with why, when xdotool could not.
    static bool ClickAt(QPoint screenPoint, QString* why = nullptr);
    // What the window manager reports: the window it gave the focus (0 for none) and the
    // managed windows from bottom to top.
    static quint64 ActiveWindow();
    static QList<quint64> StackingOrder();
    // The window's frame on the screen as the X server and the window manager have it (the
    // window's place and size with the frame extents the window manager set); empty when
    // they could not be read.
    static QRect FrameOnScreen(quint64 window);
    // The window's inside (without the frame) on the screen, as the X server has it.
    static QRect InsideOnScreen(quint64 window);

private:
    pid_t m_server = -1, m_wm = -1;
    QString m_error;
};
