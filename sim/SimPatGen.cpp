/*
 * Runs a simulated generator on a pseudo-terminal: each read appends the bytes to the log and to
 * pending, then the rules take messages from pending's front and pass replies to answer().
 * answer() applies the one-shot faults, then holds, delays or writes the reply, possibly in two
 * pieces. A generation counter, raised by vanish() and resetFaults(), makes timers queued before
 * either write nothing. Line settings are read back from the master.
 */
#include "sim/SimPatGen.h"
#include "sim/SimPty.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The kernel's termios2, which carries any rate, not only the ones with a B constant.
struct KernelTermios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
// The request reads the kernel's termios2, whose c_ospeed holds the rate as a plain number.
const unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);

} // namespace

SimPatGen::SimPatGen(QObject* parent) : QObject(parent) {}

SimPatGen::~SimPatGen() { closeFds(); }

bool SimPatGen::start()
{
    if (isRunning())
        return true;
    m_error.clear();
    if (!m_pty.open(this, [this] { onReadable(); }, &m_error))
        return false;
    return true;
}

void SimPatGen::closeFds() { m_pty.close(); }

void SimPatGen::vanish()
{
    closeFds();
    // Replies and second halves still on timers carry the old generation and are dropped.
    ++m_generation;
    m_due = 0;
    m_busyUntilMs = 0;
    m_held.clear();
    m_pending.clear();
}

void SimPatGen::resetFaults()
{
    disconnect(m_failTrigger);
    ++m_generation;
    m_silent = m_holding = false;
    m_delayMs = 0;
    m_splitAt = -1;
    m_splitGapMs = 0;
    m_corruptAt = 0;
    m_cutAt = -1;
    m_garbleNext = false;
    m_extra.clear();
    m_held.clear();
    m_pending.clear();
    m_received.clear();
    m_busyUntilMs = 0;
    m_due = 0;
    m_mostDue = 0;
    m_unexpected.clear();
    m_above7F = 0;
}

std::optional<SimPatGen::Framed> SimPatGen::TakeFramed(QByteArray& pending, const QByteArray& controls)
{
    while (!pending.isEmpty()) {
        const char first = pending.at(0);
        // A control byte is a whole message on its own.
        if (controls.contains(first)) {
            pending.remove(0, 1);
            return Framed{first, {}};
        }
        // STX starts a frame; an incomplete frame stays pending until ETX arrives, and the STX is
        // cut from the body.
        if (first == 2) {
            const std::optional<QByteArray> frame = TakeUntil(pending, "\x03");
            if (!frame)
                return std::nullopt;
            return Framed{0, frame->mid(1)};
        }
        // Any other byte before a frame is noted and dropped, one per pass.
        noteUnexpected(pending.left(1));
        pending.remove(0, 1);
    }
    return std::nullopt;
}

std::optional<QByteArray> SimPatGen::TakeUntil(QByteArray& pending, const QByteArray& terminator)
{
    const qsizetype at = pending.indexOf(terminator);
    if (at < 0)
        return std::nullopt;
    const QByteArray message = pending.left(at);
    // The terminator goes too: "M\rM5\r" with "\r" gives "M" and leaves "M5\r".
    pending.remove(0, at + terminator.size());
    return message;
}

void SimPatGen::addReply(const QByteArray& message, const QByteArray& reply)
{
    addRule([message, reply](QByteArray& pending) -> std::optional<QByteArray> {
        const qsizetype at = pending.indexOf(message);
        if (at < 0)
            return std::nullopt;
        pending.remove(0, at + message.size());
        return reply;
    });
}

void SimPatGen::splitNextReply(int firstPieceLength, int gapMs)
{
    m_splitAt = firstPieceLength;
    m_splitGapMs = gapMs;
}

void SimPatGen::corruptNextReply(int position, quint8 value)
{
    m_corruptAt = position;
    m_corruptValue = value;
}

void SimPatGen::cutNextReply(int length) { m_cutAt = length; }

void SimPatGen::onReadable()
{
    char buf[4096];
    // Reads until the non-blocking master has no more, so one notification takes everything
    // written so far.
    for (;;) {
        const ssize_t n = ::read(m_pty.master(), buf, sizeof buf);
        if (n <= 0)
            break;
        const QByteArray bytes(buf, n);
        if (m_sevenBits)
            for (char c : bytes)
                m_above7F += quint8(c) > 0x7F;
        m_received += bytes;
        m_pending += bytes;
        emit bytesReceived(bytes);
    }
    // Rules run once over all bytes read; a message spread over several writes stays pending until
    // complete.
    runRules();
    onReceived();
}

void SimPatGen::runRules()
{
    for (bool matched = true; matched;) {
        matched = false;
        for (const Rule& rule : m_rules) {
            if (std::optional<QByteArray> reply = rule(m_pending)) {
                if (!reply->isEmpty())
                    answer(*reply);
                matched = true;
                break;
            }
        }
    }
}

void SimPatGen::answer(QByteArray reply)
{
    if (m_silent)
        return;
    // Faults apply in the order garble, corrupt, appended bytes, cut, so a cut also counts the
    // appended bytes.
    if (m_garbleNext && !reply.isEmpty()) {
        reply.fill('?');
        m_garbleNext = false;
    }
    // Position counts from 1; one past the end changes nothing but is still cleared.
    if (m_corruptAt > 0 && m_corruptAt <= reply.size())
        reply[m_corruptAt - 1] = char(m_corruptValue);
    m_corruptAt = 0;
    reply += m_extra;
    m_extra.clear();
    if (m_cutAt >= 0)
        reply.truncate(m_cutAt);
    m_cutAt = -1;
    // release() sends a held reply through answer() again, so faults set by then apply to it too.
    if (m_holding) {
        m_held.append(reply);
        return;
    }
    const int gen = m_generation;
    // Split only when the length is positive; the split is one-shot while the gap stays set.
    const QByteArray first = m_splitAt > 0 ? reply.left(m_splitAt) : reply;
    const QByteArray rest = m_splitAt > 0 ? reply.mid(m_splitAt) : QByteArray();
    const int gap = m_splitGapMs;
    m_splitAt = -1;
    auto send = [this, gen, first, rest, gap, reply] {
        if (gen != m_generation)
            return;
        if (rest.isEmpty()) {
            // replyWritten carries the whole reply, and only once its last piece is out.
            writePiece(first, true, reply);
            return;
        }
        writePiece(first, false, reply);
        QTimer::singleShot(gap, this, [this, gen, rest, reply] {
            if (gen == m_generation)
                writePiece(rest, true, reply);
        });
    };
    if (m_delayMs > 0) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Replies queue: each goes out the delay after the later of now and the reply before, e.g.
        // with 100 ms, two messages at time 0 go out at 100 and 200.
        m_busyUntilMs = std::max(now, m_busyUntilMs) + m_delayMs;
        m_mostDue = std::max(m_mostDue, ++m_due);
        QTimer::singleShot(int(m_busyUntilMs - now), this, [this, gen, send] {
            // Only the current generation lowers the count, since vanish() and resetFaults() set
            // it to 0.
            if (gen == m_generation)
                --m_due;
            send();
        });
    } else {
        send();
    }
}

void SimPatGen::release()
{
    // Copies and clears the list and turns holding off, so answer() writes the replies instead of
    // holding them again; holding is restored afterwards.
    const QList<QByteArray> held = m_held;
    m_held.clear();
    const bool holding = m_holding;
    m_holding = false;
    for (const QByteArray& r : held)
        answer(r);
    m_holding = holding;
}

void SimPatGen::sendRaw(const QByteArray& bytes) { writePiece(bytes, false, bytes); }

void SimPatGen::writePiece(const QByteArray& bytes, bool last, const QByteArray& whole)
{
    if (m_pty.master() < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_pty.master(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    if (last)
        emit replyWritten(whole);
}

int SimPatGen::baudRate() const
{
    KernelTermios2 t{};
    if (m_pty.master() < 0 || ::ioctl(m_pty.master(), kGetTermios2, &t) != 0)
        return 0;
    return int(t.c_ospeed);
}

bool SimPatGen::hardwareFlowControl() const
{
    termios t{};
    return m_pty.master() >= 0 && tcgetattr(m_pty.master(), &t) == 0 && (t.c_cflag & CRTSCTS);
}

bool SimPatGen::softwareFlowControl() const
{
    termios t{};
    return m_pty.master() >= 0 && tcgetattr(m_pty.master(), &t) == 0 && (t.c_iflag & (IXON | IXOFF));
}
