/*
 * Runs a set of simulated heads, each on its own pseudo-terminal, numbered from 1. Per head it
 * counts answer-awaiting requests still unanswered, can delay reading replies by a reading time,
 * and can write the heads' paths into the port settings, restoring them on restorePorts() or
 * destruction.
 */
#include "sim/SimStation.h"

#include "platform/SettingsStore.h"


SimStation::SimStation(int heads)
{
    // The head count is clamped to 1..kMaxHeads; only the first start error is kept.
    const int n = qBound(1, heads, kMaxHeads);
    for (int k = 1; k <= n; ++k) {
        auto head = std::make_unique<SimHead>();
        head->setSerial(SerialOf(k));
        if (!head->start() && m_error.isEmpty())
            m_error = QStringLiteral("head %1: %2").arg(k).arg(head->errorString());
        m_heads.push_back(std::move(head));
    }
    m_readingMs = QList<int>(count(), 0);
    clearRequestsHeld();
    for (int k = 1; k <= count(); ++k)
        watchRequests(k);
}

namespace {
// Commands a head answers with a reply naming them.
bool AwaitsAnswer(const QByteArray& command)
{
    return command == "N5" || command == "N7" || command == "P4" || command == "D1";
}
} // namespace

void SimStation::watchRequests(int k)
{
    SimHead* h = &head(k);
    // Each message is announced before the head answers it: a reading's answer waits its
    // reading time, after whatever the head is still sending.
    m_watching << QObject::connect(h, &SimHead::messageReceived, h, [this, h, k](const QByteArray& raw) {
        const QByteArray command = raw.trimmed();
        // Only the readings N5 and N7 get the reading time as extra delay.
        if ((command == "N5" || command == "N7") && m_readingMs[k - 1] > 0)
            h->delayNextReply(m_readingMs[k - 1]);
        if (AwaitsAnswer(command)) {
            // The count rises per request and falls when a reply starting with such a command is
            // written, so the most held is the peak of unanswered requests.
            const int held = ++m_held[k - 1];
            m_mostHeld[k - 1] = std::max(m_mostHeld[k - 1], held);
        }
    });
    m_watching << QObject::connect(h, &SimHead::replyWritten, h, [this, k](const QByteArray& reply) {
        // Never goes below 0, e.g. for a reply naming a command that was never counted.
        if (AwaitsAnswer(reply.left(2)) && m_held[k - 1] > 0)
            --m_held[k - 1];
    });
}

void SimStation::setReadingTime(int ms)
{
    for (int k = 1; k <= count(); ++k)
        setReadingTime(k, ms);
}

// Negative times count as 0.
void SimStation::setReadingTime(int k, int ms) { m_readingMs[k - 1] = std::max(0, ms); }

void SimStation::clearRequestsHeld()
{
    m_held = QList<int>(count(), 0);
    m_mostHeld = QList<int>(count(), 0);
}

SimStation::~SimStation()
{
    for (const QMetaObject::Connection& c : std::as_const(m_watching))
        QObject::disconnect(c);
    restorePorts();
}

bool SimStation::isRunning() const
{
    for (const auto& h : m_heads)
        if (!h->isRunning())
            return false;
    return true;
}

void SimStation::mapPorts(int first)
{
    // take() keeps the first keys found, so mapping twice still restores the ones from before.
    m_savedPorts.take();
    for (int k = 1; k <= count(); ++k)
        SaveSetting(QStringLiteral("Ports"), QStringLiteral("Comm%1").arg(first + k - 1), head(k).devicePath());
    m_mapped = true;
}

void SimStation::mapBoxPorts(int first)
{
    for (int k = 1; k <= count(); ++k) {
        const QString key = QStringLiteral("gintMultiColorPortNoPanel%1").arg(k);
        // Only the first old value of each key is saved, for the same reason.
        if (!m_savedBoxPorts.contains(key))
            m_savedBoxPorts[key] = GetSetting(QStringLiteral("Settings"), key);
        SaveSetting(QStringLiteral("Settings"), key, QString::number(first + k - 1));
    }
    m_mapped = true;
}

void SimStation::restorePorts()
{
    // Nothing to restore unless a map call ran since the last restore.
    if (!m_mapped)
        return;
    m_savedPorts.putBack();
    for (auto it = m_savedBoxPorts.cbegin(); it != m_savedBoxPorts.cend(); ++it)
        SaveSetting(QStringLiteral("Settings"), it.key(), it.value());
    FlushSettings();
    m_savedBoxPorts.clear();
    m_mapped = false;
}

void SimStation::traceReadings(bool on)
{
    for (const QMetaObject::Connection& c : std::as_const(m_tracing))
        QObject::disconnect(c);
    m_tracing.clear();
    // Request counts start again whether tracing is turned on or off.
    m_requests = QList<int>(count(), 0);
    if (!on)
        return;
    for (int k = 1; k <= count(); ++k) {
        SimHead* h = &head(k);
        // Each message is announced before the head answers it.
        m_tracing << QObject::connect(h, &SimHead::messageReceived, h, [this, h, k](const QByteArray& raw) {
            const QByteArray command = raw.trimmed();
            // Each reading request sets the head's middle value to the request's number, e.g. the
            // third N5 gives 50, 3, 50.
            if (command == "N5" || command == "N7")
                h->setXYZ(50, ++m_requests[k - 1], 50);
        });
    }
}
