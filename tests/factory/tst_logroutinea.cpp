// Log Routine A of the heater window: the head (simulated, through the program's head
// link) read ten times with "N5" and ten times with "M6", each followed by the simulated
// light source's "l", and the head's CSV log written with its header block; the dispatcher's
// steps 60 to 65, the range decoding, the state codes, and the refusals.
#include "factory/ClockedInstruments.h"
#include "factory/LogRoutineARecords.h"
#include "factory/TwoClocks.h"
#include "factory/FormCalHeaterControl.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/Clock.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QtTest>
#include <memory>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Fields(const QString& line) { return line.split(','); }
} // namespace

class TestLogRoutineA : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimLightSource* source = nullptr;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<FormCalHeaterControl> w;
    QList<int> n5Status;   // status byte of each "N5" reading, in turn (then the last)
    QList<char> n5Error;
    QList<int> m6Status;

    SimHead& sim() { return head->sim(); }
    QString LogPath() { return FormCalHeaterControl::LogRoutineAFilePath(); }

    void HeadAnswersRecords()
    {
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "M6") {
                sim().sendReply(M6Reply(m6Status.size() > 1 ? m6Status.takeFirst() : m6Status.value(0, 0)));
                return true;
            }
            if (cmd == "N5") {
                sim().setStatusByte(quint8(n5Status.size() > 1 ? n5Status.takeFirst() : n5Status.value(0, 0)));
                sim().setErrorByte(n5Error.size() > 1 ? n5Error.takeFirst() : n5Error.value(0, '0'));
                return false;  // the head's own reading
            }
            return AnswerLogRoutineARecord(sim(), cmd);
        });
    }
    bool Pump(const std::function<bool()>& done, int realMs = 120000) { return PumpBothClocks(done, realMs); }
    void RunLogLine()
    {
        w->btnEraseAll->click();
        w->AddItemToListThermalTestControl("Log Olvan Routine A");
        w->btnRunSteppedThermalTest->click();
        QVERIFY(Pump([this] { return !w->booSteppedThermalTestRunning; }));
    }
    QList<QByteArray> HeadCommands() const
    {
        QList<QByteArray> out;
        for (const QByteArray& c : head->sim().commands())
            if (c != "C" && !c.isEmpty())
                out << c;
        return out;
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        TimeSeam::UseVirtualClock(true);
        source = new SimLightSource;
        QVERIFY(source->start());
    }
    void cleanupTestCase()
    {
        delete source;
        TimeSeam::UseVirtualClock(false);
        SetFixedClock(QDateTime());
        delete head;
    }
    void init()
    {
        head->reset();
        HeadAnswersRecords();
        sim().setXYZ(50, 100, 25);
        n5Status = {0};
        n5Error = {'0'};
        m6Status = {0};
        ReadyForColourReadings();   // the head hooked up: its start-up string and matrix in
        gstrStartupString = "Q-10   B00099999v01.12aA";
        source->reset();
        source->setFL(50);
        head->settings().values["Ports/Comm5"] = source->devicePath();
        QDir(FormCalHeaterControl::ThermalTestFolder()).removeRecursively();
        SetFixedClock(QDateTime(QDate(2026, 3, 2), QTime(9, 5, 17)));
        sink = std::make_unique<ScriptedMessageSink>();
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
        OpenLightSourcePort(*w, *source);
        // Lamp on and aperture frozen (steady) at the source, its luminance not ramping.
        w->btnOL465_DisableAperture_Acmd->click();
        TimeSeam::Advance(300);
        w->btnToggleLamp->click();
        TimeSeam::Advance(300);
        QVERIFY(source->lampOn() && source->apertureFrozen() && !source->ramping());
        source->clearLog();
    }
    void cleanup()
    {
        w.reset();
        sink.reset();
        sim().setCommandHandler({});
        TimeSeam::Advance(500);
    }

    void firstRunWritesHeaderThenASecondAppends()
    {
        RunLogLine();
        QCOMPARE(sink->texts(), QStringList{});
        QList<QByteArray> expected{"P1", "Q0", "B8", "S0"};
        for (int i = 0; i < 10; ++i)
            expected << "N5";
        for (int i = 0; i < 10; ++i)
            expected << "M6";
        QCOMPARE(HeadCommands(), expected);
        // Each head reading is followed by the light source's "l": twenty, and four of the program.
        QCOMPARE(int(source->commands().count("l")), 24);
        QVERIFY(LogPath().endsWith("/ThermTestA SN B00099999.csv"));
        const QByteArray golden = ReadAll(QFINDTESTDATA("golden/ThermTestA_first_run.csv"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(ReadAll(LogPath()), golden);
        QVERIFY(w->ListStatus->count() > 0 && w->ListStatus->item(w->ListStatus->count() - 1)->text() == "Test is Done");

        sim().clearMessages();
        RunLogLine();
        QCOMPARE(HeadCommands(), expected.mid(4));
        const QByteArray line = golden.mid(golden.lastIndexOf("\r\n", golden.size() - 3) + 2);
        QCOMPARE(ReadAll(LogPath()), golden + line);
    }

    void rangesOfAStatusByte_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("0") << 0 << 1 << 1 << 1;
        QTest::newRow("250") << 250 << 6 << 6 << 6;
        QTest::newRow("13") << 13 << 3 << 3 << 3;
        QTest::newRow("128") << 128 << 2 << 1 << 1;
        QTest::newRow("9 + 3") << 12 << 3 << 3 << 1;
        QTest::newRow("31") << 31 << 5 << 5 << 5;
    }
    void rangesOfAStatusByte()
    {
        QFETCH(int, status);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        FormCalHeaterControl::Parse_Q_Clmtr_RangesToGlobals(status);
        QCOMPARE(glngRedRange, long(red));
        QCOMPARE(glngGreenRange, long(green));
        QCOMPARE(glngBlueRange, long(blue));
    }

    void dataLineColumns_data()
    {
        QTest::addColumn<int>("n5Status");
        QTest::addColumn<int>("m6Status");
        QTest::addColumn<QList<int>>("filled");   // fields 11-49 that hold a value
        QTest::newRow("ranges 1") << 0 << 0 << QList<int>{11, 18, 25, 32, 33, 38, 39, 44, 45};
        QTest::newRow("ranges 6") << 250 << 250 << QList<int>{16, 23, 30, 36, 37, 42, 43, 48, 49};
        QTest::newRow("ranges 3") << 13 << 13 << QList<int>{13, 20, 27, 34, 35, 40, 41, 46, 47};
        QTest::newRow("M6 X range 4") << 0 << 128 + 9 << QList<int>{11, 18, 25, 34, 35, 38, 39, 44, 45};
    }
    void dataLineColumns()
    {
        QFETCH(int, n5Status);
        QFETCH(int, m6Status);
        QFETCH(QList<int>, filled);
        w->douN5FirstStatusByte = n5Status;
        w->lngM6FirstStatusByte = m6Status;
        w->douAveX = 1;
        w->douAveY = 2;
        w->douAveZ = 3;
        w->douM6Ave = {10, 11, 20, 21, 30, 31, 40, 50, 60};
        const QStringList f = Fields(w->LogRoutineADataLine());
        QCOMPARE(f.size(), 105);   // 104 fields, each followed by a comma
        QList<int> found;
        for (int k = 11; k <= 49; ++k)
            if (!f[k - 1].isEmpty())
                found << k;
        QCOMPARE(found, filled);
        // Low gain first, then high.
        QCOMPARE(f[filled[3] - 1], QString("11"));
        QCOMPARE(f[filled[4] - 1], QString("10"));
        QCOMPARE(f[filled[0] - 1], QString("1.000"));
    }

    void timeField()
    {
        SetFixedClock(QDateTime(QDate(2026, 3, 2), QTime(14, 30)));
        QCOMPARE(Fields(w->LogRoutineADataLine()).first(), QString("14:30"));
        SetFixedClock(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        QCOMPARE(Fields(w->LogRoutineADataLine()).first(), QString("0:00"));
    }

    void decimalsArePointsWhateverTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        w->douAveX = 1.5;
        w->douOL462fL = 2.25;
        const QStringList f = Fields(w->LogRoutineADataLine());
        QLocale::setDefault(QLocale::c());
        QCOMPARE(f[10], QString("1.500"));
        QCOMPARE(f[2], QString("2.25"));
        QCOMPARE(f.size(), 105);
    }

    // The luminance still moving between the source's readings is a ramp; the aperture is
    // as its last confirmed command left it: the columns follow the source, not a constant.
    void conditionColumnsFollowTheSource()
    {
        source->setRampSec(1000);
        w->TextSet_fL_Target->setText("5000");
        w->btn_Set_fL_target->click();
        TimeSeam::Advance(300);
        QVERIFY(source->ramping());
        RunLogLine();
        QVERIFY(source->ramping());
        QCOMPARE(sink->count(), 0);
        const QStringList lines = QString::fromLatin1(ReadAll(LogPath())).trimmed().split("\r\n");
        const QStringList fields = Fields(lines.last());
        QCOMPARE(fields[5], QString("Lb m a m "));
        QCOMPARE(fields[6], QString(" Absas"));
        for (int i = 84; i < 104; ++i)
            QCOMPARE(fields[i], QString("AsL m"));
    }

    void rangeChangeAndErrorByte()
    {
        QDir().mkpath(FormCalHeaterControl::ThermalTestFolder());
        QFile f(LogPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        n5Status = {0, 0, 13, 0};
        n5Error = {'0', '0', 'L', '0', '0', 'L', '0'};
        m6Status = {0};
        RunLogLine();
        const QString line = QString::fromLatin1(ReadAll(LogPath())).trimmed();
        const QStringList fields = Fields(line);
        QCOMPARE(fields[54], QString("76"));
        QCOMPARE(fields[55], QString("N5 range ch"));
        QCOMPARE(fields[57], QString("M5 OK"));
        QCOMPARE(fields[10], QString("50.000"));   // all ten averaged, the first reading's columns
        QCOMPARE(HeadCommands().count("N5"), 10);
    }

    // A guarded command asked while the main window measures: measuring is turned off and the
    // command goes to the head, without a word.
    void measuringOnIsTurnedOffForTheGuardedCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("B8") << QByteArray("B8");
        QTest::newRow("S0") << QByteArray("S0");
        QTest::newRow("M6") << QByteArray("M6");
    }
    void measuringOnIsTurnedOffForTheGuardedCommands()
    {
        QFETCH(QByteArray, command);
        gbooContinuousMeasure = true;
        QVERIFY(w->SendMatrixCommand(command, 43, 1, 62));
        QVERIFY(!gbooContinuousMeasure);
        QTRY_VERIFY_WITH_TIMEOUT(HeadCommands().contains(command), 20000);
        QCOMPARE(sink->count(), 0);
        MainForm().TurnOffMeasurementProcess();   // the rest of the chain is not this case's
    }

    // A program's Log Routine A with the main window measuring live, from before the program
    // or switched on while the routine reads the head's records: the routine turns measuring
    // off itself and writes its line, without a word.
    void liveMeasuringIsTurnedOffAndTheRoutineGoesOn_data()
    {
        QTest::addColumn<bool>("fromTheStart");
        QTest::newRow("measuring when the program starts") << true;
        QTest::newRow("measuring switched on during Q0") << false;
    }
    void liveMeasuringIsTurnedOffAndTheRoutineGoesOn()
    {
        QFETCH(bool, fromTheStart);
        if (fromTheStart) {
            const QString startup = gstrStartupString;
            ReadyForColourReadings();
            gstrStartupString = startup;
            MainForm().RunMeasure();
            QVERIFY(Pump([this] { return HeadCommands().count("N5") >= 2; }, 30000));
            QVERIFY(gbooContinuousMeasure);
        } else {
            sim().setCommandHandler([this](const QByteArray& cmd) {
                if (cmd == "Q0")
                    gbooContinuousMeasure = true;   // as the main window's Measure sets it
                return AnswerLogRoutineARecord(sim(), cmd);
            });
        }
        const qsizetype before = HeadCommands().size();
        RunLogLine();
        QCOMPARE(sink->texts(), QStringList{});
        QVERIFY(!gbooContinuousMeasure);
        const QList<QByteArray> asked = HeadCommands().mid(before);
        for (const char* c : {"P1", "Q0", "B8", "S0"})
            QVERIFY2(asked.contains(c), c);
        QCOMPARE(asked.count("M6"), 10);
        QVERIFY(asked.count("N5") >= 10);
        const QStringList lines = QString::fromLatin1(ReadAll(LogPath())).split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(Fields(lines.last()).size(), 105);
    }

    void unwritableLogIsReported()
    {
        QDir().mkpath(LogPath());   // a folder where the log should be
        w->AddItemToListThermalTestControl("Log Olvan Routine A");
        w->btnRunSteppedThermalTest->click();
        QVERIFY(Pump([this] { return sink->count() > 0; }));
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts()[0];
        // The true reason first, then the routine: no guess.
        QVERIFY2(text.startsWith(WriteFailureText("The log line", LogPath(), "")), qPrintable(text));
        QVERIFY2(!text.section('\r', 0, 0).endsWith(": "), qPrintable(text));   // and why
        QVERIFY2(text.section('\r', 2).startsWith("error in LogRoutineA_Done_SoWriteToFile. "), qPrintable(text));
        QVERIFY2(!text.contains("excel"), qPrintable(text));
        // Ended as by "End", not left running with the manual controls off.
        QVERIFY(!w->booSteppedThermalTestRunning);
        QVERIFY(w->btnSetDegK->isEnabled());
        QVERIFY(QFileInfo(LogPath()).isDir());
    }

    // The link gave up on the head (its start-up string or matrix no longer held): the program
    // is refused at Run, before the heater or the lamp is touched, as the other runs on the head are.
    void refusedAtRunWhenTheHeadIsGivenUp()
    {
        gbooStartupStringReceived = false;
        w->AddItemToListThermalTestControl("OL462 Lamp Off");
        w->AddItemToListThermalTestControl("Log Olvan Routine A");
        w->btnRunSteppedThermalTest->click();
        QVERIFY(!w->booSteppedThermalTestRunning);
        QCOMPARE(sink->count(), 1);
        QVERIFY2(sink->texts()[0].startsWith("The colorimeter is not hooked up (on Comm Port 1)."),
                 qPrintable(sink->texts()[0]));
        Pump([] { return false; }, 500);   // nothing goes out meanwhile
        QVERIFY(source->log().isEmpty());
        QVERIFY(HeadCommands().isEmpty());
        QVERIFY(source->lampOn());
    }

    void unsafeSerialCharactersInTheFileName()
    {
        gstrStartupString = QString("Q-10   B0/0\\999") + QChar(7) + "9v01";
        QCOMPARE(QFileInfo(FormCalHeaterControl::LogRoutineAFilePath()).fileName(), QString("ThermTestA SN B0_0_999_.csv"));
    }

    void stateCodes()
    {
        w->booOL462ApertureSteady = false;
        w->booOL462Ramping = true;
        w->RecordOL462Condition(3);
        QCOMPARE(w->strOL462Condition[3], QString("A m L m"));
        w->booOL462RampingBefore = true;
        w->booOL462ApertureSteadyBefore = true;
        QCOMPARE(w->TellMeOL462BeforeAfterCode(), QString("Lb m a m , Absa m"));
    }

    void repliesForAClosedWindowAreDropped()
    {
        w->close();
        QVERIFY(!gbooFormCalHeaterControlIsOpen);
        for (long step = 60; step <= 65; ++step) {
            geResponseCascadeStep = step;
            gstrAccumCommMsg[0] = P1Reply();
            RunAfterGotResponseCascade();
        }
        QCOMPARE(sink->count(), 0);
        RunFor(100);
        QVERIFY(HeadCommands().isEmpty());
    }
};

QTEST_MAIN(TestLogRoutineA)
#include "tst_logroutinea.moc"
