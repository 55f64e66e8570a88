// Time per flicker frame in the parser (window shift, reading, range selection and the
// correction), at each window length. The head delivers 8 frames a second: the whole
// frame's work must stay well within 125 ms.
#include "flicker/modFFT_run.h"
#include "BenchSupport.h"
#include "flicker/modFFTcal.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    HeadlessBenchRoot root;
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    ScriptedMessageSink sink;
    MainForm();
    LoadThisStartupBStringToFFTCalRange(SimHead::defaultFlickerCalBlock(), 0);

    QByteArray reading("T2");
    for (double v : {190.0, 200.0, 218.0})
        reading += PackQ_float(v);
    reading += QByteArray::fromHex("033C303E");
    std::array<quint16, 32> samples{};
    for (int j = 0; j < 32; ++j)
        samples[j] = quint16(20000 + 100 * j);
    const QByteArray frame = SimHead::makeFlickerFrame(samples, reading);

    for (int n : {32, 256, 512}) {
        gintFlickerSampleSize = n;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < frames; ++i)
            ParseFFTString(frame, 0);
        std::printf("N = %3d: %.2f us a frame (%s)\n", n, 1000.0 * double(t.elapsed()) / frames,
                    gbooFFTStringParsedOK && sink.count() == 0 ? "ok" : "FAILED");
    }
    return 0;
}
