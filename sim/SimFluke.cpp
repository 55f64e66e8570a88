/*
 * Simulates the Fluke generator with one line-based rule: each LF-ended command answers the
 * identity query, selects a pure-colour pattern or sets the video amplitude, and anything else is
 * logged as unexpected. shown() combines the last accepted pattern and amplitude into drive
 * levels, giving -1s until both are set; reset() clears both.
 */
#include "sim/SimFluke.h"

#include <cmath>

SimFluke::SimFluke(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<QByteArray> line = TakeUntil(pending, "\n");
        if (!line)
            return std::nullopt;
        if (*line == "*IDN?")
            return QByteArray("FLUKE,54200,0,1.0    \n");  // counted, not read
        if (line->startsWith("PAT PUR_")) {
            const QByteArray p = line->mid(8);
            if (p == "W" || p == "G" || p == "R" || p == "BLU")
                m_pattern = p;
            else
                noteUnexpected(*line);
            return QByteArray();
        }
        bool ok = false;
        // Accepted only as a whole number 0..100 after exactly one blank; the check on position 5
        // rejects a value preceded by further blanks, and short-circuiting keeps it from being
        // evaluated on a bare "VIDA ".
        const int a = line->startsWith("VIDA ") ? line->mid(5).toInt(&ok) : -1;
        if (ok && a >= 0 && a <= 100 && line->at(5) != ' ')
            m_amplitude = a;
        else
            noteUnexpected(*line);
        return QByteArray();
    });
}

std::array<int, 3> SimFluke::shown() const
{
    if (m_pattern.isEmpty() || m_amplitude < 0)
        return {-1, -1, -1};
    // Percent to drive level: 20 gives 51, 100 gives 255.
    const int v = int(std::lround(m_amplitude * 2.55));
    if (m_pattern == "W")
        return {v, v, v};
    if (m_pattern == "G")
        return {0, v, 0};
    if (m_pattern == "R")
        return {v, 0, 0};
    // The pattern can only be one of the four accepted names, so anything left here is "BLU",
    // shown as blue.
    return {0, 0, v};
}

void SimFluke::reset()
{
    resetFaults();
    m_pattern.clear();
    m_amplitude = -1;
}
