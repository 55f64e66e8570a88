#include "platform/SettingsStore.h"

#include <QSettings>

namespace {

class IniBackend : public SettingsBackend {
public:
    IniBackend() : m_settings(QSettings::IniFormat, QSettings::UserScope, "Olvan", kSettingsAppName) {}
    bool contains(const QString& section, const QString& key) override
    {
        return m_settings.contains(section + "/" + key);
    }
    QString get(const QString& section, const QString& key) override
    {
        return m_settings.value(section + "/" + key).toString();
    }
    void save(const QString& section, const QString& key, const QString& value) override
    {
        m_settings.setValue(section + "/" + key, value);
    }
    void flush() override { m_settings.sync(); }
    QString path() const { return m_settings.fileName(); }

private:
    QSettings m_settings;
};

IniBackend& ini()
{
    static IniBackend backend;
    return backend;
}

SettingsBackend* g_backend = nullptr;

SettingsBackend& backend() { return g_backend ? *g_backend : ini(); }

} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    SettingsBackend& b = backend();
    return b.contains(section, key) ? b.get(section, key) : defaultValue;
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    backend().save(section, key, value);
}

void FlushSettings() { backend().flush(); }

QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString DoubleText(double value) { return QString::number(value, 'g', 15); }

void SetSettingsBackend(SettingsBackend* b) { g_backend = b; }

QString SettingsFilePath() { return ini().path(); }
