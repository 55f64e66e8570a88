/*
 * Holds the lamp spectrum and the base of both bench instruments: received() cuts LF-ended lines,
 * logs each, checks the fail-at fault, then sends a fault answer or hands the line to the
 * subclass's command(); reply() applies silence, cut, delay and split.
 */
#include "sim/SimLightBench.h"

#include "platform/TimeSeam.h"

#include <cmath>

double BenchSpectrum(double nm)
{
    // Rises linearly from a factor 0.4 at 300 nm to 1.4 at 1100 nm, the sine adding or taking at
    // most 5 %.
    if (nm < 300 || nm > 1100)
        return 0;
    // A warm lamp: rising toward the red, with a gentle ripple so neighbouring points differ.
    return 1e-5 * (0.4 + (nm - 300) / 800.0) * (1 + 0.05 * std::sin(nm / 7.0));
}

QList<QByteArray> SimBenchPort::commands() const
{
    QList<QByteArray> out;
    for (const LogEntry& e : m_log)
        out << e.line;
    return out;
}

void SimBenchPort::reset()
{
    dropPendingOutput();
    m_line.clear();
    m_log.clear();
    m_silent = false;
    m_delayMs = 0;
    m_splitFirst = -1;
    m_cutAt = -1;
    m_failLeft = 0;
    m_answeringFaults = false;
}

void SimBenchPort::received(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c == '\n') {
            m_log.append({TimeSeam::NowMs(), m_line});
            failIfDue(m_line);
            if (!answerFault(m_line))
                command(m_line);
            m_line.clear();
        } else if (m_line.size() < 256) {
            m_line += c;
        }
    }
}

void SimBenchPort::reply(QByteArray text, int afterMs)
{
    if (m_silent)
        return;
    // The cut comes before the split, so a split divides the shortened text.
    if (m_cutAt >= 0) {
        text = text.left(m_cutAt);
        m_cutAt = -1;
    }
    const qint64 at = TimeSeam::NowMs() + afterMs + m_delayMs;
    if (m_splitFirst >= 0) {
        sendAt(at, text.left(m_splitFirst));
        sendAt(at + m_splitGapMs, text.mid(m_splitFirst));
        m_splitFirst = -1;
        return;
    }
    sendAt(at, text);
}
