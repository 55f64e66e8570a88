#pragma once
// Windows that live only while shown modally, as the original's forms shown with
// vbModal: made, loaded, centred on the screen and shown; gone when closed.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Title bar with a close box, without minimise and maximise buttons.
inline constexpr Qt::WindowFlags kWindowWithoutMinMax =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

inline void CentreOnScreen(QWidget& w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

// Shows a new W modally, `instance` pointing at it while it is shown; its Form_Load runs
// first. Returns when it has closed.
template <class W>
void ShowNewModal(W*& instance)
{
    W w;
    instance = &w;
    w.Form_Load();
    CentreOnScreen(w);
    w.exec();
    instance = nullptr;
}
