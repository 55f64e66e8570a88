// The simulated head's raw counts ("M6") and the channel gains that its status byte codes.
#include "sim/SimHead.h"

// Resetting the index replays a new script from its first reading.
void SimHead::setCountsScript(const QList<SimCountsReading>& script)
{
    m_countsScript = script;
    m_countsNext = 0;
}

std::optional<QByteArray> SimHead::countsReply(const QByteArray& command)
{
    if (command.size() == 2 && (command[0] == 'G' || command[0] == 'H' || command[0] == 'I') && command[1] >= '1'
        && command[1] <= '3') {
        m_gains[command[0] - 'G'] = command[1] - '1';
        return QByteArray();   // no reply
    }
    if (command == "J1" || command == "J3" || command == "J5")
        m_gains.fill((command[1] - '1') / 2);   // and the J reply as before
    if (command != "M6")
        return std::nullopt;
    SimCountsReading r;
    if (!m_countsScript.isEmpty())
        r = m_countsScript.at(std::min<qsizetype>(m_countsNext, m_countsScript.size() - 1));
    ++m_countsNext;
    QByteArray reply;
    for (quint16 c : r.counts) {
        reply.append(char(c >> 8));
        reply.append(char(c & 0xFF));
    }
    reply.append(char(r.therm >> 8));
    reply.append(char(r.therm & 0xFF));
    reply.append(char(r.th1));
    reply.append(char(r.th2));
    // The three gains are packed in base 3: gains 2, 1, 0 add 9·2 + 3·1 + 0 = 21 to topBits.
    reply.append(char(r.topBits + 9 * m_gains[0] + 3 * m_gains[1] + m_gains[2]));
    reply.append('<');
    reply.append(r.errorByte);
    reply.append('>');
    return reply;
}
