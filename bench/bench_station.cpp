// The station with nine heads (layout 6): the heads answer at 9600 baud on a thread of
// their own, the window is shown offscreen and its boxes update, the flicker test is on.
// Colour: each head's readings over 30 s against the poll ticks (goal: a reading on at
// least 95 % of the ticks, every head). Flicker at N = 256 and 512: every frame of every
// head parsed and shown, no buffer holding a whole frame after a tick. CPU per tick
// (goal: under 5 ms) in both modes.
#include "flicker/modFFT_run.h"
#include "BenchSupport.h"
#include "link/modCommCode.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "sim/SimStation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class BenchSettings : public SettingsBackend {
public:
    bool contains(const QString& s, const QString& k) override { QMutexLocker l(&m); return v.contains(s + '/' + k); }
    QString get(const QString& s, const QString& k) override { QMutexLocker l(&m); return v.value(s + '/' + k); }
    void save(const QString& s, const QString& k, const QString& value) override
    {
        QMutexLocker l(&m);
        v[s + '/' + k] = value;
    }

private:
    QMutex m;
    QMap<QString, QString> v;
};

// Runs f on the heads' thread and waits for it.
template <class F>
void OnHeads(QObject* context, F f)
{
    QMetaObject::invokeMethod(context, f, Qt::BlockingQueuedConnection);
}

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct TickStats {
    int ticks = 0;
    std::vector<double> cpuMs;
    int wholeFrameLeft = 0;   // ticks after which a buffer still held a whole frame
};

// Drives the station's poll as its timer would, timing each tick's work.
class Driver {
public:
    explicit Driver(frmMultiColorimeters& w) : m_w(w)
    {
        m_w.tmrAccumCommMsg->disconnect();
        m_timer.setInterval(50);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    void reset() { stats = {}; }
    TickStats stats;

private:
    void tick()
    {
        if (!m_w.tmrAccumCommMsg->isActive())
            return;
        // CPU time of this thread: other programs on a busy machine do not count.
        const double t0 = ThreadCpuMs();
        m_w.tmrAccumCommMsg_Timer();
        stats.cpuMs.push_back(ThreadCpuMs() - t0);
        ++stats.ticks;
        for (int k = 1; k <= kStationBoxes; ++k)
            if (gstrAccumFlickerMsg[k].size() >= kFlickerFrameLen)
                ++stats.wholeFrameLeft;
    }
    frmMultiColorimeters& m_w;
    QTimer m_timer;
};

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessBenchRoot data;
    QApplication app(argc, argv);
    BenchSettings settings;
    SetSettingsBackend(&settings);
    SetSerialDeviceListing([] { return QList<SerialDeviceEntry>{}; });

    QThread headThread;
    headThread.start();
    QObject context;
    context.moveToThread(&headThread);
    std::unique_ptr<SimStation> station;
    OnHeads(&context, [&] {
        station = std::make_unique<SimStation>(9);
        for (int k = 1; k <= 9; ++k) {
            station->head(k).setPacing(true);
            station->head(k).setXYZ(10 * k, 50 + k, 40);
            station->head(k).setFlickerWaveform(30000, {{double(5 * k), 0.1}});
        }
        station->mapPorts(1);
    });

    InitializeMultiColorimeterGlobals();
    geMultiColorimeterColorChoice = 0;
    gbooShow_xyY_MultiPassNoPass = true;
    frmMultiColorimeters w;
    w.show();
    Driver driver(w);
    geMultiColorimeterTestQty = 6;
    for (int k = 1; k <= 9; ++k)
        glngMultiColorPortNo[k] = k;
    w.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
    RunFor(3000);
    int ready = 0;
    for (int k = 1; k <= 9; ++k)
        ready += gbooBoxCalFileLoaded[k] ? 1 : 0;
    std::printf("heads hooked up: %d of 9\n", ready);

    // Colour, 30 s.
    std::array<int, 10> before{};
    OnHeads(&context, [&] {
        for (int k = 1; k <= 9; ++k)
            before[k] = int(station->head(k).commands().size());
    });
    driver.reset();
    w.btnRunMeas_Click(5);
    RunFor(30000);
    w.btnHold_Click(5);
    const TickStats colour = driver.stats;
    int worst = 1 << 30;
    OnHeads(&context, [&] {
        for (int k = 1; k <= 9; ++k)
            worst = std::min(worst, int(station->head(k).commands().size()) - before[k]);
    });
    const double share = colour.ticks ? 100.0 * worst / colour.ticks : 0;
    std::printf("colour: %d ticks, fewest readings of a head %d (%.1f %% of the ticks; goal >= 95 %%)\n", colour.ticks,
                worst, share);
    std::printf("colour: CPU per tick median %.3f ms, 99th %.3f ms, max %.3f ms (goal < 5 ms)\n",
                Percentile(colour.cpuMs, 0.5), Percentile(colour.cpuMs, 0.99), Percentile(colour.cpuMs, 1.0));

    // Flicker at N = 256 and 512, 10 s each.
    bool ok = share >= 95 && Percentile(colour.cpuMs, 0.99) < 5;
    for (int n : {256, 512}) {
        w.SetFormToDisplayColorMeas();
        geMultiColorimeterColorChoice = 1;
        w.SetFormToDisplayFlicker();
        gintFlickerSampleSize = n;
        std::array<int, 10> framesBefore{};
        driver.reset();
        w.btnRunMeas_Click(5);
        RunFor(10000);
        OnHeads(&context, [&] {
            for (int k = 1; k <= 9; ++k)
                framesBefore[k] = station->head(k).flickerFramesSent();
        });
        w.btnHold_Click(5);
        RunFor(200);
        int shown = 0;
        for (int k = 1; k <= 9; ++k)
            shown += w.textFreq[k]->text().endsWith("Hz") ? 1 : 0;
        const TickStats f = driver.stats;
        const int expectedFrames = f.ticks / 20 * 8;
        int fewest = 1 << 30;
        for (int k = 1; k <= 9; ++k)
            fewest = std::min(fewest, framesBefore[k]);
        std::printf("flicker N=%d: %d ticks, fewest frames sent by a head %d (about %d expected), boxes showing a "
                    "frequency %d of 9, ticks leaving a whole frame %d\n",
                    n, f.ticks, fewest, expectedFrames, shown, f.wholeFrameLeft);
        std::printf("flicker N=%d: CPU per tick median %.3f ms, 99th %.3f ms, max %.3f ms (goal < 5 ms)\n", n,
                    Percentile(f.cpuMs, 0.5), Percentile(f.cpuMs, 0.99), Percentile(f.cpuMs, 1.0));
        ok = ok && shown == 9 && f.wholeFrameLeft == 0 && Percentile(f.cpuMs, 0.99) < 5;
    }
    w.StopAllFlickerStreams();
    OnHeads(&context, [&] { station.reset(); });
    headThread.quit();
    headThread.wait();
    SetSettingsBackend(nullptr);
    std::printf("%s\n", ok ? "goals met" : "GOALS NOT MET");
    return ok ? 0 : 1;
}
