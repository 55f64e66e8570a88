#pragma once
// Requests an instrument takes in turn: one at work, the others waiting behind it, as a real
// instrument busy measuring holds a command until the reading in progress is done. It counts
// the requests the instrument held at once, so a test sees a link that sends over a debt.
#include <QList>
#include <functional>

class SimInTurn {
public:
    // The request starts now when none is at work, else once those before it are done.
    void take(std::function<void()> start);
    // The request at work is done: the next one starts.
    void done();
    // Requests at the instrument now (at work and waiting), and the most it held at once.
    int held() const { return int(m_waiting.size()) + (m_busy ? 1 : 0); }
    int mostHeld() const { return m_mostHeld; }
    void resetMostHeld() { m_mostHeld = held(); }
    // Nothing at work or waiting (a reset, a new terminal).
    void clear();

private:
    bool m_busy = false;
    QList<std::function<void()>> m_waiting;
    int m_mostHeld = 0;
};
