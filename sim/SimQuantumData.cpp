/*
 * Simulates the generator's command rule: each CR-ended line is the hook-up, counted and answered
 * with a three-byte prompt and a white colourShown, or an FRGB colour or grey that updates what is
 * shown and emits colourShown; any other line is noted as unexpected.
 */
#include "sim/SimQuantumData.h"

SimQuantumData::SimQuantumData(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<QByteArray> line = TakeUntil(pending, "\r");
        if (!line)
            return std::nullopt;
        if (*line == "IMGL FLAT; IMGU; FRGB 255") {
            ++m_hookups;
            m_shown = {255, 255, 255};
            emit colourShown(255, 255, 255);
            return QByteArray("QD>");  // counted, not read
        }
        // "FRGB " then three spaced levels, or one plain grey level.
        if (line->startsWith("FRGB ")) {
            const QList<QByteArray> f = line->mid(5).split(' ');
            QList<int> levels;
            bool ok = true;
            for (const QByteArray& x : f)
                if (!x.isEmpty())
                    levels.append(x.toInt(&ok));
            // Three levels need a space right after "FRGB ", one grey must not have it: "FRGB  10
            // 20 30" is a colour, "FRGB 128" a grey.
            const bool colour = levels.size() == 3 && line->at(5) == ' ';
            const bool grey = levels.size() == 1 && line->at(5) != ' ';
            if (ok && (colour || grey)) {
                m_shown = colour ? std::array<int, 3>{levels[0], levels[1], levels[2]}
                                 : std::array<int, 3>{levels[0], levels[0], levels[0]};
                emit colourShown(m_shown[0], m_shown[1], m_shown[2]);
                return QByteArray();
            }
        }
        noteUnexpected(*line);
        return QByteArray();
    });
}

void SimQuantumData::reset()
{
    resetFaults();
    m_shown = {-1, -1, -1};
    m_hookups = 0;
}
