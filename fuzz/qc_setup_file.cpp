// Any bytes as a QC setup file: its lines read whole into the QC frame's twelve boxes, with
// any reference in use, then the boxes written back as a setup file.
#include "support/FuzzHead.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/FormCalFileMakeGeneral_qc.h"
#include "calmake/modCommRefClmtr.h"
#include "mainwindow/afrmMain_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
// In memory where the system offers a folder for it: a file per case costs no disk.
QString ScratchRoot()
{
    static const QString path = QDir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                    .filePath(QStringLiteral("olvan-fuzz-qcsetup-%1").arg(QCoreApplication::applicationPid()));
    // Gone with the process.
    static const struct Remover {
        ~Remover() { QDir(path).removeRecursively(); }
    } remover;
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(true);
    gstrBaseFilePath = ScratchRoot();
    QDir().mkpath(QCSetupFolder());
    geRefClmtrType = in.choice(5);
    gstrRefClmtrModel = QString::fromLatin1(in.bytes(in.choice(12)));
    gstrRefClmtrSN = QString::fromLatin1(in.bytes(in.choice(12)));
    const QByteArray contents = in.rest();
    ReadQCSetupFields(contents);
    const QString path = QCSetupFolder() + "/fuzz.txt";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(contents);
    }
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    w.GetSetupDataFromFile(path);
    w.StoreSetupFile(QCSetupFolder() + "/back.txt");
    w.GetSetupDataFromFile(QCSetupFolder() + "/back.txt");
    fuzz::EndCase();
    geRefClmtrType = 0;
    return 0;
}
