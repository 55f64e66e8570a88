#pragma once
// The multiple-colorimeter station against simulated heads: the settings store in memory,
// heads 1..n on "Comm1".."Commn", and helpers that drive the station's poll by hand.
#include "support/TestSupport.h"
#include "sim/SimStation.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class frmMultiColorimeters;

class StationOnComms {
public:
    explicit StationOnComms(int heads = SimStation::kMaxHeads);
    ~StationOnComms();
    SimStation& station() { return *m_station; }
    SimHead& head(int k) { return m_station->head(k); }
    MemorySettings& settings() { return m_settings; }
    // Every head back to its default state with empty logs, and the station's globals cleared.
    void reset();

private:
    MemorySettings m_settings;
    std::unique_ptr<SimStation> m_station;
};

class ScriptedMessageSink;

// How long a fault row holds each message open, the event loop running: the heads stream
// several frames and the poll would tick many times meanwhile.
constexpr int kStationMessageHeldOpenMs = 1200;

// What the station's test cases share: the heads made once, and each case started with the
// heads at their defaults, a fresh message script and the station in colour, layout 0, no
// setup window, the factory file, the poll of the main window stopped.
class StationCase {
protected:
    StationOnComms* fx = nullptr;
    ScriptedMessageSink* sink = nullptr;
    void MakeStation();
    void EndStation();
    void StartStationCase();
    void EndStationCase();
};

// Box k on port k for the boxes given, then the port reset of the layout (every head of
// the layout sought).
void HookUpLayout(frmMultiColorimeters& w, long layout, const QList<int>& boxes);
// The layout and port k of each box given, stored as the station reads them when it opens.
void StoreStationPorts(int layout, const QList<int>& boxes);
// The box awaits a reply.
bool BoxWaiting(int box);

// One poll tick as the timer would run it; returns whether the poll is armed after it.
// The timer is then held, so that only the test ticks.
bool Tick(frmMultiColorimeters& w);
// Lets events run with the poll held until the condition holds; false when the time is up.
bool HoldPollUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int timeoutMs = 5000);
// Lets the heads answer (the poll held) until every waiting box's port holds the rest of
// its reply, or the time is up; false then.
bool WaitForReplies(frmMultiColorimeters& w, int timeoutMs = 3000);
// Ticks and lets the heads answer until no box waits; false when that does not come.
bool RunUntilIdle(frmMultiColorimeters& w, int maxTicks = 200);
// Ticks (letting the heads answer, up to replyWaitMs before each tick) until the condition
// holds; its last answer.
bool TickUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int maxTicks = 120, int replyWaitMs = 500);
// A press of box 5's Run, ticks until the condition holds, and Hold with every reply on its way
// taken; false when the condition did not come or a reply stayed out.
bool MeasureUntil(frmMultiColorimeters& w, const std::function<bool()>& done, int maxTicks = 120, int replyWaitMs = 500);

// Every colour value the boxes show, with the Run it was shown under, checked against the
// reading requests each head had received when that Run was pressed: the traceable heads
// answer their n-th request with Y n, so a value answers a request of its Run only when it is
// above that count.
class ShownReadings {
public:
    ShownReadings(frmMultiColorimeters& w, SimStation& station, const QList<int>& boxes);
    ~ShownReadings();
    ShownReadings(const ShownReadings&) = delete;
    ShownReadings& operator=(const ShownReadings&) = delete;
    // A press of box 5's Run, the requests of each head counted first.
    void pressRun(frmMultiColorimeters& w);
    void pressHold(frmMultiColorimeters& w);
    // Every box given showed a value under the current Run.
    bool allShown(const QList<int>& boxes) const;
    int valuesShownIn(int box) const;
    // What was shown that does not answer a request of its own Run (held: shown after Hold).
    QStringList stale() const;
    int shownCount() const { return int(m_shown.size()); }

private:
    struct Shown {
        int box;
        double Y;
        int run;
    };
    SimStation& m_station;
    QList<Shown> m_shown;
    int m_run = 0;
    bool m_held = false;
    QMap<int, std::array<int, 10>> m_floor;
    QList<QMetaObject::Connection> m_watching;
};
