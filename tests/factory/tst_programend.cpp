// A stepped program ended (its "End", the window closed, a heater board fault) in the middle of
// Log Routine A reading the head, or while the light source answers the program's "OL462 Lamp
// On": nothing is asked or written for the ended run, the heater and the lamp are safe when the
// one message opens, and the next run logs only readings of its own requests. The head (wall
// clock) names each reading by its request: the n-th "N5" reads Y = 1000 + n.
#include "factory/ClockedInstruments.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/LogRoutineARecords.h"
#include "factory/TwoClocks.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

namespace {

enum class Ending { End, Close, BoardFault };
enum class Moment { ReadingHead, LampCommand };

constexpr int kN5ReplyMs = 400;   // a reading takes this long at the head
constexpr int kSourceReplyMs = 1500;

// What stood when a message opened, and what went on while it was held open.
struct Seen {
    QString text;
    bool heaterPowerOn = true;
    QByteArray heaterLastCommand;
    bool lampOn = true;
    bool logExists = false;
};

bool Pump(const std::function<bool()>& done, int realMs) { return PumpBothClocks(done, realMs); }

// Holds each message open (the event loop and both clocks running) and notes what stood at
// its opening.
class WatchingSink : public MessageSink {
public:
    WatchingSink(SimHeaterBoard& board, SimLightSource& source) : m_board(board), m_source(source), m_previous(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~WatchingSink() override { SetMessageSink(m_previous); }
    int show(const QString& text, int buttons, const QString&) override
    {
        Seen s;
        s.text = text;
        TimeSeam::Advance(0);
        s.heaterPowerOn = m_board.powerOn();
        s.heaterLastCommand = m_board.commands().value(m_board.commands().size() - 1);
        s.lampOn = m_source.lampOn();
        s.logExists = QFileInfo::exists(FormCalHeaterControl::LogRoutineAFilePath());
        seen << s;
        if (holdMs > 0)
            Pump([] { return false; }, holdMs);
        return DefaultAnswerForButtons(buttons);
    }
    QList<Seen> seen;
    int holdMs = 1000;

private:
    SimHeaterBoard& m_board;
    SimLightSource& m_source;
    MessageSink* m_previous;
};

const QStringList kProgram = {"Set deg F: 91.9    (th2 = 100)", "OL462 Lamp On", "Log Olvan Routine A", "Wait: 1 min"};

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Moment)

class TestProgramEnd : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHeaterBoard* board = nullptr;
    SimLightSource* source = nullptr;
    std::unique_ptr<WatchingSink> sink;
    std::unique_ptr<FormCalHeaterControl> w;
    int n5Asked = 0;

    SimHead& sim() { return head->sim(); }
    QString LogPath() const { return FormCalHeaterControl::LogRoutineAFilePath(); }
    QList<QByteArray> HeadCommands()
    {
        QList<QByteArray> out;
        for (const QByteArray& c : sim().commands())
            if (c != "C" && !c.isEmpty())
                out << c;
        return out;
    }
    void OpenWindow()
    {
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
        OpenHeaterPort(*w);
        OpenLightSourcePort(*w, *source);
        QVERIFY(w->MSCommColormtrHeaterControl->portOpen() && w->MSComm_OL462->portOpen());
    }
    void Run(const QStringList& lines)
    {
        w->btnEraseAll->click();
        for (const QString& l : lines)
            w->AddItemToListThermalTestControl(l);
        w->btnRunSteppedThermalTest->click();
        QVERIFY(w->booSteppedThermalTestRunning);
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        TimeSeam::UseVirtualClock(true);
        board = new SimHeaterBoard;
        source = new SimLightSource;
        QVERIFY(board->start() && source->start());
    }
    void cleanupTestCase()
    {
        delete source;
        delete board;
        TimeSeam::UseVirtualClock(false);
        SetFixedClock(QDateTime());
        delete head;
    }
    void init()
    {
        head->reset();
        n5Asked = 0;
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N5") {
                ++n5Asked;
                sim().setXYZ(50, 1000 + n5Asked, 25);
                sim().delayNextReply(kN5ReplyMs);
                return false;   // the head's own reading
            }
            return AnswerLogRoutineARecord(sim(), cmd);
        });
        ReadyForColourReadings();
        gstrStartupString = "Q-10   B00099999v01.12aA";
        board->reset();
        source->reset();
        source->setFL(50);
        head->settings().values["Ports/Comm5"] = source->devicePath();
        head->settings().values["Ports/Comm6"] = board->devicePath();
        QDir(FormCalHeaterControl::ThermalTestFolder()).removeRecursively();
        SetFixedClock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 17)));
        sink = std::make_unique<WatchingSink>(*board, *source);
        OpenWindow();
    }
    void cleanup()
    {
        sink->holdMs = 0;
        w.reset();
        sink.reset();
        sim().setCommandHandler({});
        Pump([] { return false; }, 600);
    }

    void endedRunAsksAndWritesNothingAndEndsSafe_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QString>("message");   // how the one message begins; empty: none
        QTest::addColumn<bool>("lampKept");     // "End" keeps a lamp the source confirmed on
        const QString lampLine = QStringLiteral(" while the light source was answering \"OL462 Lamp On\": the lamp is "
                                                "switched off after it. The thermal test program was stopped.");
        const QString invalid = QStringLiteral("th2 reading not valid, heating/cooling turned off. The thermal test "
                                               "program was stopped.");
        QTest::newRow("End, reading the head") << Ending::End << Moment::ReadingHead << QString() << true;
        QTest::newRow("End, lamp on its way")
            << Ending::End << Moment::LampCommand << "The program was ended" + lampLine << false;
        QTest::newRow("close, reading the head")
            << Ending::Close << Moment::ReadingHead
            << QStringLiteral("The heater window was closed during the thermal test program: its lamp-off line was "
                              "sent. The thermal test program was stopped.")
            << false;
        QTest::newRow("close, lamp on its way")
            << Ending::Close << Moment::LampCommand << "The heater window was closed" + lampLine << false;
        QTest::newRow("board fault, reading the head") << Ending::BoardFault << Moment::ReadingHead << invalid << false;
        QTest::newRow("board fault, lamp on its way") << Ending::BoardFault << Moment::LampCommand << invalid << false;
    }
    void endedRunAsksAndWritesNothingAndEndsSafe()
    {
        QFETCH(Ending, ending);
        QFETCH(Moment, moment);
        QFETCH(QString, message);
        QFETCH(bool, lampKept);

        if (moment == Moment::LampCommand)
            source->setReplyDelayMs(kSourceReplyMs);
        Run(kProgram);
        if (moment == Moment::ReadingHead) {
            // The third reading asked, its reply not yet in.
            QVERIFY(Pump([this] { return n5Asked >= 3 && gbooWaitingForClmtrReply && geResponseCascadeStep == 64; },
                         60'000));
        } else {
            QVERIFY(Pump([this] { return source->commands().contains("B") && w->OL462LampToggleOnItsWay(); }, 60'000));
            QVERIFY(source->lampOn());   // carried out at once; its handshake still to come
        }
        const qsizetype headAsked = HeadCommands().size();
        switch (ending) {
        case Ending::End:
            w->btnEndSteppedThermalTest->click();
            break;
        case Ending::Close:
            w->close();
            break;
        case Ending::BoardFault:
            board->setStuckTh2(255);   // the sensor open: the next poll is no reading
            break;
        }
        QVERIFY(Pump([this] { return !w->booSteppedThermalTestRunning; }, 10'000));
        if (!message.isEmpty())
            QVERIFY(Pump([this] { return !sink->seen.isEmpty(); }, 30'000));
        const qsizetype sourceAskedAtEnd = source->commands().size();
        Pump([] { return false; }, 3000);   // the ended run's late replies come, and go nowhere

        // One message, opened with the heater switched off and the lamp as it is to be.
        if (message.isEmpty()) {
            QCOMPARE(sink->seen.size(), 0);
        } else {
            QCOMPARE(sink->seen.size(), 1);
            const Seen& s = sink->seen.first();
            QVERIFY2(s.text.startsWith(message), qPrintable(s.text));
            QVERIFY2(s.text.endsWith(" The heater is off."), qPrintable(s.text));
            QVERIFY(!s.heaterPowerOn);
            QCOMPARE(s.heaterLastCommand, QByteArray("A1"));
            QVERIFY(!s.lampOn);
            QVERIFY(!s.logExists);
        }
        QVERIFY(!board->powerOn());
        QCOMPARE(board->commands().last(), QByteArray("A1"));
        QCOMPARE(source->lampOn(), lampKept);
        // Nothing asked for the ended run, nothing written.
        QCOMPARE(HeadCommands().size(), headAsked);
        QCOMPARE(source->commands().size(), sourceAskedAtEnd);
        QVERIFY(!QFileInfo::exists(LogPath()));

        // The next run logs readings of its own requests only.
        board->setStuckTh2(std::nullopt);
        source->setReplyDelayMs(0);
        sink->seen.clear();
        if (ending == Ending::Close)
            OpenWindow();
        const int firstOfNextRun = n5Asked + 1;
        Run({"OL462 Lamp On", "Log Olvan Routine A"});
        QVERIFY(Pump([this] { return !w->booSteppedThermalTestRunning; }, 60'000));
        QCOMPARE(sink->seen.size(), 0);
        QVERIFY(!source->lampOn());   // the program's own last line
        const QStringList f = OnlyLogRoutineALine(LogPath());   // the header block and one line
        QVERIFY(!f.isEmpty());
        const QString others = HeadReadingsOtherThan(f, firstOfNextRun);
        QVERIFY2(others.isEmpty(), qPrintable(others));
        QCOMPARE(n5Asked, firstOfNextRun + 9);
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
