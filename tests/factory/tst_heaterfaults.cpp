// Every fault that strikes while the heater or the lamp is under the heater window's control,
// in a sinusoidal cycle and in a stepped program, through the simulated heater board and light
// source: the element is switched off and the program ended dark before the one message, which
// is held open (ten minutes on the virtual clock) while the board's relays and the source's
// lamp are read; then the window runs again.
#include "factory/ClockedInstruments.h"
#include "factory/FormCalHeaterControl.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QListWidget>
#include <QtTest>
#include <memory>

namespace {

constexpr qint64 kHeldOpenMs = 10 * 60 * 1000;
const QString kNoOff = QStringLiteral("Heater did not confirm OFF. Switch it off by hand.");

// What the user saw while a message was up.
struct HeldMessage {
    QString text;
    bool powerOnAtOpen = false;
    bool powerOnAtClose = false;
    double degFAtOpen = 0, degFAtClose = 0;
    bool lampOnAtOpen = false;
    bool heatMayBeOnShown = false;
};

// The user leaves each message open for ten minutes; the light source's hook-up questions
// are answered as the source stands.
class HoldingSink : public MessageSink {
public:
    HoldingSink(SimHeaterBoard& board, SimLightSource& source, FormCalHeaterControl*& w)
        : m_board(board), m_source(source), m_w(w), m_previous(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~HoldingSink() override { SetMessageSink(m_previous); }
    int show(const QString& text, int buttons, const QString&) override
    {
        if (text == "Is the OL462 lamp on now?" || text == "Is the OL462 shutter open now?") {
            const bool yes = text.contains("lamp") ? m_source.lampOn() : m_source.shutterOpen();
            return yes ? 6 : 7;
        }
        HeldMessage m;
        m.text = text;
        TimeSeam::Advance(0);  // what was written before the message has reached the instruments
        m.powerOnAtOpen = m_board.powerOn();
        m.degFAtOpen = m_board.temperatureDegF();
        m.lampOnAtOpen = m_source.lampOn();
        m.heatMayBeOnShown = m_w && m_w->TextCoolHeatIndicator->text() == "Heat may be ON";
        if (holding)
            TimeSeam::Advance(kHeldOpenMs);
        m.powerOnAtClose = m_board.powerOn();
        m.degFAtClose = m_board.temperatureDegF();
        shown << m;
        return DefaultAnswerForButtons(buttons);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const HeldMessage& m : shown)
            out << m.text;
        return out;
    }
    QList<HeldMessage> shown;
    bool holding = true;

private:
    SimHeaterBoard& m_board;
    SimLightSource& m_source;
    FormCalHeaterControl*& m_w;
    MessageSink* m_previous;
};

enum class Run { Cycle, Program };
enum class Fault {
    SensorOpen,
    SensorShorted,
    PollReplyLost,
    ReplyLate,
    GarbledFrame,
    BoardVanished,
    LogWriteRefused,
    SetDegFRefused,
    LampToggleAckLost,
    SourceSilent,
    SourceNaksEverything,
};

// th2 100 is 91.9 deg F: from 77 deg F the element heats.
const QStringList kProgram = {"Set deg F: 91.9    (th2 = 100)", "Wait: 20 sec", "OL462 Lamp On", "Wait: 1 min",
                              "Wait: 1 hour"};
constexpr int kFirstWaitLine = 1, kLampLine = 2, kFaultWaitLine = 3;

} // namespace

Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(Fault)

class TestHeaterFaults : public QObject {
    Q_OBJECT
    ClockedInstruments* rig = nullptr;
    SimHeaterBoard* board = nullptr;
    SimLightSource* source = nullptr;
    FormCalHeaterControl* w = nullptr;
    std::unique_ptr<HoldingSink> sink;

    void OpenPorts()
    {
        OpenHeaterPort(*w);
        w->TextSelectOl462Comm->setText("5");
        w->btnSelectOL462Comm->click();
        QVERIFY(w->MSCommColormtrHeaterControl->portOpen() && w->MSComm_OL462->portOpen());
    }
    // The cycle or program under way with the element powered (and, in a program, the lamp lit).
    void StartHeating(Run run)
    {
        if (run == Run::Cycle) {
            w->Text_th2_max->setText("100");
            w->Text_th2_min->setText("100");
            w->TextThermalTestHours->setText("3");
            w->btnBeginSinusoidalThermalTest->click();
            QVERIFY(TimeSeam::AdvanceUntil([this] { return board->powerOn(); }, 60'000));
            return;
        }
        w->btnEraseAll->click();
        for (const QString& line : kProgram)
            w->AddItemToListThermalTestControl(line);
        w->btnRunSteppedThermalTest->click();
        QVERIFY(w->booSteppedThermalTestRunning);
        QVERIFY(TimeSeam::AdvanceUntil([this] { return w->lngThermalTestLineIndex == kFirstWaitLine; }, 10'000));
        QVERIFY(TimeSeam::AdvanceUntil([this] { return board->powerOn(); }, 20'000));
    }
    // Between two polls: the next command to the board is the poll.
    void BetweenPolls()
    {
        QVERIFY(TimeSeam::AdvanceUntil(
            [this] { return !w->booHeaterWaitingForReply && w->TimerCalHeater->isActive(); }, 5000));
    }
    void UntilTheFaultLine()
    {
        QVERIFY(TimeSeam::AdvanceUntil(
            [this] { return w->lngThermalTestLineIndex == kFaultWaitLine && w->TimerThermalTestSecondClick->isActive(); },
            60'000));
        QVERIFY(source->lampOn());
        QVERIFY(board->powerOn());
    }
    void Inject(Fault fault, Run run)
    {
        switch (fault) {
        case Fault::SensorOpen:
        case Fault::SensorShorted:
            BetweenPolls();
            board->setStuckTh2(fault == Fault::SensorOpen ? 255 : 0);
            break;
        case Fault::PollReplyLost:
            BetweenPolls();
            board->setSilent(true);
            TimeSeam::Advance(1000 + 500);
            board->setSilent(false);
            break;
        case Fault::ReplyLate:
            BetweenPolls();
            board->splitNextReply(0, 1300);
            break;
        case Fault::GarbledFrame:
            BetweenPolls();
            board->setNextEcho("#\x9f");
            break;
        case Fault::BoardVanished:
            board->vanish();
            break;
        case Fault::LogWriteRefused:
            // The log's place is taken by a folder: the routine's last step cannot write its line.
            QDir().mkpath(FormCalHeaterControl::LogRoutineAFilePath());
            w->LogRoutineA_Done_SoWriteToFile();
            break;
        case Fault::SetDegFRefused:
            w->ListThermalTestControl->insertItem(kFaultWaitLine + 1, "Set deg F: 300");
            break;
        case Fault::LampToggleAckLost:
            break;  // set before the lamp line runs
        case Fault::SourceSilent:
            source->setSilent(true);
            break;
        case Fault::SourceNaksEverything:
            source->setNakEverything(true);
            break;
        }
        Q_UNUSED(run);
    }
    void Heal(Fault fault)
    {
        board->setStuckTh2(std::nullopt);
        source->setSilent(false);
        source->setNakEverything(false);
        if (fault == Fault::BoardVanished) {
            QVERIFY(board->start());
            rig->settings.values["Ports/Comm6"] = board->devicePath();
            OpenPorts();  // the window opened again, with its "Comm" buttons
        }
        if (fault == Fault::LogWriteRefused)
            QDir(FormCalHeaterControl::ThermalTestFolder()).removeRecursively();
    }

private slots:
    void initTestCase()
    {
        rig = new ClockedInstruments;
        board = &rig->board;
        source = &rig->source;
    }
    void cleanupTestCase() { delete rig; }
    void init()
    {
        rig->reset();
        source->setFL(50);
        gstrStartupString = "Q-10   B00099999v01.12aA";
        sink = std::make_unique<HoldingSink>(*board, *source, w);
        w = new FormCalHeaterControl;
        w->Form_Load();
    }
    void cleanup()
    {
        sink->holding = false;
        delete w;
        w = nullptr;
        sink.reset();
        TimeSeam::Advance(500);
        QDir(FormCalHeaterControl::ThermalTestFolder()).removeRecursively();
    }

    void switchedOffBeforeTheMessage_data()
    {
        QTest::addColumn<Run>("run");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        const QString timeout = QStringLiteral("comm timeout while waiting for Heater Comm reply.");
        const QString invalid = QStringLiteral("th2 reading not valid, heating/cooling turned off.");
        const std::pair<const char*, Fault> heaterFaults[] = {
            {"sensor open", Fault::SensorOpen},       {"sensor shorted", Fault::SensorShorted},
            {"poll reply lost", Fault::PollReplyLost}, {"reply late", Fault::ReplyLate},
            {"garbled frame", Fault::GarbledFrame},    {"board port vanished", Fault::BoardVanished},
        };
        for (const auto& [name, fault] : heaterFaults) {
            const QString reason = fault == Fault::PollReplyLost || fault == Fault::ReplyLate ? timeout
                                   : fault == Fault::BoardVanished                           ? QString()
                                                                                             : invalid;
            QTest::newRow(qPrintable(QStringLiteral("cycle, ") + name)) << Run::Cycle << fault << reason;
            QTest::newRow(qPrintable(QStringLiteral("program, ") + name)) << Run::Program << fault << reason;
        }
        QTest::newRow("program, Log Routine A write refused")
            << Run::Program << Fault::LogWriteRefused
            << QStringLiteral("The log line could not be written to ");
        QTest::newRow("program, refused Set deg F line")
            << Run::Program << Fault::SetDegFRefused << QStringLiteral("Set deg F out of range: Set deg F: 300");
        QTest::newRow("program, lamp toggle's acknowledgement lost")
            << Run::Program << Fault::LampToggleAckLost
            << QStringLiteral("Timeout occured waiting for response from OL462.");
        QTest::newRow("program, light source silent")
            << Run::Program << Fault::SourceSilent << QStringLiteral("Timeout occured waiting for response from OL462.");
        QTest::newRow("program, light source answers NAK to everything")
            << Run::Program << Fault::SourceNaksEverything
            << QStringLiteral("The light source refused 6 requests in a row (NAK)");
    }
    void switchedOffBeforeTheMessage()
    {
        QFETCH(Run, run);
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        OpenPorts();
        QCOMPARE(sink->shown.size(), 0);
        if (fault == Fault::LampToggleAckLost)
            source->loseHandshakeOf("B");
        StartHeating(run);
        if (run == Run::Program && fault != Fault::LampToggleAckLost)
            UntilTheFaultLine();
        Inject(fault, run);
        QVERIFY2(TimeSeam::AdvanceUntil([this] { return !sink->shown.isEmpty(); }, 120'000), "no message");
        TimeSeam::Advance(10'000);  // nothing more is said
        QCOMPARE(sink->shown.size(), 1);
        const HeldMessage m = sink->shown.first();
        QVERIFY2(m.text.startsWith(reason), qPrintable(m.text));

        // The board confirmed the switch-off before the message, or it is lost and the
        // message and the indicator say the heat may be on.
        if (fault == Fault::BoardVanished) {
            QVERIFY2(m.text.contains("Heat may be ON: " + kNoOff), qPrintable(m.text));
            QVERIFY(m.heatMayBeOnShown);
        } else {
            QVERIFY2(!m.powerOnAtOpen && !m.powerOnAtClose, qPrintable(m.text));
            QVERIFY(m.degFAtClose <= m.degFAtOpen);
            QVERIFY2(m.text.endsWith("The heater is off.") || m.text.contains("The heater is off. "), qPrintable(m.text));
            QVERIFY(!w->booHeaterMayBeOn);
        }
        QVERIFY(!w->booTh2ControlRunning);
        QVERIFY(!w->TimerCalHeater->isActive());
        QCOMPARE(w->intHeaterOffTries, 0);
        if (run == Run::Program) {
            QVERIFY(m.text.contains("The thermal test program was stopped."));
            QVERIFY(!w->booSteppedThermalTestRunning);
            QVERIFY(w->btnRunSteppedThermalTest->isEnabled() && w->btnToggleLamp->isEnabled()
                    && w->btnSelectOL462Comm->isEnabled());
            // The lamp went off with the program, unless the source could not be told.
            const bool sourceLost = fault == Fault::SourceSilent || fault == Fault::SourceNaksEverything
                                    || fault == Fault::LampToggleAckLost;
            if (sourceLost)
                QVERIFY2(m.text.contains("the lamp may still be on"), qPrintable(m.text));
            else
                QVERIFY2(!m.lampOnAtOpen && !source->lampOn() && !m.text.contains("lamp"), qPrintable(m.text));
        }
        if (fault == Fault::BoardVanished) {
            // Closing the window says so too.
            sink->holding = false;
            w->close();
            QCOMPARE(sink->texts().last(), kNoOff);
            delete w;
            w = new FormCalHeaterControl;
            w->Form_Load();
        }

        // The next run works.
        Heal(fault);
        sink->shown.clear();
        sink->holding = false;
        if (fault == Fault::LampToggleAckLost || fault == Fault::SourceSilent || fault == Fault::SourceNaksEverything)
            source->setLamp(false);  // switched off by hand at the source, as the message asked
        StartHeating(run);
        if (run == Run::Program)
            UntilTheFaultLine();
        QVERIFY2(sink->shown.isEmpty(), qPrintable(sink->texts().join(" | ")));
        if (run == Run::Program)
            w->btnEndSteppedThermalTest->click();
        else
            w->btnStopSinusoidalThermalTest->click();
        TimeSeam::Advance(2000);
        QVERIFY(!board->powerOn());
    }

    // A hand command that timed out holds the link until "Comm"; a program started then is not
    // left waiting on it.
    void runAfterAHandTimeOut()
    {
        OpenPorts();
        source->dropNextReply();
        sink->holding = false;
        w->btn_l->click();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return !sink->shown.isEmpty(); }, 5000));
        sink->shown.clear();
        w->btnEraseAll->click();
        w->AddItemToListThermalTestControl("OL462 Lamp On");
        w->AddItemToListThermalTestControl("Wait: 5 sec");
        w->btnRunSteppedThermalTest->click();
        QVERIFY(TimeSeam::AdvanceUntil([this] { return !w->booSteppedThermalTestRunning; }, 30'000));
        QVERIFY2(sink->shown.isEmpty(), qPrintable(sink->texts().join(" | ")));
        QCOMPARE(w->ListStatus->item(w->ListStatus->count() - 1)->text(), QString("Test is Done"));
        QVERIFY(!source->lampOn());
    }
};

QTEST_MAIN(TestHeaterFaults)
#include "tst_heaterfaults.moc"
