#include "sim/SimStation.h"

#include "platform/SettingsStore.h"

SimStation::SimStation(int heads)
{
    const int n = qBound(1, heads, kMaxHeads);
    for (int k = 1; k <= n; ++k) {
        auto head = std::make_unique<SimHead>();
        head->setSerial(SerialOf(k));
        if (!head->start() && m_error.isEmpty())
            m_error = QStringLiteral("head %1: %2").arg(k).arg(head->errorString());
        m_heads.push_back(std::move(head));
    }
}

SimStation::~SimStation() { restorePorts(); }

bool SimStation::isRunning() const
{
    for (const auto& h : m_heads)
        if (!h->isRunning())
            return false;
    return true;
}

void SimStation::mapPorts(int first)
{
    for (int k = 1; k <= count(); ++k) {
        const QString key = QStringLiteral("Comm%1").arg(first + k - 1);
        if (!m_savedPorts.contains(key))
            m_savedPorts[key] = GetSetting(QStringLiteral("Ports"), key);
        SaveSetting(QStringLiteral("Ports"), key, head(k).devicePath());
    }
    m_mapped = true;
}

void SimStation::restorePorts()
{
    if (!m_mapped)
        return;
    for (auto it = m_savedPorts.cbegin(); it != m_savedPorts.cend(); ++it)
        SaveSetting(QStringLiteral("Ports"), it.key(), it.value());
    m_savedPorts.clear();
    m_mapped = false;
}
