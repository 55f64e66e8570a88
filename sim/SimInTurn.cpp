/*
 * Runs queued requests one at a time: take() queues one and starts it when idle, done() starts the
 * next, and a request that finishes at once lets the loop go on.
 */
#include "sim/SimInTurn.h"

#include <algorithm>

void SimInTurn::take(std::function<void()> start)
{
    m_waiting.append(std::move(start));
    m_mostHeld = std::max(m_mostHeld, held());
    if (!m_busy)
        done();
}

void SimInTurn::done()
{
    m_busy = false;
    while (!m_busy && !m_waiting.isEmpty()) {
        m_busy = true;
        const std::function<void()> next = m_waiting.takeFirst();
        next();   // may call done() itself at once
    }
}

void SimInTurn::clear()
{
    m_busy = false;
    m_waiting.clear();
    m_mostHeld = 0;
}
