#include "platform/DataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
