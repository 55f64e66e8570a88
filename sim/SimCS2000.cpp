/*
 * Simulates the spectroradiometer's command handling. The rule takes each CR-ended line, logs it
 * and hands it to m_turn, which runs take(). take() uses a one-shot override, then a standing one,
 * then the built-in answers of command(). "MEAS,1" starts a timer that ends the measurement later;
 * m_epoch ties that timer to the reset it began under. Taking commands in turn, the turn is held
 * until that timer fires, not released at once.
 */
#include "sim/SimCS2000.h"

#include <QTimer>
#include <cmath>

SimCS2000::SimCS2000(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<QByteArray> line = TakeUntil(pending, "\r");
        if (!line)
            return std::nullopt;
        m_commands.append(*line);
        // The line is captured by value, since pending changes before the turn comes.
        m_turn.take([this, l = *line] { take(l); });
        return QByteArray();
    });
}

void SimCS2000::take(const QByteArray& line)
{
    QByteArray reply;
    // Cleared so that only a measurement begun by this very line keeps the turn.
    m_measureStarted = false;
    // An override bypasses command(), so an overridden "MEAS,1" starts no measurement and the turn
    // is released at once.
    if (m_next.contains(line))
        reply = m_next.take(line);
    else if (m_always.contains(line))
        reply = m_always.value(line);
    else if (const std::optional<QByteArray> r = command(line))
        reply = *r;
    if (!reply.isEmpty())
        answer(reply);
    // A measurement keeps the instrument until its end; anything else is done at once.
    if (!(m_inTurn && m_measureStarted))
        m_turn.done();
}

void SimCS2000::reset()
{
    resetFaults();
    // Timers of measurements under way see a different epoch and do nothing.
    ++m_epoch;
    m_turn.clear();
    m_xyz = m_measured = {95.05, 100, 108.9};
    m_view = {};
    m_serial = "10012345";
    m_optics = {0, 0, 0, 0};
    m_measureMs = 1000;
    m_remote = false;
    m_inTurn = false;
    m_measurements = 0;
    m_next.clear();
    m_always.clear();
    m_nextEnd.reset();
    m_commands.clear();
}

void SimCS2000::setOptics(int ndFilter, int closeUpLens, int userCal, int apertureStop)
{
    m_optics = {ndFilter, closeUpLens, userCal, apertureStop};
}

std::optional<QByteArray> SimCS2000::command(const QByteArray& line)
{
    const QByteArray ok = "OK00";
    if (line == "RMTS,1" || line == "RMTS,0") {
        // "RMTS,1" sets remote mode, "RMTS,0" clears it.
        m_remote = line.endsWith('1');
        return ok + '\r';
    }
    if (line == "SCMS,1,06000")
        return ok + '\r';
    if (line == "NDFR")
        return ok + ',' + QByteArray::number(m_optics[0]) + '\r';
    if (line == "LNSR")
        return ok + ',' + QByteArray::number(m_optics[1]) + '\r';
    if (line == "UCCR")
        return ok + ',' + QByteArray::number(m_optics[2]).rightJustified(2, '0') + '\r';
    if (line == "STSR")
        return ok + ',' + QByteArray::number(m_optics[3]) + '\r';
    if (line == "IDDR")
        return ok + ",CS-2000,0100,01,01," + m_serial + '\r';
    if (line == "MEAS,1") {
        // Rounds up: 1500 ms gives 2, 12000 gives 12, reported as "OK00,012" CR.
        const int seconds = (m_measureMs + 999) / 1000;
        const int epoch = m_epoch;
        // A one-shot end message is used up when the measurement starts, not when it ends.
        const QByteArray end = m_nextEnd ? *m_nextEnd : QByteArray("OK00\r");
        m_nextEnd.reset();
        // The view is read at the start, so a display change during the measurement does not alter
        // its result.
        const std::array<double, 3> seen = m_view ? m_view() : m_xyz;
        m_measureStarted = true;
        QTimer::singleShot(m_measureMs, this, [this, epoch, end, seen] {
            if (epoch != m_epoch)
                return;
            ++m_measurements;
            m_measured = seen;
            if (!end.isEmpty())
                answer(end);
            // Releases the turn that take() kept for this measurement.
            if (m_inTurn)
                m_turn.done();
        });
        return ok + ',' + QByteArray::number(seconds).rightJustified(3, '0') + '\r';
    }
    if (line == "MEDR,2,0,01") {
        // Four decimals keep the reply at the 26 bytes awaited or more. With a display on
        // view the data is its last measurement's; else the set reading.
        const std::array<double, 3>& v = m_view ? m_measured : m_xyz;
        return ok + ',' + QByteArray::number(v[0], 'f', 4) + ',' + QByteArray::number(v[1], 'f', 4) + ','
            + QByteArray::number(v[2], 'f', 4) + '\r';
    }
    // Any other line is noted and answered "ER00" CR.
    noteUnexpected(line);
    return QByteArray("ER00\r");
}
