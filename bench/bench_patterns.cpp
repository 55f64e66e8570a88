// Time to draw each PC test pattern into a full-screen picture, at 1920 x 1080 and
// 3840 x 2160, in both level modes. A pattern must be drawn well inside one 16 ms frame:
// the goal is under 8 ms at 3840 x 2160. Prints the best of a few runs and the mean.
#include "patterns/ModPatGenFastDraw.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    ScriptedMessageSink sink;
    const double goalMs = 8.0;
    int over = 0;
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        for (bool levels255 : {true, false}) {
            PatGenLevels lv;
            if (!levels255) {
                lv.Lr = lv.Lg = lv.Lb = 235;
                lv.br = lv.bg = lv.bb = 16;
            }
            lv.levels255 = levels255;
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::black);
            std::printf("%d x %d, levels %s\n", size.width(), size.height(), levels255 ? "0-255" : "16-235");
            for (long pattern = 0; pattern <= 21; ++pattern) {
                double best = 1e9, total = 0;
                for (int i = 0; i < runs; ++i) {
                    PatGenDrawInput in;
                    in.lv = lv;
                    in.bigInitialized = true;
                    in.bigSize = size;
                    QElapsedTimer t;
                    t.start();
                    DrawPatGenPattern(image, pattern, in);
                    const double ms = double(t.nsecsElapsed()) / 1e6;
                    best = std::min(best, ms);
                    total += ms;
                }
                const bool late = size.width() == 3840 && best > goalMs;
                over += late;
                std::printf("  pattern %2ld: best %6.2f ms, mean %6.2f ms%s\n", pattern, best, total / runs,
                            late ? "  OVER THE GOAL" : "");
            }
        }
    }
    std::printf("%s (goal: every pattern at 3840 x 2160 under %.0f ms)%s\n", over ? "FAILED" : "ok", goalMs,
                sink.count() ? ", with messages" : "");
    return over ? 1 : 0;
}
