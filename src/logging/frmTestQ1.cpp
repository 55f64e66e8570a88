// Test Q1: loading and unloading, the CA-100's port and its records.
#include "logging/frmTestQ1.h"

#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "link/modSliderCalc.h"
#include "logging/frmTestQ2.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/AppVersion.h"
#include "platform/SerialPort.h"
#include "platform/DesktopMark.h"

#include <QLocale>
#include <QTimer>

namespace {
// The form now loaded: Form_Load sets it, and the destructor clears it only while it still points
// at that form, so Instance gives null once the form is gone.
frmTestQ1* g_instance = nullptr;

} // namespace

frmTestQ1* frmTestQ1::Instance() { return g_instance; }

void frmTestQ1::ShowModal() { ShowNewModal(g_instance); }

frmTestQ1::frmTestQ1(QWidget* parent) : UnloadOnCloseDialog(parent), douMinTestArray(kRows + 1)
{
    setupUi(this);
    setWindowFlags(kWindowWithoutMinMax);
    setAutoFillBackground(true);
    // Text1 is filled at 1 to 23 from the boxes named Text1_1 to Text1_23; ShowReceiveBuffer calls
    // each without a null check, so every one of those boxes must exist.
    for (int i = 1; i <= 23; ++i)
        Text1[i] = findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(i));
    MinTestComm = new SerialPort(QStringLiteral("MinTestComm"), this);
    // Each timer gets its interval and has its timeout routed through Trapped under its name with
    // _Timer added; tmrMinTestAccum reads the port every 50 ms, and tmrMeterWatch is single-shot,
    // firing once per start.
    auto timer = [this](const char* name, int ms, void (frmTestQ1::*handler)()) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this,
                Trapped(QString(name) + "_Timer", [this, handler] { (this->*handler)(); }));
        return t;
    };
    tmrMinTestAccum = timer("tmrMinTestAccum", 50, &frmTestQ1::tmrMinTestAccum_Timer);
    tmrVideoStabalize = timer("tmrVideoStabalize", 1000, &frmTestQ1::tmrVideoStabalize_Timer);
    tmrMinOneSec = timer("tmrMinOneSec", 1000, &frmTestQ1::tmrMinOneSec_Timer);
    tmrMeterWatch = timer("tmrMeterWatch", kMeterSilentMs, &frmTestQ1::tmrMeterWatch_Timer);
    tmrMeterWatch->setSingleShot(true);
    ConnectMeterLink();

    using F = frmTestQ1;
    auto onClick = [this](QAbstractButton* b, const char* name, void (F::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, Trapped(name, [this, handler] { (this->*handler)(); }));
    };
    connect(btnCommSetup, &QAbstractButton::clicked, this,
            TrapFailures("Min Comm Open Error", [this] { btnCommSetup_Click(); }));
    onClick(btn9600e72, "btn9600e72_Click", &F::btn9600e72_Click);
    onClick(btn9600_n81, "btn9600_n81_Click", &F::btn9600_n81_Click);
    onClick(btnF1, "btnF1_Click", &F::btnF1_Click);
    onClick(btnF0, "btnF0_Click", &F::btnF0_Click);
    onClick(btnSendP1ToMinolta, "btnSendP1ToMinolta_Click", &F::btnSendP1ToMinolta_Click);
    onClick(btnBeginTest, "btnBeginTest_Click", &F::btnBeginTest_Click);
    onClick(btn100quickMeas, "btn100quickMeas_Click", &F::btn100quickMeas_Click);
    onClick(btnHalt, "btnHalt_Click", &F::btnHalt_Click);
    onClick(btnMeas_5_at_ea_meas, "btnMeas_5_at_ea_meas_Click", &F::btnMeas_5_at_ea_meas_Click);
    onClick(btnWriteArray, "btnWriteArray_Click", &F::btnWriteArray_Click);
}

frmTestQ1::~frmTestQ1()
{
    // A form destroyed while still loaded is unloaded here, so its port is closed and reception
    // ended either way.
    if (m_loaded)
        Form_Unload();
    if (g_instance == this)
        g_instance = nullptr;
}

void frmTestQ1::Form_Load()
{
    MarkLoaded();
    m_loaded = true;
    g_instance = this;
    gbooFrmTestQ1IsOpen = true;
    setWindowIcon(MainForm().windowIcon());
    setWindowTitle(CaptionWithVersion("Test Q1"));
    FormLoadCommonHook();
}

void frmTestQ1::Form_Unload()
{
    // Cleared first, so the destructor does not unload a second time; the run ends and reading
    // stops before the port closes and reception is said to have ended.
    m_loaded = false;
    EndMinTestRun();
    tmrMinTestAccum->stop();
    gbooFrmTestQ1IsOpen = false;
    if (MinTestComm->portOpen())
        MinTestComm->setPortOpen(false);
    MeterReceptionEnded("port closed");
}

// ---- the CA-100's port ----

bool frmTestQ1::OpenMinTestPort(const QString& settings)
{
    // Reading stops and an open port is closed before the new settings are set and it is reopened;
    // callers ignore the result and look again in StartReceivingIfOpen.
    tmrMinTestAccum->stop();
    if (MinTestComm->portOpen())
        MinTestComm->setPortOpen(false);
    MinTestComm->setCommPort(kPort);
    MinTestComm->setSettings(settings);
    MinTestComm->setDTREnable(true);
    MinTestComm->setRTSEnable(true);
    MinTestComm->setPortOpen(true);
    return MinTestComm->portOpen();
}

void frmTestQ1::StartReceivingIfOpen(bool emptyBuffer)
{
    // Every button says so when the port did not open: a silent failure looks like a quiet CA-100.
    if (!MinTestComm->portOpen()) {
        MeterReceptionEnded("port not open");
        ShowText("Com not opening on comm port " + QString::number(kPort), vbOKOnly);
        return;
    }
    // Only the setup button empties the buffer; the two baud buttons keep what has already come
    // in.
    if (emptyBuffer)
        strMinTestAccum.clear();
    tmrMinTestAccum->start();
    MeterReceptionStarted();
}

void frmTestQ1::btnCommSetup_Click()
{
    PaintBackground(255);
    OpenMinTestPort("9600,E,7,2");
    StartReceivingIfOpen(true);
}

void frmTestQ1::btn9600e72_Click()
{
    OpenMinTestPort("9600,E,7,2");
    StartReceivingIfOpen(false);
}

void frmTestQ1::btn9600_n81_Click()
{
    OpenMinTestPort("9600,n,8,1");
    StartReceivingIfOpen(false);
}

void frmTestQ1::btnF1_Click() { MinTestComm->output("F1"); }
void frmTestQ1::btnF0_Click() { MinTestComm->output("F0"); }
void frmTestQ1::btnSendP1ToMinolta_Click() { MinTestComm->output("P1\r"); }
void frmTestQ1::btnHalt_Click()
{
    tmrMinTestAccum->stop();
    // A run cannot go on with the meter's last values.
    MeterReceptionEnded("reception halted");
}

void frmTestQ1::btnMeas_5_at_ea_meas_Click() { frmTestQ2::ShowModal(); }

// ---- receiving ----

bool frmTestQ1::TakeMinoltaRecord(QString& buffer, QString& record, qsizetype* at)
{
    // A record is taken only when at least kRecordLength characters are held, the first P1 in them
    // is found and a P stands 16 characters after it; only that first P1 is tried. The whole
    // buffer is then cleared, dropping anything after the record.
    if (buffer.size() >= kRecordLength) {
        const qsizetype p = buffer.indexOf(QLatin1String("P1"));
        if (p >= 0 && p + 16 < buffer.size() && buffer.at(p + 16) == QLatin1Char('P')) {
            record = buffer.mid(p, kRecordLength);
            if (at)
                *at = p;
            buffer.clear();
            return true;
        }
    }
    // With no record, the buffer is cut to its latest kMostBufferChars characters so it cannot
    // grow without end.
    if (buffer.size() > kMostBufferChars)
        buffer = buffer.right(kMostBufferChars);
    return false;
}

MinoltaReading frmTestQ1::MinoltaRecordValues(const QString& record)
{
    // Offsets 3 to 5 and 7 to 9, counting from 0, are scaled by 1/1000 and offsets 11 to 14 are
    // taken as they are: 312 at offset 3 gives x = 0.312.
    return {DeviceCDbl(record.mid(3, 3)) / 1000, DeviceCDbl(record.mid(7, 3)) / 1000, DeviceCDbl(record.mid(11, 4))};
}

void frmTestQ1::tmrMinTestAccum_Timer()
{
    AlignArrivalStamps();
    const QString got = QString::fromLatin1(MinTestComm->input());
    ++m_receivePass;
    strMinTestAccum += got;
    // m_arrival holds one receive-pass number per buffered character, in step with
    // strMinTestAccum: 5 characters read on pass 7 add five 7s.
    m_arrival.insert(m_arrival.size(), got.size(), m_receivePass);
    m_charsSinceReading += got.size();
    ShowReceiveBuffer();
    const qsizetype held = strMinTestAccum.size();
    QString record;
    qsizetype at = 0;
    if (!TakeMinoltaRecord(strMinTestAccum, record, &at)) {
        // The same count is dropped from the front of the stamps: if a buffer of 250 is cut to
        // 200, its first 50 stamps go, keeping both in step.
        m_arrival.remove(0, held - strMinTestAccum.size());   // the cut to the latest characters
        return;
    }
    // The record's arrival is the pass on which its first character came; the stamps are cleared
    // along with the buffer.
    m_recordArrival = m_arrival.value(at);
    m_arrival.clear();
    try {
        ParseMinoltaRecord(record);
    } catch (...) {
        // A parse failure is said, and the timer goes on reading with the next pass.
        ShowText("Min Parse Error", vbOKOnly);
    }
}

void frmTestQ1::ShowReceiveBuffer()
{
    Text3->setText(strMinTestAccum);
    for (int i = 1; i <= 23; ++i)
        Text1[i]->setText(i <= strMinTestAccum.size() ? QString(strMinTestAccum.at(i - 1)) : QString());
    Text2->setText(QString::number(strMinTestAccum.size()));
}

void frmTestQ1::ParseMinoltaRecord(const QString& record)
{
    // The values are stored and shown whatever IsReadableMinoltaRecord says; the record goes to
    // Test Q2 only when that form is flagged open and has an instance, and then to this form's own
    // MeterRecordTaken after the corrected values are shown.
    const MeterRecord taken{MinoltaRecordValues(record), IsReadableMinoltaRecord(record), m_recordArrival};
    const MinoltaReading& r = taken.values;
    douMinx = r.x;
    douMiny = r.y;
    douMinL = r.L;
    const QString x = GeneralText(douMinx), y = GeneralText(douMiny),
                  L = GeneralText(douMinL);
    txtMinx->setText(x);
    txtMiny->setText(y);
    txtMinL->setText(L);
    if (gbooFrmTestQ2IsOpen) {
        if (frmTestQ2* q2 = frmTestQ2::Instance()) {
            q2->MeterRecordTaken(taken);
        }
    }
    txtOlvanx->setText(RegionalUngrouped(gsin_cor_x, 4));
    txtOlvany->setText(RegionalUngrouped(gsin_cor_y, 4));
    txtOlvanL->setText(RegionalUngrouped(gsin_cor_L, 2));
    MeterRecordTaken(taken);
}

void frmTestQ1::PaintBackground(int level)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(level, level, level));
    setPalette(p);
}
