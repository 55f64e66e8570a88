// A head that fails at a chosen command: the rows of run tests pick the step they break.
#include "sim/SimHead.h"

#include <QTimer>
#include <memory>

void SimHead::failAtCommand(const QByteArray& command, int occurrence, FailAt how)
{
    disconnect(m_failTrigger);
    auto seen = std::make_shared<int>(0);
    // Each message is announced before it is answered, so silence here leaves it unanswered.
    m_failTrigger = connect(this, &SimHead::messageReceived, this, [this, command, occurrence, how, seen](const QByteArray& raw) {
        if (raw.trimmed() != command || ++*seen < occurrence)
            return;
        disconnect(m_failTrigger);
        if (how == FailAt::Refuse) {
            m_errorByte = 'E';
            return;
        }
        if (how == FailAt::Garbage) {
            m_garbled = true;
            return;
        }
        setSilent(true);
        if (how == FailAt::Vanish)
            QTimer::singleShot(0, this, [this] { vanish(); });   // not inside the read that brought it
    });
}
