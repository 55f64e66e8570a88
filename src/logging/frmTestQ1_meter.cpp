// Test Q1: the meter link. The CA-100 streams records to this window's port; a run keeps only
// a readable record that began to arrive after its step began, and the link gives up on a
// meter whose port is gone or that sends no readable record in time: the runs on it end,
// with one message.
#include "logging/frmTestQ1.h"

#include "link/FormMyMessageBox.h"
#include "link/modRunsOnDevices.h"
#include "platform/SerialPort.h"

#include <QRegularExpression>
#include <QTimer>

void frmTestQ1::ConnectMeterLink()
{
    connect(MinTestComm, &SerialPort::lost, this, Trapped("MinTestComm_Lost", [this] {
                tmrMinTestAccum->stop();
                GiveUpOnMeter("port gone");
            }));
}

bool frmTestQ1::IsReadableMinoltaRecord(const QString& record)
{
    static const QRegularExpression number(QStringLiteral("^ *[0-9]+(\\.[0-9]*)? *$"));
    // A record is closed by its carriage return: one without is pieced from two frames.
    return record.size() >= 16 && record.at(15) == QLatin1Char('\r') && number.match(record.mid(3, 3)).hasMatch()
        && number.match(record.mid(7, 3)).hasMatch() && number.match(record.mid(11, 4)).hasMatch();
}

QString frmTestQ1::MeterNotThereReason()
{
    const frmTestQ1* w = Instance();
    if (!w || !w->MinTestComm->portOpen())
        return w && !w->m_meterGaveUp.isEmpty() ? w->m_meterGaveUp : QStringLiteral("port not open");
    if (!w->tmrMinTestAccum->isActive())
        return QStringLiteral("reception halted");
    return w->m_meterGaveUp;
}

qint64 frmTestQ1::MeterMark()
{
    frmTestQ1* w = Instance();
    if (!w)
        return std::numeric_limits<qint64>::max();
    if (w->tmrMinTestAccum->isActive())
        w->tmrMinTestAccum_Timer();
    return w->m_receivePass + 1;
}

QString frmTestQ1::MeterStoppedText(const QString& why)
{
    return RunDeviceName(RunDevice::CA100) + " on comm port " + QString::number(kPort) + ": " + why + ".\rThe test was stopped.";
}

QString frmTestQ1::MeterNotThereText(const QString& why)
{
    return RunDeviceName(RunDevice::CA100) + " on comm port " + QString::number(kPort) + ": " + why
        + ".\rThe test was not started. Hook the meter up with \"Min Com 1 Setup\" in Test Q1, then start it again.";
}

void frmTestQ1::GiveUpOnMeter(const QString& why)
{
    if (frmTestQ1* w = Instance()) {
        w->m_meterGaveUp = why;
        w->tmrMeterWatch->stop();
    }
    if (EndRunsOnDevice(RunDevice::CA100, why))
        ShowText(MeterStoppedText(why), vbOKOnly);
}

void frmTestQ1::MeterReceptionStarted()
{
    m_meterGaveUp.clear();
    m_charsSinceReading = 0;
    m_unreadableSinceReading = 0;
    tmrMeterWatch->start();
}

void frmTestQ1::MeterReceptionEnded(const QString& why)
{
    // The user's own doing: the runs on the meter end without a word.
    tmrMeterWatch->stop();
    EndRunsOnDevice(RunDevice::CA100, why);
}

void frmTestQ1::MeterRecordTaken(const MeterRecord& record)
{
    if (!record.readable) {
        ++m_unreadableSinceReading;
        return;
    }
    m_charsSinceReading = 0;
    m_unreadableSinceReading = 0;
    m_meterGaveUp.clear();
    tmrMeterWatch->start();
    if (booRunning && record.arrival >= m_stepMark)
        stepMeter = record.values;
}

void frmTestQ1::tmrMeterWatch_Timer()
{
    // Records a busy moment left unread still count.
    if (MinTestComm->portOpen() && tmrMinTestAccum->isActive())
        tmrMinTestAccum_Timer();
    if (tmrMeterWatch->isActive())
        return;
    // More than a frame waiting without a record, or records that were no reading: garbled. A
    // meter fallen silent leaves a frame at most.
    const bool garbled = m_unreadableSinceReading > 0 || m_charsSinceReading > 2 * kRecordLength;
    GiveUpOnMeter(garbled ? QStringLiteral("garbled readings")
                          : QStringLiteral("no reading in %1 seconds").arg(kMeterSilentMs / 1000));
}

void frmTestQ1::AlignArrivalStamps()
{
    // Characters put in the buffer by other means count as old.
    const qsizetype extra = m_arrival.size() - strMinTestAccum.size();
    if (extra > 0)
        m_arrival.remove(0, extra);
    else if (extra < 0)
        m_arrival.insert(0, -extra, 0);
}
