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
        if (m_next.contains(*line))
            return m_next.take(*line);
        if (m_always.contains(*line))
            return m_always.value(*line);
        const std::optional<QByteArray> reply = command(*line);
        return reply ? *reply : QByteArray();
    });
}

void SimCS2000::reset()
{
    resetFaults();
    ++m_epoch;
    m_xyz = {95.05, 100, 108.9};
    m_serial = "10012345";
    m_optics = {0, 0, 0, 0};
    m_measureMs = 1000;
    m_remote = false;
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
        const int seconds = (m_measureMs + 999) / 1000;
        const int epoch = m_epoch;
        const QByteArray end = m_nextEnd ? *m_nextEnd : QByteArray("OK00\r");
        m_nextEnd.reset();
        QTimer::singleShot(m_measureMs, this, [this, epoch, end] {
            if (epoch != m_epoch)
                return;
            ++m_measurements;
            if (!end.isEmpty())
                answer(end);
        });
        return ok + ',' + QByteArray::number(seconds).rightJustified(3, '0') + '\r';
    }
    if (line == "MEDR,2,0,01") {
        // Four decimals keep the reply at the 26 bytes awaited or more.
        return ok + ',' + QByteArray::number(m_xyz[0], 'f', 4) + ',' + QByteArray::number(m_xyz[1], 'f', 4) + ','
            + QByteArray::number(m_xyz[2], 'f', 4) + '\r';
    }
    noteUnexpected(line);
    return QByteArray("ER00\r");
}
