#include "support/TestSupport.h"

#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/ReplyLedger.h"
#include "link/modParse_xyy.h"
#include "link/modWhiteSpec.h"
#include "platform/MessageSink.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "sim/SimHead.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHash>
#include <QStandardPaths>
#include <QTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

namespace {

// A message box that nothing answers would hold its test until the run's time-out with no
// word of why (a test that forgot its scripted sink, or a path it did not expect). Such a
// box is closed after a while, and its text said, so the test goes on and fails readably.
void CloseUnansweredMessageBoxes()
{
    constexpr qint64 kPatienceMs = 30'000;
    static bool watching = false;
    if (watching || !QCoreApplication::instance())
        return;
    watching = true;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto* seen = new QHash<QWidget*, qint64>;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [seen, clock] {
        QHash<QWidget*, qint64> now;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<FormMyMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            const qint64 since = seen->value(box, clock->elapsed());
            if (clock->elapsed() - since < kPatienceMs) {
                now.insert(box, since);
                continue;
            }
            qWarning("A message box stood unanswered for %lld s and is closed: \"%s\"", kPatienceMs / 1000,
                     qPrintable(box->Label1->text()));
            box->close();
        }
        *seen = now;
    });
    timer->start(1000);
}

} // namespace

// The data root the test program was started with, before any test set its own.
const QByteArray gInheritedDataRoot = qgetenv("OLVAN_DATA_ROOT");

void UseTemporaryEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    CloseUnansweredMessageBoxes();
    // The machine's own serial devices stay out of every test.
    SetSerialDeviceListing([] { return QList<SerialDeviceEntry>{}; });
    // Each test program gets a data root of its own (inside the one it was given, if any):
    // test programs run side by side, and one must never clear or overwrite another's files.
    // A test that chose its own root keeps it.
    if (qgetenv("OLVAN_DATA_ROOT") != gInheritedDataRoot)
        return;
    static QTemporaryDir root([] {
        const QString base = QString::fromLocal8Bit(gInheritedDataRoot);
        if (base.isEmpty() || !QDir().mkpath(base))
            return QDir::temp().filePath("olvan-test-XXXXXX");
        return QDir(base).filePath("test-XXXXXX");
    }());
    qputenv("OLVAN_DATA_ROOT", root.path().toUtf8());
}

MemorySettings::MemorySettings() { SetSettingsBackend(this); }
MemorySettings::~MemorySettings() { SetSettingsBackend(nullptr); }

bool MemorySettings::contains(const QString& section, const QString& key)
{
    return values.contains(section + "/" + key);
}

QString MemorySettings::get(const QString& section, const QString& key) { return values.value(section + "/" + key); }

void MemorySettings::save(const QString& section, const QString& key, const QString& value)
{
    values[section + "/" + key] = value;
    writes.append({section + "/" + key, value});
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void OnNextModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QWidget* const before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && w != before) || clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (w && w != before)
                action(w);
        }
    });
    timer->start(10);
}

void RunFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void ResetLinkState()
{
    afrmMain& f = MainForm();
    // The main window's own timers are its direct children; the widgets' inner ones are
    // Qt's (and a deep search of the whole window costs a fuzz case a tenth of its time).
    for (QTimer* t : f.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        t->stop();
    InitializePublicCommVariables();
    HeadReplyLedger().Forget();   // what a test's head still owed is no later test's
    gbooWaitingForClmtrReply = false;
    gintClmtrResendCount = 0;
    gstrClmtrLastCmd.clear();
    gintAutoRangeAnswersPending = 0;
}

HeadOnComm1::HeadOnComm1() : m_sim(new SimHead)
{
    UseTemporaryEnvironment();
    if (!m_sim->start())
        qFatal("simulated head: %s", qPrintable(m_sim->errorString()));
    reset();
}

HeadOnComm1::~HeadOnComm1()
{
    MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
    ResetLinkState();
    delete m_sim;
}

void HeadOnComm1::reset()
{
    ResetLinkState();
    m_sim->reset();
    if (!m_sim->isRunning())
        m_sim->start();   // a test before made it vanish
    gintMScommColormtr1PortNo = 1;
    SaveSetting("Ports", "Comm1", m_sim->devicePath());  // a test may have cleared the store
    OpenColorimeterCommPort();  // (re)opens and marks the head hooked up
    RunFor(20);
    MainForm().PurgeMScommColormtr1Input_buffer();
    m_sim->clearMessages();
}

void HeadOnComm1::resetForColour(ScriptedMessageSink& sink)
{
    reset();
    m_settings.values.clear();
    sink.clear();
    ReadyForColourReadings();
}

void HeadOnComm1::resetForFlicker()
{
    reset();
    gbooStartupStringReceived = true;
    gbooMatrixLoaded = true;
    gstrStartupString = "Q-10    A00012345v01.12aA";
    gA = kIdentityMatrix;
    gintFlickerSampleSize = 256;
    gbooFFTcalModeRunning = false;
    loadFlickerCorrection();
}

void HeadOnComm1::loadFlickerCorrection()
{
    ClearFFTCalRangeArrays();
    LoadThisStartupBStringToFFTCalRange(m_sim->flickerCalBlock(), 0);
    gbooFFT_CalArraysLoaded = true;
}

CalMatrix Mat(std::initializer_list<double> v)
{
    CalMatrix m{};
    int i = 1;
    for (double d : v)
        m[i++] = d;
    return m;
}

void ReadyForColourReadings()
{
    gbooStartupStringReceived = true;
    gbooMatrixLoaded = true;
    gbooContinuousMeasure = false;
    gA = kIdentityMatrix;
    gdouCurrentlyUsedWhiteSpec = {0, 95.05, 100, 108.91, 0.01, 10};
    gC = gdouCurrentlyUsedWhiteSpec;
    MainForm().Calculate_xy_uv_global_spec_values_after_gC_loaded();
}

bool ImageHasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour)
                return true;
    return false;
}
