// The simulated head's flash stores: the black records ("B9", "B4", "B8", "S0", "B7" and
// its guard frame) and the flicker correction groups ("T7"-"T9" and their frames).
#include "sim/SimHead.h"

#include "calfiles/modFlashWriteFrame.h"

namespace {
constexpr int kGroupBytes = 128;
} // namespace

std::optional<QByteArray> SimHead::braceFrameData(const QByteArray& frame, int n)
{
    if (frame.size() < n + 5 || frame.at(0) != '{' || frame.at(n + 1) != '}'
        || frame.mid(n + 2, 3) != QByteArray(FlashWriteTrailer))
        return std::nullopt;
    return frame.mid(1, n);
}

void SimHead::resetFlashRecords()
{
    for (int i = 0; i < 19; ++i) {
        m_blackMeasured[i] = quint16(1000 + 10 * i);
        m_blackRam[i] = m_blackFlash[i] = quint16(900 + 10 * i);
    }
    m_blackCoeffRecord = QByteArray(36, '\0') + QByteArray(92, ' ');
    m_blackDelayMs = 0;
    m_blackCoeffStoreRefused = false;
    m_oneReplyDelayMs = -1;
    m_flickerGroupsStored = 0;
    m_storeAnswers.clear();
}

void SimHead::setBlackCoeffRecord(const QByteArray& record)
{
    m_blackCoeffRecord = record.left(RecordLength);
    m_blackCoeffRecord.append(RecordLength - m_blackCoeffRecord.size(), ' ');
}

QByteArray SimHead::blackCountsReply(const QByteArray& echo, const SimBlackCounts& counts) const
{
    QByteArray reply = echo;
    for (quint16 c : counts) {
        reply.append(char(c >> 8));
        reply.append(char(c & 0xFF));
    }
    return reply + closing();
}

std::optional<QByteArray> SimHead::flashStoreReply(const QByteArray& command)
{
    if (command == "B9") {
        m_blackRam = m_blackMeasured;
        m_oneReplyDelayMs = m_blackDelayMs;
        return blackCountsReply(command, m_blackRam);
    }
    if (command == "B4")
        return blackCountsReply(command, m_blackFlash);
    if (command == "B8")
        return blackCountsReply(command, m_blackRam);
    if (command == "S0")
        return command + m_blackCoeffRecord + closing();
    if (command == "B7") {
        // The guard frame carries a CR of its own before the program's terminating one.
        const QByteArray expected = FrameRecordForFlashWrite(QByteArray(BlackStoreGuardCode)) + '\r';
        expectBinary(int(expected.size()), [this, expected](const QByteArray& frame) {
            const bool ok = frame == expected;
            if (ok)
                m_blackFlash = m_blackRam;
            answer(ok ? QByteArray("<0>") : QByteArray("<1>"));
        });
        return command;
    }
    if (command == "S5") {
        // The 128-byte record framed without a CR of its own; the head answers the frame.
        expectBinary(RecordLength + 5, [this](const QByteArray& frame) {
            const std::optional<QByteArray> data = braceFrameData(frame, RecordLength);
            const bool ok = data && !m_blackCoeffStoreRefused;
            if (ok)
                m_blackCoeffRecord = *data;
            answer(ok ? "<0>" : "<1>");
        });
        return command;
    }
    if (command == "T7" || command == "T8" || command == "T9") {
        const int group = command[1] - '7';
        expectBinary(kGroupBytes + 5, [this, command, group](const QByteArray& frame) {
            const std::optional<QByteArray> data = braceFrameData(frame, kGroupBytes);
            if (data) {
                m_flickerBlock.replace(kGroupBytes * group, kGroupBytes, *data);
                ++m_flickerGroupsStored;
            }
            answer(command + (data ? "<0>" : "<1>"));
        });
        return QByteArray();   // one reply after the frame answers both
    }
    return std::nullopt;
}
