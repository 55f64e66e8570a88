/*
 * Simulates the Chroma generator with two rules over the pending bytes. The first waits for the
 * fixed hook-up text and answers it in the style set by m_hookupReply. The second splits ";"-ended
 * commands and passes each to command(). command() either records a pattern program up to "enable"
 * or builds a colour command from a fore or back level and gun switches. A colour command is
 * complete at "dummy".
 */
#include "sim/SimChroma.h"

SimChroma::SimChroma(QObject* parent) : SimPatGen(parent)
{
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        const QByteArray hookup(kHookup);
        // While the bytes so far could still grow into the hook-up, nothing is taken, so the
        // second rule cannot eat its pieces.
        if (hookup.startsWith(pending) && pending.size() < hookup.size())
            return std::nullopt;  // the hook-up on its way
        if (!pending.startsWith(hookup))
            return std::nullopt;
        pending.remove(0, hookup.size());
        switch (m_hookupReply) {
        case HookupReply::Lower: return QByteArray("ok;\r\nok;\r\n");
        case HookupReply::Upper: return QByteArray("OK;\r\nOK;\r\n");
        // The length keeps the leading zero byte, which a plain C string would end at.
        case HookupReply::LeadingZero: return QByteArray("\0ok;\r\nok;\r\n", 11);
        case HookupReply::Mixed: return QByteArray("ok;\r\nOK;\r\n");
        // The last LF is missing.
        case HookupReply::Short: return QByteArray("ok;\r\nok;\r");
        }
        return QByteArray();
    });
    addRule([this](QByteArray& pending) -> std::optional<QByteArray> {
        // Yields to the first rule for as long as the input could still be the hook-up.
        if (QByteArray(kHookup).startsWith(pending))
            return std::nullopt;
        const std::optional<QByteArray> c = TakeUntil(pending, ";");
        if (!c)
            return std::nullopt;
        command(*c);
        if (*c != "dummy")
            return QByteArray();
        // Only "dummy" gets the three-byte "ok;".
        return QByteArray("ok;");
    });
}

void SimChroma::command(const QByteArray& c)
{
    const bool fore = c.startsWith("fore "), back = c.startsWith("back ");
    // A fore or back level outside a program starts a new colour command with all three guns at
    // that level.
    if ((fore || back) && !m_inProgram) {
        bool ok = false;
        m_level = c.mid(5).toInt(&ok);
        // A level that is not a number, or has a second blank before it, is noted but still used;
        // a failed number gives 0.
        if (!ok || c.at(5) == ' ')
            noteUnexpected(c);
        m_current = c + ';';
        m_shown = {m_level, m_level, m_level};
        return;
    }
    // A pattern program begins here and replaces any earlier one.
    if (c.startsWith("pat name") || c.startsWith("color form")) {
        m_inProgram = true;
        m_program.clear();
    }
    if (m_inProgram) {
        m_program += c + ';';
        if (c == "enable") {
            m_inProgram = false;
            // "enable" ends the program, and the display shows full white.
            m_shown = {255, 255, 255};
            emit colourShown(255, 255, 255);
        }
        return;
    }
    // Gun commands before any fore or back are noted and ignored.
    if (m_current.isEmpty()) {
        noteUnexpected(c);
        return;
    }
    m_current += c + ';';
    if (c == "red off")
        m_shown[0] = 0;
    else if (c == "green off")
        m_shown[1] = 0;
    else if (c == "blue off")
        m_shown[2] = 0;
    else if (c != "enable" && c != "dummy")
        noteUnexpected(c);
    if (c == "dummy") {
        m_colourCommands.append(m_current);
        emit colourShown(m_shown[0], m_shown[1], m_shown[2]);   // the colour command is complete
    }
    else if (c.endsWith(" off") && !m_colourCommands.isEmpty())
        m_colourCommands.last() = m_current;
}

void SimChroma::reset()
{
    resetFaults();
    m_hookupReply = HookupReply::Lower;
    m_shown = {-1, -1, -1};
    m_level = 0;
    m_current.clear();
    m_colourCommands.clear();
    m_program.clear();
    m_inProgram = false;
}
