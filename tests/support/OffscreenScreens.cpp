/*
 * Writes a screens.json for Qt's offscreen platform, with one screen per rectangle named A, B, C
 * in order, each at 96 dpi and scale 1. It then sets QT_QPA_PLATFORM to that file, which only
 * takes effect if set before the application is made.
 */
#include "support/OffscreenScreens.h"

#include <QFile>
#include <QStringList>

bool UseOffscreenScreens(const QTemporaryDir& dir, const QList<QRect>& screens)
{
    QStringList entries;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& r = screens[i];
        entries << QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(QChar('A' + i)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    const QString config = dir.filePath("screens.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)
        || f.write(QStringLiteral(R"({"screens": [%1]})").arg(entries.join(", ")).toUtf8()) < 0)
        return false;
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    return true;
}
