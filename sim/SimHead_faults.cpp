// The simulated head refusing or falling silent at a chosen store command.
#include "sim/SimHead.h"

void SimHead::setStoreFault(const QByteArray& command, StoreFault fault)
{
    if (fault == StoreFault::None)
        m_storeFaults.remove(command);
    else
        m_storeFaults.insert(command, fault);
}

bool SimHead::storeFaultTakesCommand(const QByteArray& command)
{
    const StoreFault fault = m_storeFaults.value(command, StoreFault::None);
    if (fault == StoreFault::RefuseCommand)
        answer("<1>");
    return fault == StoreFault::RefuseCommand || fault == StoreFault::SilentCommand;
}

void SimHead::applyStoreFaultToFrame(const QByteArray& command)
{
    const StoreFault fault = m_storeFaults.value(command, StoreFault::None);
    if (!m_onBinary || (fault != StoreFault::RefuseFrame && fault != StoreFault::SilentFrame && fault != StoreFault::GarbleFrame))
        return;
    if (fault == StoreFault::SilentFrame) {
        m_onBinary = [](const QByteArray&) {};
        return;
    }
    if (fault == StoreFault::GarbleFrame) {
        m_onBinary = [this, inner = std::move(m_onBinary)](const QByteArray& frame) {
            corruptNextReply(1);   // the answer ("<0>", or the group's echo and "<0>") no longer reads
            inner(frame);
        };
        return;
    }
    // The head's own check turns a frame with a wrong first byte down.
    m_onBinary = [inner = std::move(m_onBinary)](const QByteArray& frame) {
        QByteArray unreadable = frame;
        if (!unreadable.isEmpty())
            unreadable[0] = char(unreadable.at(0) ^ 0x40);
        inner(unreadable);
    };
}
