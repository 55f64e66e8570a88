#pragma once
// Time of the factory windows and of the instruments they drive: their timers and the
// clock they read. Normally both run on the wall clock (QTimer, a monotonic clock). In
// virtual mode (tests, benchmarks) one clock serves the program and the simulated
// instruments: Advance() moves it on, firing every timer that falls due, in order, and
// between two firings lets the instruments take what was written to them and answer.
#include <QObject>
#include <functional>

class QTimer;

class SeamTimer : public QObject {
    Q_OBJECT
public:
    explicit SeamTimer(int intervalMs = 0, QObject* parent = nullptr);
    ~SeamTimer() override;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    // Arms the timer (again): it fires one interval from now, then every interval.
    void start();
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    friend class VirtualClock;
    int m_interval = 0;
    QTimer* m_real = nullptr;   // wall-clock mode
    qint64 m_due = -1;          // virtual mode: when it fires next; -1 disarmed
    qint64 m_armedOrder = 0;    // equal due times fire in the order they were armed
};

namespace TimeSeam {
// Milliseconds on the clock in use (virtual or monotonic).
qint64 NowMs();
bool IsVirtual();
// Switches to the virtual clock (starting at 0) or back; timers armed then are dropped.
void UseVirtualClock(bool on);
// Moves the virtual clock on by the time, firing the timers that fall due.
void Advance(qint64 ms);
// Moves it on until the condition holds (checked after every firing) or the time is up;
// true when the condition held.
bool AdvanceUntil(const std::function<bool()>& done, qint64 limitMs);
// Waits until the condition holds or the time is up: the virtual clock is moved on, the
// wall clock waits with the event loop running. True when the condition held.
bool WaitUntil(const std::function<bool()>& done, qint64 limitMs);

// Run before each firing and at the end of every advance: the instruments take their
// input and write what is due. Returns an id for removal.
int AddSettleHook(std::function<void()> hook);
void RemoveSettleHook(int id);
// Runs the hooks now.
void Settle();
} // namespace TimeSeam
