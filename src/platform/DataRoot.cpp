/*
 * Resolves the data root afresh at each call, so a changed environment applies at once, and joins
 * relative paths under it. Folder making checks one level before delegating to MakeFolders; folder
 * and file failure texts share WriteFailureText.
 */
#include "platform/DataRoot.h"

#include "platform/FileWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

QString DataRoot()
{
    const QString env = qEnvironmentVariable("OLVAN_DATA_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QFileInfo opt("/opt/OLVAN");
    if (opt.isDir() && opt.isWritable())
        return opt.absoluteFilePath();
    QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + "/.local/share";
    return QDir::cleanPath(user + "/OLVAN");
}

QString DataPath(const QString& relative)
{
    QString r = relative;
    // "\Heads\a.dat" becomes "Heads/a.dat", so DataPath gives "<root>/Heads/a.dat" rather than an
    // absolute path.
    r.replace('\\', '/');
    while (r.startsWith('/'))
        r.remove(0, 1);
    return QDir::cleanPath(DataRoot() + "/" + r);
}

bool MakeFolder(const QString& path, QString* reason)
{
    if (path.isEmpty()) {
        *reason = QStringLiteral("there is no data folder");
        return false;
    }
    // One level: a missing data root is not made again under the data.
    const QFileInfo parent(QFileInfo(path).absolutePath());
    if (!parent.isDir()) {
        *reason = qt_error_string(parent.exists() ? ENOTDIR : ENOENT);
        return false;
    }
    return MakeFolders(path, reason);
}

QString FolderFailureText(const QString& path, const QString& reason)
{
    return WriteFailureText(QStringLiteral("The folder"), path.isEmpty() ? QStringLiteral("the data root") : path, reason);
}

QString FileFailureText(const QString& path, const QString& reason)
{
    return WriteFailureText(QStringLiteral("The file"), path, reason);
}

QString SafeFileNamePart(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127) ? QChar('_') : c;
    return out;
}
