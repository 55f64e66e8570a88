// Hooking a box's head up: its port opened, its start-up string, flicker correction and
// serial number taken, and the main window's calibration file loaded from its own flash.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "platform/CaughtReason.h"
#include "platform/DropDownComboBox.h"
#include "platform/SerialPort.h"

#include <QLabel>
#include <QTimer>

namespace {
constexpr int kSerialFrom = 9, kSerialLen = 9;          // bytes 10..18 of the start-up string
constexpr int kFlickerCalFrom = 26;                     // bytes 27..410
constexpr int kMatrixFrom = 101;                        // bytes 102..128 of the file record
constexpr int kFileNameLen = 20;
constexpr int kLastUserFile = 96;
} // namespace

bool frmMultiColorimeters::SeekHeadOnPort(int box, long portNo)
{
    if (portNo >= 17)
        return false;
    bool opened = false;
    try {
        CheckBox(box);
        m_linkGaveUp[box] = false;
        gbooBoxInitialized[box] = false;
        gbooBoxCalFileLoaded[box] = false;
        SerialPort* port = MSCommMultipleColorimeters[box];
        TakeWhatCameBeforeClosing(box, true);   // a hook-up begins: what was on its way is owed
        port->setPortOpen(false);
        if (port->setCommPort(int(portNo)))
            port->setPortOpen(true);
        if (port->portOpen()) {
            opened = true;
            // The same device still owes what it owed; another owes nothing.
            if (gBoxReplyLedger[box].Attach(port->devicePath()))
                m_sendAfterAbandoned[box].reset();
            cmboCommList[box]->setEditText("comm" + BlankSigned(portNo));
            labelProbeCommMsg[box]->setText("Comm" + BlankSigned(portNo));
            glngMultiColorPortNo[box] = portNo;
            gbooMultiColorPortOpen[box] = true;
            SendMultiColorMsg(box, "P4\r", kBoxStartupReplyLen, kBoxTimeoutSec, kStepBoxStartup);
            labelCalFileMsg[box]->setText("seeking colorimeter..");
        }
    } catch (...) {
        opened = false;
    }
    if (!opened && box >= 1 && box <= kStationBoxes) {
        glngMultiColorPortNo[box] = 0;
        gbooMeasBtnHasBeenPressed[box] = false;
        gbooBoxInitialized[box] = false;
        gbooBoxCalFileLoaded[box] = false;
        gbooMultiColorPortOpen[box] = false;
        m_sendAfterAbandoned[box].reset();   // its port is closed: nothing goes out
        labelProbeCommMsg[box]->setText("Select Comm");
        labelCalFileMsg[box]->setText("no comm / no response");
        InitialCommFailedSoClearAllGlobalArrays(box);
    }
    return opened;
}

void frmMultiColorimeters::InitialCommFailedSoClearAllGlobalArrays(int box)
{
    try {
        CheckBox(box);
        gdouBoxColorMatrix[box] = {};
        gstrBoxSN[box].clear();
        gstrBoxCalFileName[box].clear();
        gbooMeasBtnHasBeenPressed[box] = false;
        gbooBoxCalFileLoaded[box] = false;
    } catch (...) {
        ShowText(WithCaughtReason("error in sub InitialCommFailedSoClearAllGlobalArrays"), vbOKOnly);
    }
}

namespace {
// The reply's byte at a position counted from 1, or -1 past its end.
int ByteAt(const QByteArray& reply, int pos1)
{
    return pos1 >= 1 && pos1 <= reply.size() ? static_cast<unsigned char>(reply.at(pos1 - 1)) : -1;
}
// A reply ends with the head's closing "<", error byte, ">" at its length.
bool ClosedAt(const QByteArray& reply, int length)
{
    return ByteAt(reply, length - 2) == '<' && ByteAt(reply, length) == '>';
}
} // namespace

void frmMultiColorimeters::EndHookUpOnBadReply(int box, const QString& what, const QString& label)
{
    m_badHookUpWhat[box] = what;
    StopBoxUntilHookedUp(box, label);
    gbooBoxFlickerCalLoaded[box] = false;
    InitialCommFailedSoClearAllGlobalArrays(box);
    glngMultiColorNextStep[box] = kStepBoxIdle;
    if (!m_badHookUpBoxesUntold.contains(box))
        m_badHookUpBoxesUntold << box;   // told after the tick, with any other box lost in it
}

// Read at fixed places, a reply out of step would give a wrong serial, correction or matrix: its
// echo and closing must be where they belong, and a head that answers with an error code gave
// nothing to take.
bool frmMultiColorimeters::EndHookUpIfBadReply(int box, const QByteArray& reply, bool echoed, int length,
                                               const QString& what)
{
    if (!echoed || !ClosedAt(reply, length)) {
        EndHookUpOnBadReply(box, what + " garbled", "comm, but garbled reply");
        return true;
    }
    const int code = ByteAt(reply, length - 1);
    if (code == '0')
        return false;
    const QString quoted = "'" + QString(QChar::fromLatin1(char(code))) + "'";
    EndHookUpOnBadReply(box, what + " answered with error code " + quoted, "comm, but error code " + quoted);
    return true;
}

void frmMultiColorimeters::GotBoxStartupStringNowUseIt(int box)
{
    const QByteArray reply = gstrAccumCommMsg[box];
    if (EndHookUpIfBadReply(box, reply, reply.startsWith("P4"), kBoxStartupReplyLen, "start-up string"))
        return;
    gbooBoxFlickerCalLoaded[box] =
        LoadThisStartupBStringToFFTCalRange(reply.mid(kFlickerCalFrom, kFFTCalBlockBytes), box);
    gbooBoxInitialized[box] = true;
    // A noisy start-up string may hold line breaks in the serial: it is one field of the files' headers.
    gstrBoxSN[box] = OneFieldText(QString::fromLatin1(reply.mid(kSerialFrom, kSerialLen)));
    labelProbeCommMsg[box]->setText("SN#" + gstrBoxSN[box] + "  comm" + BlankSigned(glngMultiColorPortNo[box]));
    // Only the head's user files can be asked of it; any other number is the factory default.
    gintBoxCalFileNo[box] = gintCalFileNo >= 1 && gintCalFileNo <= kLastUserFile ? gintCalFileNo : 0;
    if (gintBoxCalFileNo[box] != 0)
        SendMultiColorMsg(box, "D1\r", kBoxD1EchoLen, kBoxTimeoutSec, kStepBoxD1Echo);
    else
        UseFactoryMatrixForBox(box);
}

void frmMultiColorimeters::GotBoxD1EchoNowAskForMatrix(int box)
{
    if (!gstrAccumCommMsg[box].startsWith("D1")) {
        EndHookUpOnBadReply(box, "cal file request garbled", "comm, but garbled reply");
        return;
    }
    QByteArray msg(1, char(gintBoxCalFileNo[box]));
    msg += '\r';
    SendMultiColorMsg(box, msg, kBoxFileReplyLen, kBoxTimeoutSec, kStepBoxMatrix);
}

void frmMultiColorimeters::GotBoxMatrixNowUseIt(int box)
{
    const QByteArray reply = gstrAccumCommMsg[box];
    if (EndHookUpIfBadReply(box, reply, true, kBoxFileReplyLen, "cal file #" + QString::number(gintBoxCalFileNo[box])))
        return;
    for (int k = 1; k <= 9; ++k)
        gdouBoxColorMatrix[box][k] = UnpackQ_float(reply.mid(kMatrixFrom + 3 * (k - 1), 4));
    gstrBoxCalFileName[box] = QString::fromLatin1(reply.left(kFileNameLen));
    if (!reply.isEmpty() && quint8(reply[0]) > 127) {
        // An erased file in the head.
        UseFactoryMatrixForBox(box);
        gintBoxCalFileNo[box] = 0;
    }
    ShowBoxCalFileAndMarkReady(box);
}

void frmMultiColorimeters::UseFactoryMatrixForBox(int box)
{
    gdouBoxColorMatrix[box] = kIdentityMatrix;
    gstrBoxCalFileName[box] = gstrFactoryCalFileName;
    ShowBoxCalFileAndMarkReady(box);
}

void frmMultiColorimeters::ShowBoxCalFileAndMarkReady(int box)
{
    labelCalFileMsg[box]->setText("cal file: #" + BlankSigned(gintBoxCalFileNo[box]) + " " + gstrBoxCalFileName[box]);
    cmboCommList[box]->setVisible(false);
    gbooBoxCalFileLoaded[box] = true;
    gbooMeasBtnHasBeenPressed[box] = false;
    glngMultiColorNextStep[box] = kStepBoxIdle;
}

void frmMultiColorimeters::HookUpAllCommPorts()
{
    QString missing;
    auto seek = [&](int box) {
        if (!SeekHeadOnPort(box, glngMultiColorPortNo[box]))
            missing += "Box" + BlankSigned(box) + "    ";
    };
    seek(5);
    switch (geMultiColorimeterTestQty) {
    case 2:
        seek(2);
        break;
    case 3:
        for (int box : {1, 3, 7, 9})
            seek(box);
        break;
    case 6:
        for (int box : {1, 2, 3, 4, 6, 7, 8, 9})
            seek(box);
        break;
    default:
        break;
    }
    if (!missing.isEmpty())
        ShowText("The Probe Hookup is not complete on Box(s):\r" + missing +
                     "\r\rChoose each box's port in the list in its area: open Setup, press \"Show Comm Ports "
                     "on Multi Form and attempt connections\", then pick the port in the box's list.",
                 vbOKOnly);
}

QString frmMultiColorimeters::CommPortReport() const
{
    auto flag = [](const char* name, bool on) {
        return QStringLiteral(" %1=%2").arg(QLatin1String(name), on ? QStringLiteral("true    ") : QStringLiteral("false   "));
    };
    QString report;
    for (int i = 0; i <= 5; ++i) {
        const SerialPort* port = MSCommMultipleColorimeters[i];
        report += (i == 0 ? "Volt Control" : "Meas. Box") + BlankSigned(i) + (i == 0 ? ", Comm" : ",  Comm") +
                  BlankSigned(port->commPort()) + (port->portOpen() ? " open,    " : " closed,  ") +
                  flag("gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox",
                       gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[i]) +
                  flag("gbooMeasBtnHasBeenPressed", gbooMeasBtnHasBeenPressed[i]) +
                  flag("gbooFFT_is_Active", gbooFFT_is_Active[i]) +
                  (gbooFFT_is_Active[i] ? " fft run=true   " : " fft run=false  ") + "\r";
    }
    report += tmrAccumCommMsg->isActive() ? "accum timer running" : "msg accum timer off";
    return report;
}

void frmMultiColorimeters::mnuTestCommPorts_Click()
{
    QString report;
    try {
        report = CommPortReport();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub mnuTestCommPorts_Click"), vbOKOnly);
        return;
    }
    ShowText(report, vbOKOnly);
}
