#pragma once
// Where windows open: inside the available area of the screen they open on, however they
// are shown (the show helpers, exec(), show()). An application-wide filter, installed as
// the application starts, applies the rule to every window as it is shown and as it
// resizes itself, so no window carries the rule itself. A window larger than the area is
// shrunk; where its content cannot shrink (a fixed layout) the content scrolls.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// The window the user works in, which a new window belongs to: the active modal window,
// else the active window, else the main window (the first shown window) while it shows;
// nullptr when none shows. `except` is never returned.
QWidget* WindowInUse(const QWidget* except = nullptr);
// The screen a window is on: under its frame's centre; for a window not yet placed, the
// screen of the window in use, else the primary screen.
QScreen* ScreenOf(const QWidget& w);
// The available area (the screen less panels) of the screen the window is on.
QRect AvailableAreaOf(const QWidget& w);
// The window system's frame around the window; before the window is on screen, an
// estimate from the style's title bar.
QMargins FrameMarginsOf(const QWidget& w);

// Where a frame of the size goes centred over `over`, moved inside `area` where it would
// reach past an edge (the left and top edges win when it is larger).
QPoint CentredInside(const QRect& over, const QSize& frame, const QRect& area);
// Centres the window on the screen of the window in use (the primary screen without one),
// wherever its load put it.
void CentreOnScreen(QWidget& w);
// Centres the window's frame over another window's frame, inside the screen's area.
void CentreOver(QWidget& w, const QWidget& over);
// The scroll area that holds a window's content since the window was shrunk, or nullptr.
class QScrollArea;
QScrollArea* ContentScrollArea(const QWidget& w);
