/*
 * Sets up a simulated multiple-colorimeter station for tests and drives its poll by hand.
 * StationOnComms starts the heads and maps them to ports, and its reset clears the station's
 * globals and every head before each case; StationCase makes one instance per suite and resets it
 * for each case. The poll helpers keep the form's timer stopped and call its tick directly.
 * Between ticks they wait until each waiting box's port holds the rest of its expected reply.
 * ShownReadings records every value a box shows with the Run it appeared under, so stale() can
 * flag values that answer requests sent before that Run.
 */
#include "support/StationFixture.h"

#include "link/modCommCode.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

StationOnComms::StationOnComms(int heads)
{
    UseTemporaryEnvironment();
    m_station = std::make_unique<SimStation>(heads);
    if (!m_station->isRunning())
        qFatal("simulated station: %s", qPrintable(m_station->errorString()));
    m_station->mapPorts(1);
    reset();
}

// Re-initializes the station's globals so a later suite does not inherit this one's ports and
// flags.
StationOnComms::~StationOnComms() { InitializeMultiColorimeterGlobals(); }

void StationOnComms::reset()
{
    // A command the case before sent just before it ended reaches its head now, and the head's
    // reset drops its answer: no case begins with a request of another still at a head.
    QElapsedTimer settle;
    settle.start();
    // Runs events for about 30 ms in 5 ms slices, so late bytes arrive before the heads are reset.
    while (settle.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    InitializeMultiColorimeterGlobals();
    m_station->traceReadings(false);
    for (int k = 1; k <= m_station->count(); ++k) {
        head(k).reset();
        head(k).setSerial(SimStation::SerialOf(k));
        // What the head wrote before (a stream's frames, a late reading) is not the next case's.
        // Only a running head's terminal is its own: a vanished one's number may be another's.
        if (!head(k).isRunning())
            continue;
        // Opens the head's device without blocking and without making it the controlling terminal.
        // Only received input that has not been read is flushed; a failed open is ignored.
        const int fd = ::open(QFile::encodeName(head(k).devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ::tcflush(fd, TCIFLUSH);
            ::close(fd);
        }
    }
    m_station->mapPorts(1);  // a test may have cleared the store
}

void StationCase::MakeStation()
{
    fx = new StationOnComms;
    MainForm();
}

void StationCase::EndStation()
{
    delete fx;
    fx = nullptr;
}

void StationCase::StartStationCase()
{
    fx->reset();
    sink = new ScriptedMessageSink;
    geMultiColorimeterColorChoice = 0;
    geMultiColorimeterTestQty = 0;
    gbooFrmMultiColorimetersSetupIsOpen = false;
    gintCalFileNo = 0;
    gstrFactoryCalFileName = QStringLiteral("Olvan LCD file      ");
    // With the main window's timer stopped, only the test's own ticks poll.
    MainForm().tmrAccumCommMsg->stop();
}

void StationCase::EndStationCase()
{
    delete sink;
    sink = nullptr;
}

void HookUpLayout(frmMultiColorimeters& w, long layout, const QList<int>& boxes)
{
    geMultiColorimeterTestQty = layout;
    // Each listed box gets the port with its own number; boxes that are not listed keep their
    // earlier port numbers.
    for (int k : boxes)
        glngMultiColorPortNo[k] = k;
    w.Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty();
}

void StoreStationPorts(int layout, const QList<int>& boxes)
{
    SaveSetting("Settings", "MultiColorimeterTestProbeQty", QString::number(layout));
    for (int k : boxes)
        SaveSetting("Settings", QString("gintMultiColorPortNoPanel%1").arg(k), QString::number(k));
}

bool BoxWaiting(int box) { return gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box]; }

bool Tick(frmMultiColorimeters& w)
{
    w.tmrAccumCommMsg_Timer();
    // Read before the stop, because the tick itself may have re-armed the timer.
    const bool armed = w.tmrAccumCommMsg->isActive();
    w.tmrAccumCommMsg->stop();
    return armed;
}

namespace {
bool AllRepliesIn(frmMultiColorimeters& w)
{
    for (int k = 1; k <= kStationBoxes; ++k) {
        if (!gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[k] || !gbooMultiColorPortOpen[k])
            continue;
        // Example: an expected length of 20 with 12 bytes already gathered needs 8 in the buffer.
        // A box already holding its whole reply gives zero or less, so it always passes.
        const int missing = gintMultiColorExpectedLenB[k] - int(gstrAccumCommMsg[k].size());
        if (w.MSCommMultipleColorimeters[k]->inBufferCount() < missing)
            return false;
    }
    return true;
}
} // namespace

bool HoldPollUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Stopped before each check and again after the events, since any event may re-arm the
        // poll.
        w.tmrAccumCommMsg->stop();
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w.tmrAccumCommMsg->stop();
    }
}

bool WaitForReplies(frmMultiColorimeters& w, int timeoutMs)
{
    return HoldPollUntil(w, [&w] { return AllRepliesIn(w); }, timeoutMs);
}

bool RunUntilIdle(frmMultiColorimeters& w, int maxTicks)
{
    for (int i = 0; i < maxTicks; ++i) {
        bool waiting = false;
        // Only boxes with an open port count; a box waiting on a closed port gets no reply, so it
        // would never become idle.
        for (int k = 1; k <= kStationBoxes; ++k)
            waiting = waiting || (gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[k] && gbooMultiColorPortOpen[k]);
        if (!waiting)
            return true;
        WaitForReplies(w, 1000);
        Tick(w);
    }
    return false;
}

bool TickUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int maxTicks, int replyWaitMs)
{
    for (int i = 0; i < maxTicks; ++i) {
        if (done())
            return true;
        WaitForReplies(w, replyWaitMs);
        Tick(w);
    }
    // The condition is checked once more, so a state reached by the last tick still counts.
    return done();
}

bool MeasureUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int maxTicks, int replyWaitMs)
{
    w.btnRunMeas_Click(5);
    const bool came = TickUntil(w, done, maxTicks, replyWaitMs);
    w.btnHold_Click(5);
    // RunUntilIdle is evaluated first, so the outstanding replies are drained even when the
    // condition never came.
    return RunUntilIdle(w) && came;
}

ShownReadings::ShownReadings(frmMultiColorimeters& w, SimStation& station, const QList<int>& boxes)
    : m_station(station)
{
    for (int k : boxes)
        m_watching << QObject::connect(w.textMultiClmtr_L[k], &QLineEdit::textChanged, w.textMultiClmtr_L[k],
                                       [this, k](const QString& t) {
                                           // Cleared text is not recorded. A value shown after
                                           // Hold gets run 0, which stale() always reports.
                                           if (!t.isEmpty())
                                               m_shown << Shown{k, gdouMultiClmtr_L[k], m_held ? 0 : m_run};
                                       });
}

ShownReadings::~ShownReadings()
{
    for (const QMetaObject::Connection& c : std::as_const(m_watching))
        QObject::disconnect(c);
}

void ShownReadings::pressRun(frmMultiColorimeters& w)
{
    ++m_run;
    m_held = false;
    // Each head's request count is taken before the click, so every request of this Run counts
    // above the floor.
    for (int k = 1; k <= m_station.count(); ++k)
        m_floor[m_run][k] = m_station.readingRequests(k);
    w.btnRunMeas_Click(5);
}

void ShownReadings::pressHold(frmMultiColorimeters& w)
{
    w.btnHold_Click(5);
    m_held = true;
}

bool ShownReadings::allShown(const QList<int>& boxes) const
{
    for (int k : boxes) {
        bool seen = false;
        for (const Shown& s : m_shown)
            seen = seen || (s.box == k && s.run == m_run);
        if (!seen)
            return false;
    }
    return true;
}

int ShownReadings::valuesShownIn(int box) const
{
    int n = 0;
    for (const Shown& s : m_shown)
        n += s.box == box && s.run == m_run;
    return n;
}

QStringList ShownReadings::stale() const
{
    QStringList bad;
    for (const Shown& s : m_shown) {
        // A value is its Run's own only when the Run is real, the value is whole and it exceeds
        // that Run's floor. Example: with a floor of 7, Y 8 passes, while Y 7 is reported as "its
        // requests from 8 on".
        const bool own = s.run > 0 && s.Y > m_floor.value(s.run)[s.box] && s.Y == std::round(s.Y);
        if (!own)
            bad << QStringLiteral("box %1: %2 under run %3 (its requests from %4 on)")
                       .arg(s.box).arg(s.Y).arg(s.run).arg(m_floor.value(s.run)[s.box] + 1);
    }
    return bad;
}
