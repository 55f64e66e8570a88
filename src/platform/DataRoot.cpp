#include "platform/DataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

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
    std::error_code ec;
    if (std::filesystem::create_directory(std::filesystem::path(path.toStdString()), ec))
        return true;
    if (!ec && QFileInfo(path).isDir())
        return true;  // made meanwhile
    *reason = ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("a file of that name is in the way");
    return false;
}

QString FolderFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("The folder\r") + path + QStringLiteral("\rcannot be made: ") + reason + ".";
}

QString FileFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("The file\r") + path + QStringLiteral("\rcannot be written: ") + reason + ".";
}

QString SafeFileNamePart(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127) ? QChar('_') : c;
    return out;
}
