#pragma once
// Looking at a window as a person would: controls shown that overlap (a frame and its own
// children excepted, and the given backdrops, which enclose others by design) and
// captions wider than their controls.
#include <QStringList>

class QWidget;

QStringList OverlapsAndCutCaptions(QWidget* root, const QStringList& backdrops);

// A panel shown over its own window: the names of the window's controls under it that are
// shown and enabled, which a click or the Tab key would reach unseen.
QStringList ActiveControlsUnder(QWidget* panel);

class afrmMain;

// The layout check over the main window's colour view in every display mode (RGB in
// both of its styles), as each mode's button sets its captions: the faults, each after
// the mode's name. The backdrops are those of the colour view's outline and sliders.
QStringList ColourViewFaultsInEveryDisplayMode(afrmMain& f, QWidget* root);
