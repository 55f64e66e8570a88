/*
 * Routes every SeamTimer through one process-wide VirtualClock. In wall mode a timer creates a
 * QTimer on first start and forwards its timeout. In virtual mode start() only stamps a due time,
 * and Advance or AdvanceUntil repeatedly take the earliest due timer, move the clock to it, re-arm
 * it and emit its timeout, running the settle hooks before each pick and after each advance.
 * Switching modes stops every timer.
 */
#include "platform/TimeSeam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <limits>

class VirtualClock {
public:
    static VirtualClock& Get()
    {
        static VirtualClock c;
        return c;
    }
    bool on = false;
    qint64 now = 0;
    qint64 armCounter = 0;
    QList<QPointer<SeamTimer>> timers;   // every timer made; disarmed ones are skipped
    QList<QPair<int, std::function<void()>>> hooks;
    int nextHookId = 1;

    void Arm(SeamTimer* t)
    {
        // At least 1 ms ahead, so a zero interval cannot fire again at the same instant and stall
        // an advance: with now at 40 and interval 0 the timer is due at 41.
        t->m_due = now + qMax(1, t->m_interval);
        t->m_armedOrder = ++armCounter;
    }
    // The timer due first at or before the limit, or nullptr.
    SeamTimer* NextDue(qint64 limit)
    {
        SeamTimer* best = nullptr;
        for (const QPointer<SeamTimer>& p : timers) {
            SeamTimer* t = p.data();
            // A null pointer is a destroyed timer; a due time of -1 is a disarmed one.
            if (!t || t->m_due < 0 || t->m_due > limit)
                continue;
            if (!best || t->m_due < best->m_due
                || (t->m_due == best->m_due && t->m_armedOrder < best->m_armedOrder))
                best = t;
        }
        return best;
    }
    void Prune()
    {
        timers.removeIf([](const QPointer<SeamTimer>& p) { return p.isNull(); });
    }
    void RunHooks()
    {
        // Iterates over a copy, so a hook may add or remove hooks while it runs.
        const auto copy = hooks;
        for (const auto& h : copy)
            h.second();
    }
    // Fires one due timer; false when none is due by the limit.
    bool FireNext(qint64 limit)
    {
        RunHooks();
        SeamTimer* t = NextDue(limit);
        if (!t)
            return false;
        now = t->m_due;
        // Re-armed before the signal, so a handler that stops or restarts the timer has the last
        // word.
        Arm(t);  // a timer repeats until stopped, as a window timer does
        emit t->timeout();
        return true;
    }
};

SeamTimer::SeamTimer(int intervalMs, QObject* parent) : QObject(parent), m_interval(intervalMs)
{
    VirtualClock::Get().timers.append(this);
    // Destroyed timers leave null pointers behind; every 64th construction drops them.
    if (VirtualClock::Get().timers.size() % 64 == 0)
        VirtualClock::Get().Prune();
}

SeamTimer::~SeamTimer() = default;

void SeamTimer::setInterval(int ms)
{
    m_interval = ms;
    if (m_real)
        m_real->setInterval(ms);
}

void SeamTimer::start()
{
    VirtualClock& c = VirtualClock::Get();
    if (c.on) {
        if (m_real)
            m_real->stop();
        // A timer dropped from the list earlier is listed again.
        if (!c.timers.contains(this))
            c.timers.append(this);
        c.Arm(this);
        return;
    }
    if (!m_real) {
        m_real = new QTimer(this);
        connect(m_real, &QTimer::timeout, this, &SeamTimer::timeout);
    }
    m_real->start(m_interval);
}

void SeamTimer::stop()
{
    m_due = -1;
    if (m_real)
        m_real->stop();
}

bool SeamTimer::isActive() const
{
    if (VirtualClock::Get().on)
        return m_due >= 0;
    return m_real && m_real->isActive();
}

namespace TimeSeam {

qint64 NowMs()
{
    VirtualClock& c = VirtualClock::Get();
    if (c.on)
        return c.now;
    // Started on the first wall-clock read, so wall time counts from then.
    static QElapsedTimer wall;
    if (!wall.isValid())
        wall.start();
    return wall.elapsed();
}

bool IsVirtual() { return VirtualClock::Get().on; }

void UseVirtualClock(bool on)
{
    VirtualClock& c = VirtualClock::Get();
    c.Prune();
    for (const QPointer<SeamTimer>& p : c.timers)
        if (p)
            p->stop();
    c.on = on;
    c.now = 0;
}

void Advance(qint64 ms)
{
    VirtualClock& c = VirtualClock::Get();
    // Negative times count as 0. With now at 0 and a 30 ms timer, Advance(100) fires at 30, 60 and
    // 90 and leaves the clock at 100.
    const qint64 end = c.now + qMax<qint64>(0, ms);
    while (c.FireNext(end)) {
    }
    c.now = qMax(c.now, end);  // a wait nested in a handler may have run past the end
    c.RunHooks();
}

bool AdvanceUntil(const std::function<bool()>& done, qint64 limitMs)
{
    VirtualClock& c = VirtualClock::Get();
    const qint64 end = c.now + qMax<qint64>(0, limitMs);
    c.RunHooks();
    // The condition is checked before any firing, so a condition that already holds moves no time.
    if (done())
        return true;
    while (c.FireNext(end)) {
        if (done())
            return true;
    }
    c.now = qMax(c.now, end);  // a wait nested in a handler may have run past the end
    c.RunHooks();
    return done();
}

bool WaitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    if (IsVirtual())
        return AdvanceUntil(done, limitMs);
    QElapsedTimer t;
    t.start();
    // Waits for events in slices of at most 10 ms, so the condition and deadline are checked at
    // least that often.
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

int AddSettleHook(std::function<void()> hook)
{
    VirtualClock& c = VirtualClock::Get();
    // Ids start at 1 and are not reused.
    const int id = c.nextHookId++;
    c.hooks.append({id, std::move(hook)});
    return id;
}

void RemoveSettleHook(int id)
{
    VirtualClock::Get().hooks.removeIf([id](const auto& h) { return h.first == id; });
}

void Settle() { VirtualClock::Get().RunHooks(); }

} // namespace TimeSeam
