#pragma once
// Every window the menus open (and the windows those open), each with how a test opens it,
// and what a person would see wrong in one: controls out of reach, controls something
// else lies over.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct Opener {
    const char* window;
    std::function<void()> open;
    bool modal = true;
    // Panels the window keeps past its edge until it grows to show them.
    QStringList untilGrown = {};
    // Panels that stand over other controls by design while they show (a welcome panel);
    // the controls under them are disabled while they do.
    QStringList covering = {};
    // Pictures drawn under other controls by design (a measuring target behind the data).
    QStringList backdrops = {};
};

const QList<Opener>& Openers();

// The window's name, its frame's place and size.
QString Describe(const QWidget* w);

// The shown controls that lie outside the window, or outside a scroll area's content, and
// scroll areas that cannot scroll to all of their content.
QStringList ControlsOutOfReach(const QWidget& w, const QStringList& untilGrown);

// The shown controls of the window that are not the widget found at their own centre
// (scrolled into view first where they scroll): something lies over them, or they lie
// outside what holds them. A control under one of the covering panels, and a backdrop,
// are left alone.
QStringList ControlsCovered(QWidget& w, const Opener& o);

// Opens the window as the opener does, hands it to check while it shows, then closes it (a
// window that asks before it closes is answered Yes); messages on the way are answered.
void OpenCheckAndClose(const Opener& o, const std::function<void(QWidget*)>& check);
