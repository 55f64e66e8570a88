#include "platform/SysInfo.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
int g_testWidth = 0;
}

float SysInfo::WorkAreaWidth()
{
    if (g_testWidth > 0)
        return float(g_testWidth * kTwipsPerPixel);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? float(screen->availableGeometry().width() * kTwipsPerPixel) : 0.0f;
}

void SysInfo::SetWorkAreaWidthPixelsForTest(int pixels) { g_testWidth = pixels; }
