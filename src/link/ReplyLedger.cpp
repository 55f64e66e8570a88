/*
 * Keeps the exchange on its way (send count, shape, run, send and start times) beside a queue of
 * debts for replies nobody waits for any more. Sent, Answered, Abandon and GiveUp end or extend
 * the exchange, turning its unanswered sends into whole or partial debts; DropOwed then takes
 * incoming bytes off the front debt first. Most mutating calls first run ForgetExpired, so a debt
 * already past its patience is cleared before the line is heard again, then stamp the line as
 * heard.
 */
#include "link/ReplyLedger.h"

#include "platform/TimeSeam.h"

#include <algorithm>

void ReplyLedger::Sent(Shape reply, qint64 patienceMs, long run, qint64 soonestMs)
{
    ForgetExpired();
    // Same run and same shape with sends counted means a resend; anything else restarts the count
    // and the exchange's start time.
    const bool sameExchange = m_sends > 0 && run == m_run && reply.bytes == m_shape.bytes
                              && reply.closing == m_shape.closing && reply.closings == m_shape.closings
                              && reply.trailing == m_shape.trailing;
    if (!sameExchange) {
        m_sends = 0;
        m_exchangeStartMs = TimeSeam::NowMs();
    }
    ++m_sends;
    m_shape = reply;
    m_patienceMs = patienceMs;
    m_soonestMs = soonestMs;
    m_run = run;
    m_lastSendMs = TimeSeam::NowMs();
    Heard();
}

void ReplyLedger::Answered()
{
    ForgetExpired();
    // The reply that came in answers one send; e.g. three sends leave two whole replies owed.
    const int others = m_sends - 1;
    m_sends = 0;
    OweWholeReplies(m_shape, m_patienceMs, others);
    Heard();
}

void ReplyLedger::Abandon(const QByteArray& inHand)
{
    if (m_sends <= 0)
        return;
    ForgetExpired();
    const int others = m_sends - 1;
    m_sends = 0;
    OweRestOfReply(m_shape, m_patienceMs, inHand);
    OweWholeReplies(m_shape, m_patienceMs, others);
    Heard();
}

void ReplyLedger::GiveUp(const QByteArray& inHand)
{
    // The device's silence since the exchange began (or since its last byte) is what counts;
    // the link's own resends do not make the line less quiet.
    if (m_sends > 0 && TimeSeam::NowMs() - std::max(m_exchangeStartMs, m_lastByteMs) >= m_patienceMs) {
        // The line stayed quiet for a whole patience, so the exchange's replies are not expected
        // any more.
        m_sends = 0;   // outwaited: nothing of it is still awaited
        return;
    }
    Abandon(inHand);
}

void ReplyLedger::OweRest(Shape reply, qint64 patienceMs, const QByteArray& inHand)
{
    ForgetExpired();
    OweRestOfReply(reply, patienceMs, inHand);
    Heard();
}

void ReplyLedger::OweRestOfReply(Shape reply, qint64 patienceMs, const QByteArray& inHand)
{
    Debt rest{reply, 0, 0, 0, patienceMs};
    if (reply.closing == 0) {
        rest.bytesLeft = std::max(0, reply.bytes - int(inHand.size()));
    } else {
        rest.closingsLeft = std::max(0, reply.closings - int(inHand.count(reply.closing)));
        // Bytes after the last closing byte; e.g. closing CR, two trailing, "AB\rX": none left to
        // close, after = 4-1-2 = 1, so one trailing byte is still owed.
        const qsizetype after = inHand.size() - 1 - inHand.lastIndexOf(reply.closing);
        rest.trailingLeft = rest.closingsLeft > 0 ? reply.trailing : std::max(0, reply.trailing - int(after));
    }
    // A reply already fully in hand owes nothing and adds no debt.
    if (rest.bytesLeft > 0 || rest.closingsLeft > 0 || rest.trailingLeft > 0)
        m_owed.push_back(rest);
}

void ReplyLedger::Owe(Shape reply, qint64 patienceMs, int count)
{
    ForgetExpired();
    OweWholeReplies(reply, patienceMs, count);
    Heard();
}

void ReplyLedger::OweWholeReplies(Shape reply, qint64 patienceMs, int count)
{
    // Length debts count only bytes, closing debts only closings and trailing bytes.
    for (int i = 0; i < count; ++i)
        m_owed.push_back(Debt{reply, reply.closing ? 0 : reply.bytes, reply.closing ? reply.closings : 0,
                              reply.closing ? reply.trailing : 0, patienceMs});
}

void ReplyLedger::Heard() { m_lastHeardMs = TimeSeam::NowMs(); }

void ReplyLedger::ForgetExpired()
{
    // Debts past their patience stay forgiven: hearing the line again does not revive them.
    if (!Owes())
        m_owed.clear();
}

QByteArray ReplyLedger::DropOwed(QByteArray& got)
{
    QByteArray dropped;
    if (got.isEmpty())
        return dropped;
    ForgetExpired();   // long past its time: what comes now is no owed reply
    Heard();
    m_lastByteMs = m_lastHeardMs;
    while (!m_owed.empty() && !got.isEmpty()) {
        Debt& d = m_owed.front();
        qsizetype n = 0;
        if (d.shape.closing == 0) {
            n = std::min<qsizetype>(d.bytesLeft, got.size());
            d.bytesLeft -= int(n);
        } else {
            // Trailing bytes are counted only once every closing byte has passed; a debt split
            // over chunks resumes from its remaining counts.
            while (n < got.size() && d.closingsLeft > 0) {
                if (got.at(n++) == d.shape.closing)
                    --d.closingsLeft;
            }
            while (n < got.size() && d.closingsLeft <= 0 && d.trailingLeft > 0) {
                ++n;
                --d.trailingLeft;
            }
        }
        dropped += got.left(n);
        got.remove(0, n);
        // A debt only partly paid stays at the front for the next chunk.
        if (d.bytesLeft <= 0 && d.closingsLeft <= 0 && d.trailingLeft <= 0)
            m_owed.pop_front();
    }
    return dropped;
}

bool ReplyLedger::Owes() const
{
    // Patience runs from the last time the line was heard, using the front debt's patience.
    return !m_owed.empty() && TimeSeam::NowMs() - m_lastHeardMs <= m_owed.front().patienceMs;
}

int ReplyLedger::OwedReplies() const { return Owes() ? int(m_owed.size()) : 0; }

void ReplyLedger::Forget()
{
    m_owed.clear();
    m_sends = 0;
}

bool ReplyLedger::Attach(const QString& device)
{
    // An empty device never matches, so detaching always forgets.
    if (!device.isEmpty() && device == m_device)
        return false;
    Forget();
    m_device = device;
    return true;
}

bool ReplyLedger::TooSoonForAnswer() const
{
    return m_sends > 0 && TimeSeam::NowMs() - m_lastSendMs < m_soonestMs;
}
