#pragma once
// The frame a window manager puts round a window is told only after the window shows:
// rules that place a window by its frame run again once it is known.
#include <functional>

class QWidget;

// Runs `then` once the window manager has told the frame it put round the shown window;
// never when no frame comes within a few seconds, nor when the frame was known as the
// window showed.
void WhenFramed(QWidget& w, const std::function<void()>& then);
