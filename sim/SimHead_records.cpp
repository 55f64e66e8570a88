// The simulated head's stores of whole records: a user calibration file ("D9" and the
// user-file frame), the model/serial record ("P8") and the factory matrix record ("Q5").
#include "sim/SimHead.h"

#include "calfiles/modFlashWriteFrame.h"

std::optional<QByteArray> SimHead::recordStoreReply(const QByteArray& command)
{
    // The echo goes out now; takeUserFileFrame answers the frame that follows.
    if (command == "D9") {
        expectBinary(UserFileFrameLength, [this](const QByteArray& frame) { takeUserFileFrame(frame); });
        return command;
    }
    if (command == "P1")
        return command + m_modelSNRecord + closing();
    if (command == "P8") {
        // The reply carries the stored record, or 128 spaces if the frame is malformed, ahead of
        // the status.
        expectBinary(RecordLength + 5, [this](const QByteArray& frame) {
            const std::optional<QByteArray> data = braceFrameData(frame, RecordLength);
            if (data) {
                m_modelSNRecord = *data;
                ++m_factoryRecordsStored;
            }
            answer(data.value_or(QByteArray(RecordLength, ' ')) + (data ? "<0>" : "<1>"));
        });
        return command;
    }
    if (command == "Q5") {
        expectBinary(RecordLength + 5, [this](const QByteArray& frame) {
            const std::optional<QByteArray> data = braceFrameData(frame, RecordLength);
            // A refused Q5 leaves the matrix record and the counter unchanged and answers "<1>".
            const bool ok = data && !m_factoryStoreRefused;
            if (ok) {
                setFactoryMatrixRecord(*data);
                ++m_factoryRecordsStored;
            }
            answer(ok ? QByteArray("<0>") : QByteArray("<1>"));
        });
        return command;
    }
    return std::nullopt;
}

void SimHead::setModelSNRecord(const QByteArray& record)
{
    // A short record is padded with 'x' to 128 bytes.
    m_modelSNRecord = record.left(RecordLength).leftJustified(RecordLength, 'x');
}

// Prefix, file-number byte, "(", the record, ")".
void SimHead::takeUserFileFrame(const QByteArray& frame)
{
    // With AfterEcho the frame is ignored. With AfterFrame it is stored but not answered.
    if (m_userStoreSilence == StoreSilence::AfterEcho)
        return;
    // Read unsigned, so only bytes 1 to UserFileCount pass the check.
    const int fileNo = quint8(frame.at(3));
    const bool ok = frame.size() == UserFileFrameLength && frame.startsWith(UserFileStorePrefix)
        && frame.at(4) == '(' && frame.at(5 + RecordLength) == ')'
        && fileNo >= 1 && fileNo <= UserFileCount;
    // A preset answer for this file number replaces the store: nothing is written and the counter
    // does not move.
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
