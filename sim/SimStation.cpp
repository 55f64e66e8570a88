#include "sim/SimStation.h"

#include "platform/SettingsStore.h"

#include <QStringList>

namespace {
constexpr int kHighestCommNumber = 16;   // "Comm1".."Comm16"
} // namespace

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

void SimStation::mapBoxPorts(int first)
{
    for (int k = 1; k <= count(); ++k) {
        const QString key = QStringLiteral("gintMultiColorPortNoPanel%1").arg(k);
        if (!m_savedBoxPorts.contains(key))
            m_savedBoxPorts[key] = GetSetting(QStringLiteral("Settings"), key);
        SaveSetting(QStringLiteral("Settings"), key, QString::number(first + k - 1));
    }
    m_mapped = true;
}

void SimStation::restorePorts()
{
    if (!m_mapped)
        return;
    FlushSettings();   // what the program stored meanwhile
    const QString ports = QStringLiteral("Ports");
    QStringList restored;
    for (auto it = m_savedPorts.cbegin(); it != m_savedPorts.cend(); ++it) {
        SaveSetting(ports, it.key(), it.value());
        if (!it.value().isEmpty())
            restored << it.value();
    }
    for (int n = 1; n <= kHighestCommNumber; ++n) {
        const QString key = QStringLiteral("Comm%1").arg(n);
        if (!m_savedPorts.contains(key) && restored.contains(GetSetting(ports, key)))
            SaveSetting(ports, key, QString());
    }
    for (auto it = m_savedBoxPorts.cbegin(); it != m_savedBoxPorts.cend(); ++it)
        SaveSetting(QStringLiteral("Settings"), it.key(), it.value());
    FlushSettings();
    m_savedPorts.clear();
    m_savedBoxPorts.clear();
    m_mapped = false;
}
