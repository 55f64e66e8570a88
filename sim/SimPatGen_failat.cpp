// An instrument that fails at a chosen message: the rows of run tests pick the step they break.
#include "sim/SimPatGen.h"

#include <QTimer>
#include <memory>

void SimPatGen::failAtMessage(const QByteArray& message, int occurrence, FailAt how)
{
    disconnect(m_failTrigger);
    auto heard = std::make_shared<QByteArray>();
    // The bytes are announced before the rules answer them, so silence here leaves the message unanswered.
    m_failTrigger = connect(this, &SimPatGen::bytesReceived, this, [this, message, occurrence, how, heard](const QByteArray& bytes) {
        *heard += bytes;
        if (heard->count(message) < occurrence)
            return;
        disconnect(m_failTrigger);
        if (how == FailAt::Garbage) {
            m_garbleNext = true;
            return;
        }
        setSilent(true);
        if (how == FailAt::Vanish)
            QTimer::singleShot(0, this, [this] { vanish(); });
    });
}
