#pragma once
// A window whose fixed places may not fit a small screen holds its content in a scroll area
// from construction: the placement rule (WindowPlacement.h) then only sizes the window, and
// what does not fit scrolls. A laid-out window that cannot shrink enough is given the same
// as the rule fits it. ContentScrollArea (WindowPlacement.h) finds the scroll area.
#include <QSize>

class QScrollArea;
class QWidget;

// Moves every child of the window but its menu bar, in their stacking order, into content
// held by a scroll area that fills the window below the menu bar; a layout of the window goes
// with its widgets. The menu bar stays on the window. Children standing below a menu bar
// that was a plain child move up by its height, so each keeps its place in the window. The
// content takes the window's size less the menu bar. Called in the constructor, once the
// form is set up and before anything stacks or places the children.
QScrollArea* HoldContentInScrollArea(QWidget& window);
// The window's content (the scrolled content, else the window itself): the area its
// controls are placed in.
QWidget& ContentOf(QWidget& window);
// Puts a frame of the window's content in the middle of the content.
void CentreInContent(QWidget& window, QWidget& frame);
// The content's size for a window of the size given, and the window's size for its content:
// the menu bar's height apart.
QSize ContentSizeFor(const QWidget& window, const QSize& windowSize);
QSize WindowSizeFor(const QWidget& window, const QSize& contentSize);
