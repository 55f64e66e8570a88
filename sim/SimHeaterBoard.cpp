/*
 * Simulates the heater board: received() gathers CR-ended lines, command() switches relays, logs
 * and queues an answer, and reply() applies the echo and split faults before sendAt. The
 * temperature is never ticked; advanceModel() moves it by the clock time since its last call, so
 * every read and command first brings it up to date.
 */
#include "sim/SimHeaterBoard.h"

#include "platform/TimeSeam.h"

#include <algorithm>
#include <cmath>

SimHeaterBoard::SimHeaterBoard(QObject* parent) : SimClockedPty(parent) { reset(); }

int SimHeaterBoard::Th2OfDegF(double degF)
{
    // Linear in deg F, then clamped: 77 F gives 124, 117 F gives 124 - 64.5 = 59.5, rounded to 59;
    // -100 F gives 409.5, clamped to 255.
    const double th2 = 124.0 - (degF - 77.0) / 0.62;
    return int(std::clamp(std::lround(th2), 0L, 255L));
}

void SimHeaterBoard::reset()
{
    m_line.clear();
    m_log.clear();
    m_swing = 40;
    m_tau = 300;
    setAmbientDegF(77);
    m_powerOn = false;
    m_hot = true;
    m_script.clear();
    m_stuck.reset();
    m_silent = false;
    m_delayMs = 0;
    m_splitFirst = -1;
    m_nextEcho.reset();
    m_wrongEcho.reset();
    m_errorCode.reset();
    dropPendingOutput();
}

void SimHeaterBoard::setAmbientDegF(double degF)
{
    m_ambient = degF;
    m_temp = degF;
    m_modelAtMs = TimeSeam::NowMs();
}

void SimHeaterBoard::advanceModel()
{
    const qint64 now = TimeSeam::NowMs();
    const double dt = double(now - m_modelAtMs) / 1000.0;
    m_modelAtMs = now;
    if (dt <= 0)
        return;
    const double goal = !m_powerOn ? m_ambient : m_hot ? m_ambient + m_swing : m_ambient - m_swing;
    // With tau 300 s, ambient 77, D 40, power on and hot, 300 s from 77 F lands at 117 - 40 e^-1,
    // about 102.3 F; a time constant of 0 or less jumps straight to the goal.
    m_temp = m_tau > 0 ? goal + (m_temp - goal) * std::exp(-dt / m_tau) : goal;
}

double SimHeaterBoard::temperatureDegF()
{
    advanceModel();
    return m_temp;
}

void SimHeaterBoard::splitNextReply(int firstPieceLength, int gapMs)
{
    m_splitFirst = firstPieceLength;
    m_splitGapMs = gapMs;
}

QList<QByteArray> SimHeaterBoard::commands() const
{
    QList<QByteArray> list;
    for (const LogEntry& e : m_log)
        list << e.command;
    return list;
}

void SimHeaterBoard::received(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c == '\r') {
            command(m_line);
            m_line.clear();
        } else if (c != '\n' && m_line.size() < 64) {
            m_line += c;
        }
    }
}

void SimHeaterBoard::command(const QByteArray& cmd)
{
    advanceModel();
    const QByteArray status = m_errorCode ? QByteArray("<") + *m_errorCode + ">" : QByteArray("<0>");
    // A refused command leaves the relays as they are.
    if (!m_errorCode) {
        if (cmd == "A1")
            m_powerOn = false;
        else if (cmd == "A5")
            m_powerOn = true;
        else if (cmd == "A2")
            m_hot = true;
        else if (cmd == "A6")
            m_hot = false;
    }
    m_log.append({TimeSeam::NowMs(), cmd, m_powerOn, m_hot});
    if (m_silent)
        return;
    if (cmd == "A0") {
        int th2 = Th2OfDegF(m_temp);
        if (!m_script.isEmpty())
            th2 = m_script.takeFirst();
        // The script entry is used up even when a stuck value overrides it; th2 is clamped because
        // both may lie outside 0..255.
        if (m_stuck)
            th2 = *m_stuck;
        const int th1 = Th2OfDegF(m_ambient);
        QByteArray r("A0");
        r += char(quint8(th1));
        r += char(quint8(std::clamp(th2, 0, 255)));
        reply(r + status);
    } else if (cmd == "A1" || cmd == "A2" || cmd == "A5" || cmd == "A6" || cmd == "A:") {
        reply(cmd + status);
    }
}

void SimHeaterBoard::reply(QByteArray text)
{
    if (m_nextEcho) {
        // The echo is the first two bytes; the one-shot echo wins over the standing wrong one.
        text.replace(0, 2, *m_nextEcho);
        m_nextEcho.reset();
    } else if (m_wrongEcho) {
        text.replace(0, 2, *m_wrongEcho);
    }
    const qint64 at = TimeSeam::NowMs() + m_delayMs;
    if (m_splitFirst >= 0) {
        sendAt(at, text.left(m_splitFirst));
        sendAt(at + m_splitGapMs, text.mid(m_splitFirst));
        m_splitFirst = -1;
        return;
    }
    sendAt(at, text);
}
