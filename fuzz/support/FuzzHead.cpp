#include "FuzzHead.h"

#include "colour/frmKelvinCalculator.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MemoryDevice.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/ModalWindow.h"
#include "platform/PictureBox.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

namespace fuzz {
namespace {

// The pictures the cases draw on are kept this small: every drawing call still runs, on
// a few pixels instead of a chart's thousands.
constexpr int kPictureSide = 16;

// A save or open dialog no case answers is cancelled, at once and unrecorded.
class CancelEveryDialog : public FileDialogSink {
public:
    QString askSaveFileName(const QString&, const QString&) override { return {}; }
    QString askOpenFileName(const QString&, const QString&) override { return {}; }
};

struct Environment {
    QApplication* app = nullptr;
    MemorySettings* settings = nullptr;
    MemoryDevice* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
};

Environment& Env()
{
    static Environment env = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        Environment e;
        e.app = new QApplication(argc, argv);
        // Latin text needs no shaping to be laid out right: every text the windows lay
        // out skips the shaper's rules (the layout itself still runs).
        QFont font = QApplication::font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        QApplication::setFont(font);
        UseTemporaryEnvironment();  // private data root
        e.settings = new MemorySettings;
        e.head = new MemoryDevice("fuzz-head");
        MemorySettings& store = *e.settings;
        // The other numbers name in-memory devices that do not exist: a test open of each
        // (the comm menu makes them) fails at once, with no device node or lock file.
        store.values["Ports/Comm1"] = e.head->devicePath();
        for (int n = 2; n <= 16; ++n)
            store.values[QStringLiteral("Ports/Comm%1").arg(n)] = QStringLiteral("memory:absent-%1").arg(n);
        store.values["Ports/USB"] = "memory:absent-usb";
        SetSerialDeviceListing([] { return QList<SerialDeviceEntry>{}; });
        // Unscripted, every box gets its default answer at once.
        e.sink = new ScriptedMessageSink;
        SetFileDialogSink(new CancelEveryDialog);
        // A window shown modally would wait for a user: it closes as soon as it is made
        // and loaded, unshown, which runs its unload as a user's close would.
        SetModalLoop([](QDialog& w) { w.close(); });
        PictureBox::LimitPictureSize(QSize(kPictureSide, kPictureSide));
        // Boxes and dialogs of the system's own wait too: closed when their loop runs.
        auto* closer = new QTimer(e.app);
        QObject::connect(closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        closer->start(0);
        return e;
    }();
    return env;
}

} // namespace

MemoryDevice& Head() { return *Env().head; }

MemoryDevice& Instrument(int commNo)
{
    static MemoryDevice* devices[17] = {};
    Environment& env = Env();
    MemoryDevice*& d = devices[commNo];
    if (!d)
        d = new MemoryDevice(QStringLiteral("fuzz-comm%1").arg(commNo));
    // A case may have stored another path for the number.
    const QString key = QStringLiteral("Ports/Comm%1").arg(commNo);
    if (env.settings->values.value(key) != d->devicePath())
        env.settings->values[key] = d->devicePath();
    d->clear();
    return *d;
}

void SetSetting(const char* key, const QString& value)
{
    Env().settings->values[QStringLiteral("Settings/") + key] = value;
}

void StartCase(bool portOpen)
{
    Environment& env = Env();
    ResetLinkState();
    env.sink->clear();
    env.settings->writes.clear();
    SetSetting("booShowFirstRunInitialize", "False");
    gbooFirstStartupMatrixPending = false;
    gbooFactoryMenusVisible = false;
    afrmMain& f = MainForm();
    gintMScommColormtr1PortNo = 1;
    if (portOpen) {
        if (!f.MSCommColormtr1->portOpen())
            OpenColorimeterCommPort();
        f.PurgeMScommColormtr1Input_buffer();
    } else {
        f.If_MSCommColormtr1_IsOpenThenCloseIt();
    }
    gbooClmtrHookedUp = f.MSCommColormtr1->portOpen();
    Head().clear();
    // The bar-chart view: a spec from the head redraws its bars, not a whole CIE chart
    // background, which no head byte shapes and the chart tests draw.
    geGraphMode = 0;
}

void EndCase()
{
    ResetLinkState();
    // Objects the case let go of; no other event is run, as no user and no timer would
    // act between two replies here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What else the case posted (layout and repaint requests of hidden windows, calls
    // queued for the event loop) is dropped: kept, the queue would grow case by case and
    // every later case would search all of it.
    QCoreApplication::removePostedEvents(nullptr);
    Head().clear();
    Env().sink->clear();
}

QByteArray Input::bytes(size_t n)
{
    const size_t take = std::min(n, m_size - std::min(m_pos, m_size));
    QByteArray b(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(take));
    m_pos += take;
    return b;
}

QByteArray FramedReply(Input& in, const QByteArray& echo, int length)
{
    if (length < 5)
        return echo.left(length);
    QByteArray reply = echo.left(2).leftJustified(2, '\0');
    reply += in.bytes(size_t(length - 5)).leftJustified(length - 5, '\0');
    reply += '<';
    reply += char(in.byte());
    reply += '>';
    return reply;
}

} // namespace fuzz
