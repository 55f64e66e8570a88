/*
 * Simulates the Energy Master generator's side of the link with one rule added to the SimPatGen
 * base, which sets the state the accessors read back. Each framed message is either a control (4
 * signs off; 5 signs on again and is answered with the configured byte), a timing frame, a
 * full-field colour frame, or is logged as unexpected. reset() restores the defaults the header
 * declares.
 */
#include "sim/SimEnergyMaster.h"

namespace {
// Three ASCII digits as a number; -1 when they are not digits.
int Digits3(const QByteArray& d)
{
    if (d.size() != 3)
        return -1;
    int v = 0;
    for (char c : d) {
        if (c < '0' || c > '9')
            return -1;
        // Builds the number digit by digit: "128" gives 1, 12, 128; a non-digit anywhere gives -1,
        // so callers test for >= 0.
        v = v * 10 + (c - '0');
    }
    return v;
}
} // namespace

SimEnergyMaster::SimEnergyMaster(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const std::optional<Framed> m = TakeFramed(pending, QByteArray("\x05\x04"));
        // No framed message could be taken, so the rule gives no result at all.
        if (!m)
            return std::nullopt;
        if (m->control == 4) {
            m_signedOff = true;
            return QByteArray();
        }
        if (m->control == 5) {
            m_signedOff = false;
            return QByteArray(1, m_enqReply);
        }
        const QByteArray& frame = m->body;
        // A timing frame: the byte 9, three digits of timing number, then "003"; digits 042 set
        // timing 42.
        if (frame.size() == 7 && frame.at(0) == 9 && frame.mid(4) == "003" && Digits3(frame.mid(1, 3)) >= 0) {
            m_timing = Digits3(frame.mid(1, 3));
            return QByteArray();
        }
        if (frame.size() == 10 && quint8(frame.at(0)) == 0x98) {
            const int r = Digits3(frame.mid(1, 3)), g = Digits3(frame.mid(4, 3)), b = Digits3(frame.mid(7, 3));
            if (r >= 0 && g >= 0 && b >= 0) {
                m_shown = {r, g, b};
                return QByteArray();
            }
        }
        // Any other frame, a colour frame with a non-digit field included, is logged and answered
        // with nothing.
        noteUnexpected(frame);
        return QByteArray();
    });
}

void SimEnergyMaster::reset()
{
    resetFaults();
    m_enqReply = 6;
    m_timing = -1;
    m_shown = {-1, -1, -1};
    m_signedOff = false;
}
