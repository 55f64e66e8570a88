// The QC record's head replies: the "P0" model and serial (step 0) and the "M5" thermistors
// (step 1) as any bytes, with the maker open or closed, in factory mode for one display type
// or not, any reference, measured and stashed values, the file new or existing, chosen or
// cancelled.
#include "support/FuzzHead.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/FormCalFileMakeGeneral_qc.h"
#include "colour/frmKelvinCalculator.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/FileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
QString ScratchRoot()
{
    static const QString path = QDir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                    .filePath(QStringLiteral("olvan-fuzz-qcrecord-%1").arg(QCoreApplication::applicationPid()));
    // Gone with the process.
    static const struct Remover {
        ~Remover() { QDir(path).removeRecursively(); }
    } remover;
    return path;
}

// Zero, too small, ordinary or negative.
double Value(fuzz::Input& in)
{
    switch (in.choice(4)) {
    case 0: return 0;
    case 1: return 0.0002;
    case 2: return in.byte() / 4.0;
    default: return -in.byte() / 100.0;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);
    gstrBaseFilePath = ScratchRoot();
    gbooFormCalFileMakeGeneralIsOpen = in.flag();
    gbooFactoryMenusVisible = in.flag();
    geOlvanAutoSelectCalDisplayType = in.flag() ? 12 : 0;
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    for (int i = 1; i <= 12; ++i) {
        gRef[i] = Value(in);
        w.douMeas_xyY[i] = Value(in);
        w.douStashRefXYZ[i] = Value(in);
        w.douStashMeas_xyY[i] = Value(in);
    }
    QDir().mkpath(QCRecordFolder());
    const QString path = QCRecordFolder() + "/record.xls";
    QFile::remove(path);
    if (in.flag()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("older\r\n");
    }
    ScriptedFileDialog dialog;
    if (in.flag())
        dialog.queuePath(path);

    const bool thermistors = in.flag();
    if (thermistors)
        w.strUnitModelSNReply = QString::fromLatin1(in.bytes(in.choice(24)));
    const QByteArray echo = thermistors ? "M5" : "P0";
    const int length = thermistors ? 20 : 21;
    geResponseCascadeStep = thermistors ? 1 : 0;
    gstrClmtrLastMsg = echo + '\r';
    gintClmtrExpectedReplyLen = length;
    gstrAccumCommMsg[0] = in.flag() ? fuzz::FramedReply(in, echo, length) : in.bytes(in.choice(40));
    RunAfterGotResponseCascade();

    fuzz::EndCase();
    gbooFormCalFileMakeGeneralIsOpen = false;
    gbooFactoryMenusVisible = false;
    geOlvanAutoSelectCalDisplayType = 12;
    return 0;
}
