// The simulated head's stores of whole records: a user calibration file ("D9" and the
// user-file frame).
#include "sim/SimHead.h"

#include "calfiles/modFlashWriteFrame.h"

std::optional<QByteArray> SimHead::recordStoreReply(const QByteArray& command)
{
    if (command == "D9") {
        expectBinary(UserFileFrameLength, [this](const QByteArray& frame) { takeUserFileFrame(frame); });
        return command;
    }
    return std::nullopt;
}

// Prefix, file-number byte, "(", the record, ")".
void SimHead::takeUserFileFrame(const QByteArray& frame)
{
    if (m_userStoreSilence == StoreSilence::AfterEcho)
        return;
    const int fileNo = quint8(frame.at(3));
    const bool ok = frame.size() == UserFileFrameLength && frame.startsWith(UserFileStorePrefix)
        && frame.at(4) == '(' && frame.at(5 + RecordLength) == ')'
        && fileNo >= 1 && fileNo <= UserFileCount;
    if (ok && m_storeAnswers.contains(fileNo)) {
        answer(m_storeAnswers.value(fileNo));
        return;
    }
    if (ok) {
        setUserFile(fileNo, frame.mid(5, RecordLength));
        ++m_userFilesStored;
    }
    if (m_userStoreSilence == StoreSilence::AfterFrame)
        return;
    answer(ok ? QByteArray("<0>") : QByteArray("<1>"));
}
