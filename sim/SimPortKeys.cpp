/*
 * take() records the Ports keys Comm1 to Comm16 once; putBack() flushes, rewrites only the keys
 * that differ from what was found, flushes again and forgets them so a later take() records
 * afresh.
 */
#include "sim/SimPortKeys.h"

#include "platform/SettingsStore.h"

namespace {
const QString kPorts = QStringLiteral("Ports");
QString Key(int n) { return QStringLiteral("Comm%1").arg(n); }
} // namespace

void SimPortKeys::take()
{
    if (m_found)
        return;
    m_found.emplace();
    for (int n = 1; n <= kHighestCommNumber; ++n)
        (*m_found)[n] = GetSetting(kPorts, Key(n));
}

void SimPortKeys::putBack()
{
    if (!m_found)
        return;
    FlushSettings();   // what the program stored meanwhile
    for (int n = 1; n <= kHighestCommNumber; ++n)
        if (GetSetting(kPorts, Key(n)) != (*m_found)[n])
            SaveSetting(kPorts, Key(n), (*m_found)[n]);
    FlushSettings();
    m_found.reset();
}
