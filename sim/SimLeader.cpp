/*
 * Reads CR LF-ended lines with one rule: "@COM,1" enters remote and answers "@COM,OK" plus LF, 8
 * bytes; "@COM,0" leaves remote; any other line is noted as unexpected; both return an empty
 * answer.
 */
#include "sim/SimLeader.h"

SimLeader::SimLeader(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<QByteArray> line = TakeUntil(pending, "\r\n");
        if (!line)
            return std::nullopt;
        if (*line == "@COM,1") {
            m_remote = true;
            return QByteArray("@COM,OK\n");  // counted, not read
        }
        if (*line == "@COM,0")
            m_remote = false;
        else
            noteUnexpected(*line);
        return QByteArray();
    });
}

void SimLeader::reset()
{
    resetFaults();
    m_remote = false;
}
