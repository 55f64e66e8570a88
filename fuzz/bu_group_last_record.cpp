// The brightness-uniformity group file chosen at the station: any contents read for the
// last record's number, the running number taken from it, and the last line read again.
#include "support/FuzzHead.h"

#include "multihead/frmMultiColorimeters.h"
#include "platform/FileDialog.h"
#include "platform/TextGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
// In memory where the system offers a folder for it: a file per case costs no disk.
QString GroupFilePath()
{
    static const QString path = QDir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                    .filePath(QStringLiteral("olvan-fuzz-group-%1.xls").arg(QCoreApplication::applicationPid()));
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCase(false);
    static frmMultiColorimeters* w = [] {
        auto* station = new frmMultiColorimeters;
        station->MSFlexGridMultiColormeterData->SetCols(44);
        return station;
    }();
    fuzz::Input in(data, size);
    geMultiColorimeterTestQty = in.choice(8);
    {
        QFile file(GroupFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        const QByteArray contents = in.rest();
        file.write(contents);
    }
    ScriptedFileDialog dialog;
    dialog.queuePath(GroupFilePath());
    w->btnSelectNewSaveFile_Click();
    QString path = GroupFilePath();
    w->TellMeLastLineOfThisFile(path);
    InitializeMultiColorimeterGlobals();
    geMultiColorimeterTestQty = 0;
    QFile::remove(GroupFilePath());
    fuzz::EndCase();
    return 0;
}
