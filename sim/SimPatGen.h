#pragma once
// A video pattern generator simulated on a pseudo-terminal: the base every make builds on.
// It logs every byte the program sends and answers by rules, each reply in one write.
// It can stay silent, hold a reply until released, answer late, split, corrupt or cut a
// reply, add bytes to it, or vanish. It reads the line settings the terminal holds.
#include "sim/SimPty.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>


class SimPatGen : public QObject {
    Q_OBJECT
public:
    explicit SimPatGen(QObject* parent = nullptr);
    ~SimPatGen() override;

    // Opens a fresh pseudo-terminal; after vanish() a new one with a new path.
    bool start();
    bool isRunning() const { return m_pty.isOpen(); }
    QString devicePath() const { return m_pty.path(); }
    QString errorString() const { return m_error; }
    // The generator disappears: the master closes and the program's port errors.
    void vanish();

    // A rule looks at the bytes received and not yet taken by a rule; when it recognises
    // a message it removes it from the front of pending and returns the reply (an empty
    // reply answers nothing). Rules are tried in order, again after each match.
    using Rule = std::function<std::optional<QByteArray>(QByteArray& pending)>;
    void addRule(Rule rule) { m_rules.append(std::move(rule)); }
    // The message is taken once the pending bytes hold it; bytes before it are dropped.
    void addReply(const QByteArray& message, const QByteArray& reply);
    void clearRules() { m_rules.clear(); }
    // Bytes received and not yet taken by a rule.
    QByteArray pending() const { return m_pending; }

    // Every byte received since the last clear, in order.
    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    // Writes the bytes at once, as a device that talks unasked.
    void sendRaw(const QByteArray& bytes);

    // Faults; each "next" fault applies to the next reply only.
    void setSilent(bool silent) { m_silent = silent; }
    void setHolding(bool hold) { m_holding = hold; }
    void release();  // writes the replies held so far
    int heldCount() const { return int(m_held.size()); }
    // Each reply goes out this long after its message, messages taken in turn: a message that
    // comes while a reply is still due is answered that long after the reply before it.
    void setReplyDelay(int ms) { m_delayMs = ms; }
    // Replies due and not yet written; the most there were at once since the last reset.
    int repliesDue() const { return m_due; }
    int mostRepliesDueAtOnce() const { return m_mostDue; }
    void splitNextReply(int firstPieceLength, int gapMs);
    void corruptNextReply(int position, quint8 value);  // position from 1
    void cutNextReply(int length);                      // only the first length bytes
    void appendToNextReply(const QByteArray& extra) { m_extra += extra; }
    // At the occurrence-th time the message arrives from now the instrument falls silent for
    // good, that message unanswered, or vanishes, or answers that message with garbage (every
    // byte of its reply turned to '?') and goes on. Cleared by resetFaults().
    enum class FailAt { Silent, Vanish, Garbage };
    void failAtMessage(const QByteArray& message, int occurrence, FailAt how);

    // The line as the terminal holds it (read from the master side).
    int baudRate() const;
    bool hardwareFlowControl() const;
    bool softwareFlowControl() const;
    // A generator set for 7 data bits cannot take a byte above 0x7F: each is counted.
    void setSevenBits(bool on) { m_sevenBits = on; }
    int bytesAbove7F() const { return m_above7F; }

    // Messages a make did not expect, as received.
    QList<QByteArray> unexpected() const { return m_unexpected; }

    // Back to a quiet generator: faults, rules kept, logs and pending input cleared.
    void resetFaults();

    // The message up to the terminator, removed from pending with it; none while incomplete.
    static std::optional<QByteArray> TakeUntil(QByteArray& pending, const QByteArray& terminator);
    // The next message of a generator that takes single control bytes and STX-ETX frames:
    // the control byte, or 0 and the frame's body; a stray byte is noted and dropped.
    struct Framed {
        char control = 0;
        QByteArray body;
    };
    std::optional<Framed> TakeFramed(QByteArray& pending, const QByteArray& controls);

signals:
    // A make that drives a display put a colour or grey on it (levels 0..255).
    void colourShown(int red, int green, int blue);
    void bytesReceived(const QByteArray& bytes);
    void replyWritten(const QByteArray& reply);  // the last byte of a reply is out

protected:
    void noteUnexpected(const QByteArray& message) { m_unexpected.append(message); }
    // Called after each read, once the rules have run; a make may look at pending too.
    virtual void onReceived() {}
    // Queues a reply under the faults set.
    void answer(QByteArray reply);

private:
    void onReadable();
    void runRules();
    void writePiece(const QByteArray& bytes, bool last, const QByteArray& whole);
    void closeFds();

    SimPty m_pty;
    QString m_error;
    QList<Rule> m_rules;
    QByteArray m_pending;
    QByteArray m_received;
    QList<QByteArray> m_held;
    QList<QByteArray> m_unexpected;
    int m_generation = 0;  // replies on their way belong to one terminal

    QMetaObject::Connection m_failTrigger;
    bool m_silent = false;
    bool m_holding = false;
    int m_delayMs = 0;
    int m_splitAt = -1;
    int m_splitGapMs = 0;
    int m_corruptAt = 0;
    quint8 m_corruptValue = 0;
    int m_cutAt = -1;
    bool m_garbleNext = false;
    QByteArray m_extra;
    qint64 m_busyUntilMs = 0;   // when the reply last queued goes out
    int m_due = 0;
    int m_mostDue = 0;
    bool m_sevenBits = false;
    int m_above7F = 0;
};
