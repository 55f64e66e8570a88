/*
 * Reports the primary screen's available area in pixels and in twips, unless a test has set a
 * non-empty area, which then wins.
 */
#include "platform/SysInfo.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QRect g_testArea;
}

QRect SysInfo::WorkArea()
{
    if (!g_testArea.isEmpty())
        return g_testArea;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

float SysInfo::WorkAreaWidth() { return float(WorkArea().width() * kTwipsPerPixel); }

float SysInfo::WorkAreaHeight() { return float(double(WorkArea().height()) * kTwipsPerPixel); }

void SysInfo::SetWorkAreaWidthPixelsForTest(int pixels)
{
    // A zero or negative width clears the test area, back to the real screen.
    g_testArea = pixels > 0 ? QRect(0, 0, pixels, QWIDGETSIZE_MAX) : QRect();
}

void SysInfo::SetWorkAreaForTest(const QRect& pixels) { g_testArea = pixels; }
