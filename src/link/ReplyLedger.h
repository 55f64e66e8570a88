#pragma once
// What one device link still owes. Every link (the head, each station box, the reference
// instruments, the generators, the CA-100, the heater board, the light source) keeps one:
// the exchange on its way and the run that asked for it, and the replies still owed for
// sends whose exchange ended without them (Stop, Hold, a time-out's resend, a run's end).
//
// Owed replies are counted in replies, each a number of bytes or running up to a closing
// byte. One is awaited until it is in, or until the line has been quiet for as long as the
// link would wait for that reply in its own exchange (its patience: sends x time-out, or the
// measuring time the device announced); never a shorter fixed window. Its bytes are dropped as
// they come, so no later request takes them for its answer. Closing and opening the port again
// on the same device keeps the debt; only another device (or none) forgets it.
#include <QByteArray>
#include <QString>
#include <deque>

class ReplyLedger {
public:
    // How a reply ends: after a number of bytes, or at its count-th closing byte and the
    // `trailing` bytes that follow it (a checksum).
    struct Shape {
        int bytes = 0;
        char closing = 0;
        int closings = 1;
        int trailing = 0;
        static Shape Length(int n) { return {n, 0, 1, 0}; }
        static Shape ClosedBy(char c, int count = 1, int trailing = 0) { return {0, c, count, trailing}; }
    };

    // A request went out, first send or a resend of the exchange on its way (another shape
    // or run starts a new exchange). `patienceMs` is how long a quiet line is waited for its
    // reply; `soonestMs` the least time the device takes to answer it (0: any time).
    void Sent(Shape reply, qint64 patienceMs, long run = 0, qint64 soonestMs = 0);
    // The exchange's reply is in: the replies its other sends may still bring are owed.
    void Answered();
    // The exchange on its way is given up with `inHand` of its first reply collected: the
    // rest of that reply, and the reply of each later send of it, are owed.
    void Abandon(const QByteArray& inHand = {});
    // As Abandon, for an exchange given up at its time-out: when the device has been silent for
    // the whole patience since the exchange began (its resends included), nothing of it is still
    // awaited.
    void GiveUp(const QByteArray& inHand = {});
    // The exchange on its way ends and nothing of it can still come (a stream the stop ends at
    // once); what earlier exchanges owe stays owed.
    void Dropped() { m_sends = 0; }
    // A reply already coming that no exchange waits for (a streamed frame begun before its
    // reader started over), `inHand` of it collected: the rest of it is owed.
    void OweRest(Shape reply, qint64 patienceMs, const QByteArray& inHand = {});
    // Replies a send brings that nobody awaits (the acknowledgements of a fire-and-forget
    // command): owed from now on, the exchange on its way (if any) left as it is.
    void Owe(Shape reply, qint64 patienceMs, int count = 1);

    // Bytes that came on the line: the owed ones are taken off the front (and returned), the
    // rest stay for the exchange on its way.
    QByteArray DropOwed(QByteArray& got);
    // Replies still owed, and the line not quiet past their patience.
    bool Owes() const;
    int OwedReplies() const;
    // The device showed it owes nothing more (a reply now coming names the exchange on its
    // way, and it answers in turn): the debts go, the exchange on its way stays.
    void Forgive() { m_owed.clear(); }
    // Nothing can still come: the device is gone, or the link starts over on a new hook-up.
    void Forget();
    // The link's port is on `device` now (at each send, and when it is opened again; empty: no
    // port). The device the debt is owed by still owes it; another device, or none, owes
    // nothing: debt and exchange are forgotten, and true is returned.
    bool Attach(const QString& device);

    bool OnItsWay() const { return m_sends > 0; }
    long Run() const { return m_run; }
    int Sends() const { return m_sends; }
    // Bytes came sooner after the last send than the device could answer it: no answer to it.
    bool TooSoonForAnswer() const;

private:
    struct Debt {
        Shape shape;
        int bytesLeft = 0;     // by length: still to come
        int closingsLeft = 0;  // by closing byte: still to come
        int trailingLeft = 0;  // after the last closing byte
        qint64 patienceMs = 0;
    };
    void OweWholeReplies(Shape reply, qint64 patienceMs, int count);
    void OweRestOfReply(Shape reply, qint64 patienceMs, const QByteArray& inHand);
    void Heard();
    void ForgetExpired();

    std::deque<Debt> m_owed;
    Shape m_shape;
    qint64 m_patienceMs = 0;
    qint64 m_soonestMs = 0;
    qint64 m_lastSendMs = 0;
    qint64 m_lastHeardMs = 0;
    qint64 m_lastByteMs = 0;        // the device's last byte
    qint64 m_exchangeStartMs = 0;   // the first send of the exchange on its way
    int m_sends = 0;
    long m_run = 0;
    QString m_device;   // the device the debt is owed by
};
