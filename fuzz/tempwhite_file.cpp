// The temporary white-spec file, as "Get File" reads it: its first line cut into the
// name and the five numbers, the range checks, and a spec taken into use.
#include "support/FuzzHead.h"

#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/FileDialog.h"

#include <QDir>
#include <QFile>

namespace {
QString SpecFilePath()
{
    static const QString path = QDir::temp().filePath(QStringLiteral("olvan-fuzz-%1.txt").arg(QCoreApplication::applicationPid()));
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(true);
    {
        QFile file(SpecFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ScriptedFileDialog dialog;
    dialog.queuePath(SpecFilePath());
    MainForm().GetTempWhiteFromFile();
    fuzz::EndCase();
    return 0;
}
