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
    if (m_failHow == FailAt::Refuse || m_failHow == FailAt::Garbage) {
        m_answeringFaults = true;
        return;
    }
    // Silent before the line is answered: it stays unanswered.
    dropPendingOutput();
    setSilent(true);
    if (m_failHow == FailAt::Vanish)
        QTimer::singleShot(0, this, [this] { vanish(); });   // not inside the read that brought it
}

// A line read at the wrong baud rate: high bits and stray marks.
const QByteArray SimBenchPort::kGarbage = QByteArray("\xb7#\xfe%\x9c+\xe1@\xa5!\xd3~\x8b", 13) + "\r\n";

bool SimBenchPort::answerFault(const QByteArray& line)
{
    if (!m_answeringFaults)
        return false;
    reply(m_failHow == FailAt::Refuse ? refusal(line) : kGarbage, kFaultAnswerMs);
    return true;
}
