#include "support/RefClmtrSupport.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "mainwindow/afrmMain.h"
#include "platform/SysInfo.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace refclmtr {

namespace {
SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
} // namespace

void ResetLink(MemorySettings& store, const QString& devicePath)
{
    ResetLinkState();
    Port().setPortOpen(false);
    store.values[QStringLiteral("Ports/Comm%1").arg(kPort)] = devicePath;
    for (int n : {3, 4, 5})
        store.values[QStringLiteral("Ports/Comm%1").arg(n)] = QStringLiteral("/nonexistent/ref-tty%1").arg(n);
    geRefClmtrNextStep = 0;
    gstrRefClmtrReply.clear();
    giRefClmtrReplyLength = giRefClmtrTimeoutSec = giRefClmtrTickCount = 0;
    gbooRefClmtrHookupComplete = false;
    giRefClmtrCommPortNumber = 0;
    glngPR650LuxMode = 0;
    giPR650StartupState = 0;
    gstrRefClmtrModel.clear();
    gstrRefClmtrSN.clear();
    glngCS2000NDFilter = glngCS2000CloseUpLens = glngCS2000UserCalNo = glngCS2000ApertureStop = 0;
}

bool Tick()
{
    QTimer* t = MainForm().tmrCommRefClmtrMsgAccum;
    RefClmtrCommAccumTimerSub();
    const bool armed = t->isActive();
    t->stop();
    return armed;
}

bool WaitForInput(int n)
{
    QElapsedTimer clock;
    clock.start();
    while (Port().inBufferCount() < n && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Port().inBufferCount() >= n;
}

void OpenMaker(MemorySettings& store, long refType, int port)
{
    store.values["Settings/RefClmtrType"] = QString::number(refType);
    store.values["Settings/RefClmtrCommPortNumber"] = QString::number(port);
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    w.Form_Load();
    w.setGeometry(SysInfo::WorkArea());
    w.show();
    w.btnOKWelcomToCal->click();
}

void CloseMaker()
{
    FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
    if (w.IsLoaded()) {
        gbooFactoryMenusVisible = false;
        w.FrameData->setVisible(true);
        w.close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

LineRecorder::LineRecorder(std::function<void(const SerialLineChange&)> hook)
{
    SetSerialLineWatcher([this, hook](const SerialLineChange& c) {
        if (c.port == QLatin1String("MSCommRefClmtr"))
            changes.append(c);
        if (hook)
            hook(c);
    });
}

LineRecorder::~LineRecorder() { SetSerialLineWatcher({}); }

} // namespace refclmtr
