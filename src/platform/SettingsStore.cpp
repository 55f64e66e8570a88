#include "platform/SettingsStore.h"
#include "platform/FileWrites.h"
#include "platform/IniText.h"
#include "platform/MessageSink.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <cctype>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// What tells that the settings file changed under the store: another program's save (the
// simulator tools', a second copy of this program) replaces it, so its inode, size or time moves.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileStamp StampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_ino, st.st_size, st.st_mtim};
}

QString g_damageReport;  // said once at start-up, then emptied
const QString CR = QStringLiteral("\r");

std::function<void(const QString&)> g_sayFailure;

// A failed save is said where the program says things; without a sayer (early start-up,
// tests of the store alone) the scripted sink, if any, hears it.
void SaySettingsFailure(const QString& text)
{
    if (g_sayFailure)
        g_sayFailure(text);
    else if (MessageSink* sink = CurrentMessageSink())
        sink->show(text, 0, {});
}

// A value as the store writes it: escapes for quotes, backslashes and control characters,
// quoted when it holds a separator or starts or ends with a blank, "@" doubled at its start.
QByteArray EscapedValue(const QString& text)
{
    static const char* const kHex = "0123456789abcdef";
    const QString value = text.startsWith('@') ? "@" + text : text;
    QByteArray out;
    bool quote = false;
    bool escapeNextHexDigit = false;  // "\x1" followed by "2" would read as "\x12"
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value.at(i).unicode();
        if (u == ';' || u == ',' || u == '=')
            quote = true;
        if (escapeNextHexDigit && u < 0x80 && std::isxdigit(int(u))) {
            out += "\\x";
            out += kHex[(u >> 4) & 0xf];
            out += kHex[u & 0xf];
            continue;
        }
        escapeNextHexDigit = false;
        switch (u) {
        case 7: out += "\\a"; break;
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 11: out += "\\v"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (u <= 0x1f || u == 0x7f) {
                out += "\\x";
                out += kHex[(u >> 4) & 0xf];
                out += kHex[u & 0xf];
                escapeNextHexDigit = true;
            } else {
                // A character beyond the first 65536 is two UTF-16 units, written as one.
                const qsizetype units = value.at(i).isHighSurrogate() && i + 1 < value.size()
                                                && value.at(i + 1).isLowSurrogate() ? 2 : 1;
                out += QStringView(value).mid(i, units).toUtf8();
                i += units - 1;
            }
        }
    }
    if (quote || value.startsWith(' ') || value.endsWith(' '))
        return '"' + out + '"';
    return out;
}

// A section or key name as the store writes it: letters, digits, "-", "_" and "." as they
// are, every other byte of its UTF-8 percent-encoded.
QByteArray EscapedName(const QString& name) { return name.toUtf8().toPercentEncoding("", "~"); }

// The settings in the file's own text, sections in the order first met.
QByteArray IniTextOf(const QList<IniEntry>& entries)
{
    QStringList sections;
    for (const IniEntry& e : entries)
        if (!sections.contains(e.section))
            sections << e.section;
    QByteArray text;
    for (const QString& section : sections) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + EscapedName(section) + "]\n";
        for (const IniEntry& e : entries)
            if (e.section == section)
                text += EscapedName(e.key) + '=' + EscapedValue(e.value) + '\n';
    }
    return text;
}

// The settings file: read once, changed in memory, and written whole through the one
// writer, so a refused write (a full disk) leaves the file on disk as it was. A save
// re-reads the file first, so a key another program changed meanwhile and this one did
// not is kept as the other program wrote it.
class IniBackend : public SettingsBackend {
public:
    explicit IniBackend(const QString& path) : m_path(path) { g_damageReport = Load(); }
    ~IniBackend() override
    {
        *m_alive = false;
        QString unsaid;   // at exit there is no one left to tell
        if (!m_changed.isEmpty() || !m_removed.isEmpty())
            Write(&unsaid);   // the earlier file stays whole when refused
    }
    bool contains(const QString& section, const QString& key) override
    {
        Refresh();
        return Find(section, key) != nullptr;
    }
    QString get(const QString& section, const QString& key) override
    {
        Refresh();
        const IniEntry* e = Find(section, key);
        return e ? e->value : QString();
    }
    void save(const QString& section, const QString& key, const QString& value) override
    {
        Drop(m_removed, section, key);
        Set(m_entries, {section, key, value});
        Set(m_changed, {section, key, value});
        ScheduleWrite();
    }
    void remove(const QString& section, const QString& key) override
    {
        Drop(m_entries, section, key);
        Drop(m_changed, section, key);
        Set(m_removed, {section, key, {}});
        ScheduleWrite();
    }
    void flush() override { Write(nullptr); }
    bool Write(QString* failure)
    {
        m_writeScheduled = false;
        const bool ownChanges = !m_changed.isEmpty() || !m_removed.isEmpty();
        if (!ownChanges && !m_rewrite)
            return true;
        // Another program's changes since are kept: the file is read again first (a file
        // that is there but cannot be read is not written over).
        QString reason;
        QByteArray now;
        const bool read = !ownChanges || ReadAll(&now, &reason);
        QList<IniEntry> merged = !ownChanges ? m_entries : ReadIniText(now).entries;
        for (const IniEntry& e : m_changed)
            Set(merged, e);
        for (const IniEntry& e : m_removed)
            Drop(merged, e.section, e.key);
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!read || !MakeFolders(folder, &reason) || !WriteWholeFile(m_path, IniTextOf(merged), &reason)) {
            const QString text = WriteFailureText(QStringLiteral("The settings"), m_path, reason);
            if (failure) {
                *failure = text;   // the caller says it
            } else if (text != m_saidFailure) {
                m_saidFailure = text;
                SaySettingsFailure(text);
            }
            return false;   // kept in memory, written at the next save
        }
        m_entries = merged;
        m_stamp = StampOf(m_path);
        m_changed.clear();
        m_removed.clear();
        m_rewrite = false;
        m_saidFailure.clear();
        return true;
    }
    QString path() const { return m_path; }

private:
    // Reads see another program's saves, as they did through the settings library: the file
    // is read again when it changed, and this program's unsaved changes stay on top of it.
    void Refresh()
    {
        const FileStamp now = StampOf(m_path);
        if (now == m_stamp)
            return;
        QByteArray bytes;
        QString reason;
        if (!ReadAll(&bytes, &reason))
            return;   // unreadable for now: keep what was read before
        m_stamp = now;
        QList<IniEntry> entries;
        for (const IniEntry& e : ReadIniText(bytes).entries)
            Set(entries, e);
        for (const IniEntry& e : m_changed)
            Set(entries, e);
        for (const IniEntry& e : m_removed)
            Drop(entries, e.section, e.key);
        m_entries = entries;
    }
    // The file's bytes; a missing file is an empty one.
    bool ReadAll(QByteArray* bytes, QString* reason) const
    {
        QFile file(m_path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = file.errorString();
            return false;
        }
        *bytes = file.readAll();
        return true;
    }
    // A line the store cannot parse costs that line only: the file is kept as
    // "<file>.bak" before anything is written, and every line that can be read is taken.
    QString Load()
    {
        QByteArray bytes;
        QString unreadable;   // a save reads it again, and refuses to write over it
        m_stamp = StampOf(m_path);
        ReadAll(&bytes, &unreadable);
        const IniReading reading = ReadIniText(bytes);
        m_entries.clear();
        for (const IniEntry& e : reading.entries)
            Set(m_entries, e);   // a key given twice: the last one counts
        if (reading.damagedLines.isEmpty())
            return {};
        m_rewrite = true;
        QStringList lines;
        for (int n : reading.damagedLines.mid(0, 10))
            lines << QString::number(n);
        if (reading.damagedLines.size() > 10)
            lines << "...";
        const QString backup = m_path + ".bak";
        QString reason;
        const QString kept = WriteWholeFile(backup, bytes, &reason)
                                 ? "A copy of it was kept as" + CR + backup
                                 : "No copy of it could be kept as " + backup + " (" + reason + ").";
        return "The settings file" + CR + m_path + CR + "could not be read in full (line " + lines.join(", ")
               + " damaged)." + CR + kept + CR + "The program goes on with the settings it could read.";
    }
    const IniEntry* Find(const QString& section, const QString& key) const
    {
        for (const IniEntry& e : m_entries)
            if (e.section == section && e.key == key)
                return &e;
        return nullptr;
    }
    static void Set(QList<IniEntry>& entries, const IniEntry& entry)
    {
        for (IniEntry& e : entries)
            if (e.section == entry.section && e.key == entry.key) {
                e.value = entry.value;
                return;
            }
        entries.append(entry);
    }
    static void Drop(QList<IniEntry>& entries, const QString& section, const QString& key)
    {
        entries.removeIf([&](const IniEntry& e) { return e.section == section && e.key == key; });
    }
    // Saved at the next turn of the event loop, as a burst of saves is written once.
    void ScheduleWrite()
    {
        if (m_writeScheduled || !QCoreApplication::instance())
            return;
        m_writeScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = m_alive] {
            if (*alive && m_writeScheduled)
                Write(nullptr);
        });
    }

    QString m_path;
    QList<IniEntry> m_entries;
    QList<IniEntry> m_changed;   // saved since the last write
    QList<IniEntry> m_removed;   // removed since the last write (their values unused)
    FileStamp m_stamp;           // the file as last read or written
    bool m_rewrite = false;      // a damaged file is written back clean at the next write
    bool m_writeScheduled = false;
    QString m_saidFailure;       // said once until a write succeeds
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    IniBackend(const IniBackend&) = delete;
    IniBackend& operator=(const IniBackend&) = delete;
};

std::unique_ptr<IniBackend> g_fileBackend;  // a settings file other than the user's

IniBackend& ini()
{
    if (g_fileBackend)
        return *g_fileBackend;
    static IniBackend backend(
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Olvan", kSettingsAppName).fileName());
    return backend;
}

SettingsBackend* g_backend = nullptr;

SettingsBackend& backend() { return g_backend ? *g_backend : ini(); }

} // namespace

bool HasSetting(const QString& section, const QString& key) { return backend().contains(section, key); }

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    SettingsBackend& b = backend();
    return b.contains(section, key) ? b.get(section, key) : defaultValue;
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    backend().save(section, key, value);
}

void RemoveSetting(const QString& section, const QString& key) { backend().remove(section, key); }

bool FlushSettings(QString* failure)
{
    if (g_backend)
        return g_backend->flush(), true;
    return ini().Write(failure);
}

void SetSettingsFailureSayer(std::function<void(const QString&)> say) { g_sayFailure = std::move(say); }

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
