#pragma once
// The multiple-colorimeter station against simulated heads: the settings store in memory,
// heads 1..n on "Comm1".."Commn", and helpers that drive the station's poll by hand.
#include "support/TestSupport.h"
#include "sim/SimStation.h"

#include <QList>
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
