/*
 * Polls every 50 ms for the window's frame margins and runs the callback once they are non-null
 * while the window is still visible.
 */
#include "platform/WindowFrame.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

void WhenFramed(QWidget& w, const std::function<void()>& then)
{
    const QWindow* handle = w.windowHandle();
    if (handle && !handle->frameMargins().isNull())
        return;   // framed already: what ran at the show knew the frame
    // Parented to the window, so the timer is deleted with it.
    auto* timer = new QTimer(&w);
    timer->setInterval(50);
    auto ticks = std::make_shared<int>(0);
    QPointer<QWidget> window(&w);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, window, then] {
        const QWindow* h = window ? window->windowHandle() : nullptr;
        const bool framed = h && !h->frameMargins().isNull();
        // Without a window manager no frame comes.
        if (!framed && ++*ticks < 60 && window && window->isVisible())
            return;
        // Reached once the frame is known, after 60 ticks (about three seconds in all), or as soon
        // as the window is gone or hidden; the callback runs only in the first case.
        timer->stop();
        timer->deleteLater();
        if (framed && window->isVisible())
            then();
    });
    timer->start();
}
