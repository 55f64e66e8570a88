/*
 * Builds, tests for and removes the program's desktop autostart entry at one computed path. The
 * entry's text is assembled here, with the name escaped as a string value and the program path
 * quoted for the Exec key, then written as one file through WriteWholeFile. Removing treats an
 * absent entry as already removed.
 */
#include "platform/Autostart.h"

#include "platform/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kEntryFileName = "olvan-colorimeter.desktop";

// A value of a desktop entry's string key: backslash and control characters escaped.
QString StringValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // Each character is escaped on its own, so "a<tab>b" becomes "a\tb" as text.
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString AutostartEntryPath()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + "/.config";
    return QDir::cleanPath(config + "/autostart/" + kEntryFileName);
}

bool AutostartEntryExists() { return QFileInfo::exists(AutostartEntryPath()); }

// Quoting comes first, then "%" doubling, then string-value escaping, which doubles every
// backslash again: one backslash in the path ends up as four in the file.
QString DesktopExecArgument(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // "%" starts a field code anywhere in the line, quoted or not.
    quoted.replace('%', QStringLiteral("%%"));
    return StringValue(quoted);
}

bool WriteAutostartEntry(const QString& program, const QString& name, QString* reason)
{
    const QString path = AutostartEntryPath();
    // mkpath makes every missing level down to the autostart folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *reason = QStringLiteral("its folder cannot be made");
        return false;
    }
    const QString text = "[Desktop Entry]\nType=Application\nName=" + StringValue(name)
                         + "\nExec=" + DesktopExecArgument(program) + "\nTerminal=false\n";
    return WriteWholeFile(path, text.toUtf8(), reason);
}

bool RemoveAutostartEntry(QString* reason)
{
    QFile file(AutostartEntryPath());
    // A missing file counts as removed; reason is set only when removal fails.
    if (!file.exists() || file.remove())
        return true;
    *reason = file.errorString();
    return false;
}
