/*
 * Drives the analyser's frame stream. A timer fires every kFrameMs, and sendFrame() builds one
 * frame from the script. It then applies the counting, garbling and unclosed faults and queues the
 * frame through sendAt, whole, split or cut short, before settle() writes what is due. No frames
 * flow until start() opens the terminal, and reset() clears faults and the log and drops queued
 * output.
 */
#include "sim/SimCA100.h"

#include "platform/TimeSeam.h"

#include <algorithm>
#include <cmath>

SimCA100::SimCA100(QObject* parent) : SimClockedPty(parent), m_timer(new SeamTimer(kFrameMs, this))
{
    connect(m_timer, &SeamTimer::timeout, this, [this] { sendFrame(); });
}

bool SimCA100::start()
{
    if (!SimClockedPty::start())
        return false;
    m_timer->start();
    return true;
}

QByteArray SimCA100::Frame(const SimCA100Reading& r)
{
    // Clamps the rounded value to what the width holds: 3 digits allow 0 to 999, so x 0.3127 gives
    // "313"; negatives give 0.
    auto field = [](double v, int width) {
        const long n = std::clamp(std::lround(v), 0L, long(std::pow(10, width)) - 1);
        return QByteArray::number(qlonglong(n)).rightJustified(width, '0');
    };
    // The default reading gives "P1 313 329 0100" and CR, 16 characters.
    return "P1 " + field(r.x * 1000, 3) + ' ' + field(r.y * 1000, 3) + ' ' + field(r.Y, 4) + '\r';
}

void SimCA100::setScript(const QList<SimCA100Reading>& script)
{
    m_script = script;
    m_next = 0;
}

void SimCA100::sendText(const QByteArray& text)
{
    sendAt(TimeSeam::NowMs(), text);
    // Settling at once puts the text on the terminal without waiting for the next frame.
    settle();
}

void SimCA100::splitNextFrame(int firstPieceLength, int gapMs)
{
    m_splitFirst = firstPieceLength;
    m_splitGapMs = gapMs;
}

void SimCA100::stopInNextFrame(int length) { m_stopAfter = length; }

void SimCA100::reset()
{
    m_script.clear();
    m_next = 0;
    m_framesSent = 0;
    m_silent = false;
    m_counting = false;
    m_garbled = false;
    m_unclosed = false;
    m_splitFirst = -1;
    m_stopAfter = -1;
    m_received.clear();
    // Also discards the unsent second piece of a split frame.
    dropPendingOutput();
    if (isRunning())
        m_timer->start();
}

void SimCA100::sendFrame()
{
    if (m_silent || !isRunning())
        return;
    SimCA100Reading r;
    if (!m_script.isEmpty()) {
        r = m_script.at(std::min<qsizetype>(m_next, m_script.size() - 1));
        // m_next stops at the script's size, so with two readings the frames use readings 0, 1, 1,
        // 1, ...
        m_next = int(std::min<qsizetype>(m_next + 1, m_script.size()));
    }
    ++m_framesSent;
    // The modulo keeps Y within the four-digit field: frame 10000 sends 0.
    if (m_counting)
        r.Y = m_framesSent % 10000;
    QByteArray frame = Frame(r);
    // Starts after "P1 " and stops before the last character, so blanks and the CR survive.
    if (m_garbled)
        for (qsizetype i = 3; i < frame.size() - 1; ++i)
            if (frame.at(i) != ' ')
                frame[i] = '#';
    if (m_unclosed)
        frame.back() = ' ';
    const qint64 now = TimeSeam::NowMs();
    // When a stop and a split are both set, the stop wins; the instrument then falls silent, so
    // the split is never used.
    if (m_stopAfter >= 0) {
        sendAt(now, frame.left(m_stopAfter));
        m_stopAfter = -1;
        m_silent = true;
    } else if (m_splitFirst >= 0) {
        sendAt(now, frame.left(m_splitFirst));
        sendAt(now + m_splitGapMs, frame.mid(m_splitFirst));
        m_splitFirst = -1;
    } else {
        sendAt(now, frame);
    }
    // On the terminal as it is counted.
    settle();
}
