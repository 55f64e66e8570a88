#pragma once
// Test programs that need particular screens: the offscreen platform configured with them,
// before the application is made.
#include <QList>
#include <QRect>
#include <QTemporaryDir>

// Writes the screens' configuration into the folder and points QT_QPA_PLATFORM at it;
// false when the file cannot be written. The folder must outlive the application.
bool UseOffscreenScreens(const QTemporaryDir& dir, const QList<QRect>& screens);
