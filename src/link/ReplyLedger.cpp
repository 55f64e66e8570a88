#include "link/ReplyLedger.h"

#include "platform/TimeSeam.h"

#include <algorithm>

void ReplyLedger::Sent(Shape reply, qint64 patienceMs, long run, qint64 soonestMs)
{
    const bool sameExchange = m_sends > 0 && run == m_run && reply.bytes == m_shape.bytes
                              && reply.closing == m_shape.closing && reply.closings == m_shape.closings
                              && reply.trailing == m_shape.trailing;
    if (!sameExchange)
        m_sends = 0;
    if (!Owes())
        m_owed.clear();  // long past its time: a new send does not revive it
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
    const int others = m_sends - 1;
    m_sends = 0;
    OweFullReplies(others);
    Heard();
}

void ReplyLedger::Abandon(const QByteArray& inHand)
{
    if (m_sends <= 0)
        return;
    if (!Owes())
        m_owed.clear();
    // Given up after the line was quiet past the patience (a time-out): nothing of it is still awaited.
    if (TimeSeam::NowMs() - m_lastHeardMs > m_patienceMs) {
        m_sends = 0;
        return;
    }
    Debt first{m_shape, 0, 0, 0, m_patienceMs};
    if (m_shape.closing == 0) {
        first.bytesLeft = std::max(0, m_shape.bytes - int(inHand.size()));
    } else {
        first.closingsLeft = std::max(0, m_shape.closings - int(inHand.count(m_shape.closing)));
        const qsizetype after = inHand.size() - 1 - inHand.lastIndexOf(m_shape.closing);
        first.trailingLeft = first.closingsLeft > 0 ? m_shape.trailing : std::max(0, m_shape.trailing - int(after));
    }
    const int others = m_sends - 1;
    m_sends = 0;
    if (first.bytesLeft > 0 || first.closingsLeft > 0 || first.trailingLeft > 0)
        m_owed.push_back(first);
    OweFullReplies(others);
    Heard();
}

bool ReplyLedger::EndRun(long run)
{
    if (m_sends <= 0 || m_run != run)
        return false;
    Abandon();
    return true;
}

void ReplyLedger::OweFullReplies(int count)
{
    for (int i = 0; i < count; ++i)
        m_owed.push_back(Debt{m_shape, m_shape.closing ? 0 : m_shape.bytes, m_shape.closing ? m_shape.closings : 0,
                              m_shape.closing ? m_shape.trailing : 0, m_patienceMs});
}

void ReplyLedger::Heard() { m_lastHeardMs = TimeSeam::NowMs(); }

QByteArray ReplyLedger::DropOwed(QByteArray& got)
{
    QByteArray dropped;
    if (got.isEmpty())
        return dropped;
    if (!Owes())
        m_owed.clear();   // long past its time: what comes now is no owed reply
    Heard();
    while (!m_owed.empty() && !got.isEmpty()) {
        Debt& d = m_owed.front();
        qsizetype n = 0;
        if (d.shape.closing == 0) {
            n = std::min<qsizetype>(d.bytesLeft, got.size());
            d.bytesLeft -= int(n);
        } else {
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
        if (d.bytesLeft <= 0 && d.closingsLeft <= 0 && d.trailingLeft <= 0)
            m_owed.pop_front();
    }
    return dropped;
}

bool ReplyLedger::Owes() const
{
    return !m_owed.empty() && TimeSeam::NowMs() - m_lastHeardMs <= m_owed.front().patienceMs;
}

int ReplyLedger::OwedReplies() const { return Owes() ? int(m_owed.size()) : 0; }

void ReplyLedger::Forget()
{
    m_owed.clear();
    m_sends = 0;
}

bool ReplyLedger::TooSoonForAnswer() const
{
    return m_sends > 0 && TimeSeam::NowMs() - m_lastSendMs < m_soonestMs;
}
