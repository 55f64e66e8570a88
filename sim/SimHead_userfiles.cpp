// The simulated head's user-file store: "D9", then a frame of the prefix, the location
// byte, "(", the 128-byte record and ")"; "<0>" once it is in flash.
#include "sim/SimHead.h"

#include "calfiles/modFlashWriteFrame.h"

std::optional<QByteArray> SimHead::userFileStoreReply(const QByteArray& command)
{
    if (command != "D9")
        return std::nullopt;
    const int frameLength = int(sizeof(UserFileStorePrefix) - 1) + 1 + 1 + RecordLength + 1;
    expectBinary(frameLength, [this](const QByteArray& frame) {
        const int prefix = int(sizeof(UserFileStorePrefix) - 1);
        const bool ok = frame.startsWith(UserFileStorePrefix) && frame.at(prefix + 1) == '('
            && frame.at(frame.size() - 1) == ')';
        const int location = quint8(frame.at(prefix));
        if (!ok) {
            answer("<1>");
            return;
        }
        if (m_storeAnswers.contains(location)) {
            answer(m_storeAnswers.value(location));
            return;
        }
        setUserFile(location, frame.mid(prefix + 2, RecordLength));
        answer("<0>");
    });
    return command;
}
