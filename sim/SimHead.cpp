/*
 * Simulates the colorimeter head on a pseudo-terminal: bytes read from the master are gathered
 * into CR-ended text commands or, when a handler has asked for one, a fixed-length binary block,
 * and each finished message is logged and then dispatched to a reply built from the head's state.
 * Replies pass through answer(), which applies the one-shot faults (extra bytes, a corrupted byte,
 * a delay, a split) and queues them; pump() writes the queue to the master, waiting out each
 * piece's gap and optionally pacing at 9600 baud on timers. reset() restores the default head and
 * drops all pending I/O; vanish() closes the pty and drops the same.
 */
#include "sim/SimHead.h"

#include "link/modQfloat.h"
#include "sim/SimPty.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// 10,000,000,000 / 9600 gives 1,041,666 ns a byte.
constexpr qint64 kByteNs = 10'000'000'000LL / 9600;  // start + 8 data + stop bits
// How long a received binary block waits for its trailing CR before it is logged without one.
constexpr int kBinaryCrWaitMs = 100;

// Cuts text to length or pads it with pad: "Q-10" fitted to 7 gives "Q-10" and three blanks.
QByteArray fitted(const QByteArray& text, int length, char pad = ' ')
{
    QByteArray out = text.left(length);
    out.append(length - out.size(), pad);
    return out;
}

QByteArray packed(double value)
{
    QByteArray bytes = PackQ_float(value);
    // A result of any other length becomes three zero bytes, so every field keeps its width.
    return bytes.size() == 3 ? bytes : QByteArray(3, '\0');
}

QByteArray trimmedCommand(QByteArray line)
{
    // Only trailing blanks go; leading blanks and other whitespace stay part of the command.
    while (!line.isEmpty() && line.back() == ' ')
        line.chop(1);
    return line;
}

}  // namespace

SimHead::SimHead(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    m_pumpTimer = new QTimer(this);
    m_pumpTimer->setSingleShot(true);
    m_pumpTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pumpTimer, &QTimer::timeout, this, &SimHead::pump);
    m_binaryFlushTimer = new QTimer(this);
    m_binaryFlushTimer->setSingleShot(true);
    m_binaryFlushTimer->setInterval(kBinaryCrWaitMs);
    // A block whose CR never comes is logged as sent without one.
    connect(m_binaryFlushTimer, &QTimer::timeout, this, [this] { recordPendingBinary(false); });
    m_flickerTimer = new QTimer(this);
    m_flickerTimer->setTimerType(Qt::PreciseTimer);
    // One frame of 32 samples at 256 a second: 1000 × 32 / 256 = 125 ms.
    m_flickerTimer->setInterval(1000 * FlickerSamplesPerFrame / FlickerSampleRate);
    connect(m_flickerTimer, &QTimer::timeout, this, &SimHead::sendFlickerFrame);
    // Runs last because reset() stops and uses the timers made above.
    reset();
}

SimHead::~SimHead()
{
    closeFds();
}

bool SimHead::start()
{
    // Already open: the current pty and its path are kept.
    if (isRunning())
        return true;
    m_error.clear();
    if (!m_pty.open(this, [this] { onReadable(); }, &m_error))
        return false;
    return true;
}

void SimHead::closeFds() { m_pty.close(); }

void SimHead::vanish()
{
    // Closing first makes pump() find no master; then queued replies, partial input and a running
    // stream are forgotten.
    closeFds();
    dropPendingIo();
}

// Nothing half-read or half-written survives a reset or a vanished pty.
void SimHead::dropPendingIo()
{
    stopFlickerStream();
    m_out.clear();
    m_pumpTimer->stop();
    m_line.clear();
    m_binaryWanted = 0;
    m_binary.clear();
    // An awaited block's handler goes too, so the next byte starts a text command.
    m_onBinary = nullptr;
}

void SimHead::reset()
{
    // Breaks the connection kept in m_failTrigger, so an earlier failAtCommand() no longer fires
    // after a reset.
    disconnect(m_failTrigger);
    m_model = "Q-10";
    m_serial = "A00012345";
    m_firmware = "v01.12aA";
    m_flickerBlock = defaultFlickerCalBlock();
    // With no names set, the start-up block falls back to the names of files 1..10.
    m_names.reset();
    m_files.clear();
    m_xyz = {95.0, 100.0, 109.0};
    m_status = 3;
    m_errorByte = '0';
    m_aimingLights = false;
    m_autoRange = true;
    m_pacing = false;
    m_script.clear();
    m_scriptNext = 0;
    m_readingTimes.clear();
    m_readingTimeNext = 0;
    m_overrides.clear();
    m_handler = nullptr;
    m_flickerMean = 20000;
    m_flickerComponents.clear();
    m_flickerNext = 0;
    m_flickerFrames = 0;
    resetFlashRecords();
    m_userStoreSilence = StoreSilence::None;
    m_userFilesStored = 0;
    m_storeFaults.clear();
    resetUnitRecords();
    m_countsScript.clear();
    m_countsNext = 0;
    m_gains = {};

    m_silent = false;
    m_garbled = false;
    m_silenceCount = 0;
    m_delayMs = 0;
    m_splitAt = -1;
    m_splitGapMs = 0;
    m_corruptAt = 0;
    m_corruptValue.reset();
    m_extra.clear();

    dropPendingIo();
    // Taken after dropPendingIo, which leaves nothing held.
    m_heldMost = 0;
    clearMessages();
}

void SimHead::clearMessages()
{
    // A block still awaiting its CR is dropped unlogged, together with the timer that would log
    // it.
    m_binaryFlushTimer->stop();
    m_binaryPendingRecord = false;
    m_pendingBinary.clear();
    m_messages.clear();
    m_commands.clear();
}

// ---- identity and flash ----

void SimHead::setModel(const QString& model) { m_model = model.toLatin1(); }
void SimHead::setSerial(const QString& serial) { m_serial = serial.toLatin1(); }
void SimHead::setFirmware(const QString& firmware) { m_firmware = firmware.toLatin1(); }

void SimHead::setIdentification(const QByteArray& text)
{
    // Cut or blank-padded to 24, then split 7 + 9 + 8 into model, serial and firmware.
    const QByteArray t = fitted(text, 24);
    m_model = t.left(7);
    m_serial = t.mid(7, 9);
    m_firmware = t.mid(16, 8);
}

QByteArray SimHead::identification() const
{
    return fitted(m_model, 7) + fitted(m_serial, 9) + fitted(m_firmware, 8);
}

void SimHead::setFlickerCalBlock(const QByteArray& block)
{
    // 384 bytes: three groups of 64 two-byte words, the size defaultFlickerCalBlock() builds.
    m_flickerBlock = fitted(block, 384, '\0');
}

QByteArray SimHead::defaultFlickerCalBlock()
{
    // Correction factors rising smoothly from exactly 1.0 at 0 Hz to a plausible
    // damping at 98 Hz, so a check of the tables passes.
    QByteArray block;
    // Three tables of 64 words, high byte first, one per top factor 40, 50, 60; word m holds 32768
    // / top^(2m/98), so m = 0 gives 32768 and, with top 40, m = 49 gives 819.
    for (double top : {40.0, 50.0, 60.0}) {
        for (int m = 0; m < 64; ++m) {
            const int k = 2 * m + 1;
            const double factor = std::pow(top, (k - 1) / 98.0);
            const int word = int(std::lround(32768.0 / factor));
            block.append(char(word >> 8));
            block.append(char(word & 0xFF));
        }
    }
    return block;
}

void SimHead::setUserFileNames(const QStringList& names)
{
    QByteArray block;
    // Ten 20-byte fields, 200 bytes; names past the tenth are ignored and missing ones are blank.
    for (int i = 0; i < 10; ++i)
        block += fitted(i < names.size() ? names[i].toLatin1() : QByteArray(), 20);
    m_names = block;
}

QByteArray SimHead::userFileNamesBlock() const
{
    if (m_names)
        return *m_names;
    QByteArray block;
    // The first 20 bytes of files 1..10; an erased file gives twenty 255s.
    for (int n = 1; n <= 10; ++n)
        block += userFile(n).left(20);
    return block;
}

void SimHead::setUserFile(int fileNo, const QByteArray& record)
{
    // Cut to 128 bytes, or padded to 128 with 255.
    m_files[fileNo] = fitted(record, RecordLength, char(0xFF));
}

void SimHead::eraseUserFile(int fileNo) { m_files.remove(fileNo); }
void SimHead::clearUserFiles() { m_files.clear(); }

QByteArray SimHead::userFile(int fileNo) const
{
    // A missing file reads as an erased record.
    return m_files.value(fileNo, QByteArray(RecordLength, char(0xFF)));
}

QByteArray SimHead::makeUserCalRecord(const SimCalFile& file)
{
    // 16-byte name and 4-byte multi-spec name, "//", one flag byte (twice the count plus 1 for
    // u'v': count 2 with u'v' gives 5), then 35 numbers of 3 bytes: 20 + 2 + 1 + 105 = 128 bytes.
    QByteArray record = fitted(file.name.toLatin1(), 16) + fitted(file.multiSpecName.toLatin1(), 4);
    record += "//";
    record.append(char(2 * file.multiSpecCount + (file.uvTolerance ? 1 : 0)));
    for (double v : file.measured)
        record += packed(v);
    for (double v : file.whiteSpec)
        record += packed(v);
    for (double v : file.rgbMatrix)
        record += packed(v);
    for (double v : file.correctionMatrix)
        record += packed(v);
    return record;
}

void SimHead::setXYZ(double X, double Y, double Z) { m_xyz = {X, Y, Z}; }

quint8 SimHead::statusByteForRange(int range)
{
    // Out-of-range input is clamped; ranges pair as 1-2, 3-4, 5-6, the pair gives 0, 3 or 6 and
    // the second of a pair adds 64: range 4 gives 3 + 64 = 67, range 5 gives 6.
    range = qBound(1, range, 6);
    const int pair = (range + 1) / 2;
    const int upper = (range - 1) % 2;
    return quint8(3 * (pair - 1) + 64 * upper);
}

void SimHead::setReply(const QByteArray& command, const QByteArray& reply)
{
    // Keyed by the trimmed text, as dispatch() compares it.
    m_overrides.insert(trimmedCommand(command), reply);
}

void SimHead::splitNextReply(int firstPieceLength, int gapMs)
{
    // A length of 0, or at least the reply's length, leaves the next reply whole; either way
    // answer() uses the setting up.
    m_splitAt = firstPieceLength;
    m_splitGapMs = gapMs;
}

void SimHead::corruptNextReply(int position, std::optional<quint8> value)
{
    // Counts from 1; 0 or a position past the end leaves the next reply untouched, and the setting
    // lasts one reply only.
    m_corruptAt = position;
    m_corruptValue = value;
}

// ---- input ----

void SimHead::onReadable()
{
    char buffer[512];
    for (;;) {
        // Reads until read gives 0 or fails, and stops early once handling a byte has closed the
        // master.
        const ssize_t n = ::read(m_pty.master(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && m_pty.master() >= 0; ++i)
            takeByte(buffer[i]);
        if (m_pty.master() < 0)
            break;
    }
}

void SimHead::takeByte(char byte)
{
    // While a block is awaited every byte, CR included, belongs to it until its length is reached.
    if (m_binaryWanted > 0) {
        m_binary.append(byte);
        if (m_binary.size() >= m_binaryWanted)
            finishBinary();
        return;
    }
    if (m_binaryPendingRecord) {
        // The program ends a binary block with a CR of its own; it is not a command.
        if (byte == '\r') {
            recordPendingBinary(true);
            return;
        }
        // Any other byte logs the block without a CR and then starts a new text line.
        recordPendingBinary(false);
    }
    m_line.append(byte);
    // Only CR ends a command; LF and other bytes stay in the line.
    if (byte == '\r')
        finishText();
}

void SimHead::finishText()
{
    const QByteArray raw = m_line;
    m_line.clear();
    // The log keeps the CR, the command drops it and trailing blanks, so "N5  " and CR dispatch as
    // "N5"; a bare CR is logged but answers nothing.
    const QByteArray command = trimmedCommand(raw.chopped(1));
    record(raw, command);
    if (!command.isEmpty())
        dispatch(command);
}

void SimHead::finishBinary()
{
    const QByteArray block = m_binary;
    // The handler is moved out and cleared before it runs, so it may call expectBinary() for a
    // further block without that being overwritten.
    auto onBlock = std::move(m_onBinary);
    m_binary.clear();
    m_binaryWanted = 0;
    m_onBinary = nullptr;
    // The block is logged only when its CR arrives, the next byte comes or the timer fires, so the
    // log shows whether the CR came.
    m_pendingBinary = block;
    m_binaryPendingRecord = true;
    m_binaryFlushTimer->start();
    // The head answers as soon as it has the block's length, before the trailing CR.
    if (consumeSilence())
        return;
    if (onBlock)
        onBlock(block);
}

void SimHead::recordPendingBinary(bool withCr)
{
    // Reached from the timer, the CR or the next byte; only the first of these logs the block.
    if (!m_binaryPendingRecord)
        return;
    m_binaryFlushTimer->stop();
    m_binaryPendingRecord = false;
    const QByteArray block = m_pendingBinary;
    m_pendingBinary.clear();
    record(withCr ? block + '\r' : block, block);
}

void SimHead::record(const QByteArray& raw, const QByteArray& trimmed)
{
    m_messages.append(raw);
    m_commands.append(trimmed);
    emit messageReceived(raw);
}

bool SimHead::consumeSilence()
{
    if (m_silent)
        return true;
    if (m_silenceCount > 0) {
        --m_silenceCount;
        return true;
    }
    return false;
}

void SimHead::expectBinary(int length, std::function<void(const QByteArray&)> onBlock)
{
    // At least one byte, so a length of 0 or less still awaits a block.
    m_binaryWanted = qMax(1, length);
    m_binary.clear();
    m_onBinary = std::move(onBlock);
}

void SimHead::dispatch(const QByteArray& command)
{
    // Silence is checked first and uses up a count even when a store fault would have taken the
    // command.
    if (consumeSilence() || storeFaultTakesCommand(command))
        return;
    // A handler that returns true owns the command: no built-in reply, no override, no stream
    // stop.
    if (m_handler && m_handler(command))
        return;
    // "X" stops a stream at once, in the middle of a frame if one is going out.
    if (command == "X" && isStreamingFlicker())
        m_out.clear();
    stopFlickerStream();  // any command ends the stream

    QByteArray reply;
    // Raw-count commands are tried before every other branch.
    const std::optional<QByteArray> counts = countsReply(command);
    if (counts) {
        reply = *counts;
    } else if (command == "T2") {
        // The first frame goes out at once, then one every 125 ms from the timer.
        sendFlickerFrame();
        m_flickerTimer->start();
    } else if (command == "T4" || command == "T5" || command == "T6") {
        // T4, T5 and T6 give ranges 2 × (digit − 3): 2, 4 and 6.
        reply = command + flickerCalGroup(2 * (command[1] - '3')) + closing();
    } else if (command == "C0") {
        reply = "0";
    } else if (command == "P4") {
        reply = startupReply();
    } else if (command == "D7") {
        reply = nameListReply();
    } else if (command == "D1") {
        reply = "D1";
        expectBinary(1, [this](const QByteArray& block) {
            answer(userFile(quint8(block.at(0))) + closing());
        });
    } else if (command == "N5" || command == "N6" || command == "N7") {
        // "N6" (the slower, steadier reading) answers as "N5" does; the log tells them apart.
        if (command != "N7" && !m_script.isEmpty()) {
            // The index is clamped, so the last reading repeats while m_scriptNext keeps counting;
            // "N7" keeps the reading as it stands.
            const SimReading& r = m_script.at(std::min<qsizetype>(m_scriptNext, m_script.size() - 1));
            m_xyz = {r.X, r.Y, r.Z};
            m_status = r.status;
            m_errorByte = r.errorByte;
            ++m_scriptNext;
        }
        reply = measurementReply(command);
        if (!m_readingTimes.isEmpty()) {
            // Becomes the next reply's one-off delay in answer(); the last time repeats.
            m_oneReplyDelayMs = m_readingTimes.at(std::min<qsizetype>(m_readingTimeNext, m_readingTimes.size() - 1));
            ++m_readingTimeNext;
        }
    } else if (command.size() == 2 && command[0] == 'J' && command[1] >= '1' && command[1] <= '8') {
        const int n = command[1] - '0';
        // J1..J6 fix the range and turn auto-range off; J7 turns it off and J8 on, both leaving
        // the status byte alone.
        if (n <= 6) {
            m_status = statusByteForRange(n);
            m_autoRange = false;
        } else {
            m_autoRange = (n == 8);
        }
        reply = command + closing();
    } else if (command == "L0" || command == "L1") {
        // The aiming-light commands leave the reply empty, so they get no answer.
        m_aimingLights = (command == "L1");
    } else if (const std::optional<QByteArray> stored = flashStoreReply(command)) {
        reply = *stored;
    } else if (const std::optional<QByteArray> stored = recordStoreReply(command)) {
        reply = *stored;
    } else if (const std::optional<QByteArray> record = unitRecordReply(command)) {
        reply = *record;
    }
    // "C", "X" and anything unknown get no answer.

    if (m_overrides.contains(command))
        reply = m_overrides.value(command);
    // Runs for every command that gets this far, whether or not a reply follows.
    applyStoreFaultToFrame(command);
    if (!reply.isEmpty())
        answer(reply);
}

void SimHead::setReadingTimes(const QList<int>& ms)
{
    m_readingTimes = ms;
    m_readingTimeNext = 0;
}

int SimHead::requestsHeld() const
{
    // A split reply queues two pieces but only one last piece, so it counts once.
    return int(std::count_if(m_out.begin(), m_out.end(), [](const Outgoing& o) { return o.isLastPiece; }));
}

void SimHead::setReadingScript(const QList<SimReading>& script)
{
    m_script = script;
    m_scriptNext = 0;
}

QByteArray SimHead::closing() const
{
    // The closing carries the error byte: "<0>" when all is well.
    QByteArray c("<");
    c.append(m_errorByte);
    c.append('>');
    return c;
}

QByteArray SimHead::startupReply() const
{
    // 2 + 24 + 384 + 200 + 3 = 613 bytes, StartupReplyLength.
    return QByteArray("P4") + identification() + m_flickerBlock + userFileNamesBlock() + closing();
}

// The name fields (first 20 record bytes) of user files 1..96.
QByteArray SimHead::nameListReply() const
{
    QByteArray reply("D7");
    for (int n = 1; n <= UserFileCount; ++n)
        reply += userFile(n).left(20);
    // 2 + 96 × 20 + 3 = 1925 bytes, NameListReplyLength.
    return reply + closing();
}

QByteArray SimHead::measurementReply(const QByteArray& echo) const
{
    // Readings travel at half the calibration-file weight of the same bytes.
    QByteArray reply = echo.left(2);
    // Two echo bytes, three 3-byte numbers, a status byte and the closing: 15 bytes,
    // MeasurementReplyLength; Y = 100 is packed as 200.
    for (double v : m_xyz)
        reply += packed(2.0 * v);
    reply.append(char(m_status));
    return reply + closing();
}

// ---- output ----

void SimHead::sendReply(const QByteArray& reply)
{
    // A handler's reply goes through the same faults and queue as the built-in ones.
    answer(reply);
}

void SimHead::answer(QByteArray reply)
{
    if (!m_extra.isEmpty()) {
        // Appended before the corruption, so a corrupt position may fall inside the extra bytes.
        reply += m_extra;
        m_extra.clear();
    }
    if (m_corruptAt > 0 && m_corruptAt <= reply.size()) {
        char& b = reply[m_corruptAt - 1];
        // Without a value the byte is inverted bit by bit: '0' (0x30) becomes 0xCF.
        b = m_corruptValue ? char(*m_corruptValue) : char(~quint8(b));
    }
    // Used up by this reply even when the position fell outside it.
    m_corruptAt = 0;
    m_corruptValue.reset();
    if (m_garbled)
        reply.fill('~');   // no echo, no closing: nothing a reply is

    Outgoing first;
    first.wholeReply = reply;
    // A one-off delay, from a reading time or delayNextReply(), wins over the standing delay and
    // is then used up.
    first.gapBeforeMs = m_oneReplyDelayMs >= 0 ? m_oneReplyDelayMs : m_delayMs;
    m_oneReplyDelayMs = -1;
    // Split only when both pieces are non-empty; the second waits m_splitGapMs after the first is
    // out, and only it reports the reply written.
    if (m_splitAt > 0 && m_splitAt < reply.size()) {
        first.bytes = reply.left(m_splitAt);
        first.isLastPiece = false;
        Outgoing second;
        second.wholeReply = reply;
        second.bytes = reply.mid(m_splitAt);
        second.gapBeforeMs = m_splitGapMs;
        m_out.append(first);
        m_out.append(second);
    } else {
        first.bytes = reply;
        m_out.append(first);
    }
    m_heldMost = std::max(m_heldMost, requestsHeld());
    m_splitAt = -1;
    m_splitGapMs = 0;
    // Writes at once what it can; the pump timer sends the rest.
    pump();
}

void SimHead::pump()
{
    while (!m_out.isEmpty()) {
        // With the master gone, queued replies are dropped rather than written.
        if (m_pty.master() < 0) {
            m_out.clear();
            return;
        }
        Outgoing& item = m_out.first();
        const qint64 now = m_clock.nsecsElapsed();
        // A piece first waits its gap, counted from when it reached the front of the queue; then
        // startNs is reset to the start of writing, from which pacing counts.
        if (!item.gapDone) {
            if (item.startNs < 0)
                item.startNs = now;
            const qint64 waitNs = item.startNs + qint64(item.gapBeforeMs) * 1'000'000 - now;
            if (waitNs > 0) {
                // The wait is rounded up to whole ms, so the timer never fires early: 1.2 ms gives
                // 2.
                m_pumpTimer->start(int((waitNs + 999'999) / 1'000'000));
                return;
            }
            item.gapDone = true;
            item.startNs = now;
        }
        int due = item.bytes.size() - item.written;
        if (m_pacing)
            due = qMin<qint64>(due, (now - item.startNs) / kByteNs + 1 - item.written);
        if (due > 0) {
            const ssize_t n = ::write(m_pty.master(), item.bytes.constData() + item.written, size_t(due));
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    m_pumpTimer->start(5);  // the pty is full: nobody is reading yet
                    return;
                }
                // Any other write error drops the whole queue.
                m_out.clear();
                return;
            }
            item.written += int(n);
        }
        if (item.written < item.bytes.size()) {
            if (!m_pacing) {
                m_pumpTimer->start(5);  // the pty took part of it: the rest as soon as it drains
                return;
            }
            // Paced, the timer is set for the next byte's due time.
            const qint64 nextNs = item.startNs + qint64(item.written) * kByteNs;
            m_pumpTimer->start(int(qMax<qint64>(0, (nextNs - now + 999'999) / 1'000'000)));
            return;
        }
        const bool last = item.isLastPiece;
        const QByteArray whole = item.wholeReply;
        // The values are copied first because removeFirst destroys the item, and replyWritten is
        // emitted once the piece has left the queue.
        m_out.removeFirst();
        if (last)
            emit replyWritten(whole);
    }
}
