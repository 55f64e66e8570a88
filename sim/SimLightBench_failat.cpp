// An instrument of the light bench that fails at a chosen command: the rows of run tests pick
// the step they break.
#include "sim/SimLightBench.h"

#include <QTimer>

void SimBenchPort::failAtCommand(const QByteArray& prefix, int occurrence, FailAt how)
{
    m_failPrefix = prefix;
    m_failLeft = occurrence;
    m_failHow = how;
}

void SimBenchPort::failIfDue(const QByteArray& line)
{
    if (m_failLeft <= 0 || !line.startsWith(m_failPrefix) || --m_failLeft > 0)
        return;
    // Silent before the line is answered: it stays unanswered.
    dropPendingOutput();
    setSilent(true);
    if (m_failHow == FailAt::Vanish)
        QTimer::singleShot(0, this, [this] { vanish(); });   // not inside the read that brought it
}
