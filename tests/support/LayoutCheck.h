#pragma once
// Looking at a window as a person would: controls shown that overlap (a frame and its own
// children excepted, and the given backdrops, which enclose others by design) and
// captions wider than their controls.
#include <QStringList>

class QWidget;

QStringList OverlapsAndCutCaptions(QWidget* root, const QStringList& backdrops);
