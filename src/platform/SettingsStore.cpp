#include "platform/SettingsStore.h"
#include "platform/IniText.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <memory>

namespace {

QString g_damageReport;  // said once at start-up, then emptied
const QString CR = QStringLiteral("\r");

// A line the store cannot parse makes it drop that line and, after an open quote,
// everything below it; the next save would then lose those settings for good. So such a
// file is kept as "<file>.bak" before anything is written, and every line that can be
// read is taken into the store.
QString SalvageDamagedFile(QSettings& settings)
{
    const QString path = settings.fileName();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const IniReading reading = ReadIniText(file.readAll());
    file.close();
    if (reading.damagedLines.isEmpty())
        return {};
    QStringList lines;
    for (int n : reading.damagedLines.mid(0, 10))
        lines << QString::number(n);
    if (reading.damagedLines.size() > 10)
        lines << "...";
    const QString backup = path + ".bak";
    QString kept;
    QFile::remove(backup);
    if (file.copy(backup))
        kept = "A copy of it was kept as" + CR + backup;
    else
        kept = "No copy of it could be kept as " + backup + " (" + file.errorString() + ").";
    settings.clear();
    for (const IniEntry& e : reading.entries)
        settings.setValue(e.section + "/" + e.key, e.value);
    return "The settings file" + CR + path + CR + "could not be read in full (line "
           + lines.join(", ") + " damaged)." + CR + kept + CR
           + "The program goes on with the settings it could read.";
}

class IniBackend : public SettingsBackend {
public:
    IniBackend() : m_settings(QSettings::IniFormat, QSettings::UserScope, "Olvan", kSettingsAppName)
    {
        g_damageReport = SalvageDamagedFile(m_settings);
    }
    explicit IniBackend(const QString& path) : m_settings(path, QSettings::IniFormat)
    {
        g_damageReport = SalvageDamagedFile(m_settings);
    }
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

std::unique_ptr<IniBackend> g_fileBackend;  // a settings file other than the user's

IniBackend& ini()
{
    if (g_fileBackend)
        return *g_fileBackend;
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

QString TakeSettingsFileReport()
{
    if (g_backend)
        return {};
    ini();  // opening the file finds the damage
    QString report;
    report.swap(g_damageReport);
    return report;
}

void UseSettingsFile(const QString& path)
{
    g_fileBackend.reset();
    g_damageReport.clear();
    if (!path.isEmpty())
        g_fileBackend = std::make_unique<IniBackend>(path);
}
