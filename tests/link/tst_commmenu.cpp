// The colorimeter's comm menu against the simulated head: test opens, greyed and slow
// ports, captions, choosing a port and the pattern generator's port.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modSN_Recognize.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <utility>

class TestCommMenu : public QObject {
    Q_OBJECT
    SimHead* head = nullptr;   // on Comm1
    SimHead* other = nullptr;  // on Comm3
    MemorySettings* store = nullptr;
    afrmMain& f() { return MainForm(); }

    void OpenHeadOn(int port)
    {
        gintMScommColormtr1PortNo = port;
        QVERIFY(f().MSCommColormtr1->setCommPort(port));
        QVERIFY(f().MSCommColormtr1->setPortOpen(true));
        gbooClmtrHookedUp = true;
    }
    void OpenGeneratorOn(int port)
    {
        QVERIFY(f().MSCommPatGen->setCommPort(port));
        QVERIFY(f().MSCommPatGen->setPortOpen(true));
        gbooVPGCommPortOpen = true;
        giVPGCommPortNo = port;
    }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        head = new SimHead;
        other = new SimHead;
        QVERIFY(head->start());
        QVERIFY(other->start());
    }
    void cleanupTestCase()
    {
        delete head;
        delete other;
    }
    void init()
    {
        store = new MemorySettings;
        for (int i = 1; i <= 16; ++i)
            store->values[QStringLiteral("Ports/Comm%1").arg(i)] = QStringLiteral("/nonexistent/olvan-tty%1").arg(i);
        store->values["Ports/Comm1"] = head->devicePath();
        store->values["Ports/Comm3"] = other->devicePath();
        store->values["Settings/booShowFirstRunInitialize"] = "False";
        ResetLinkState();
        gintMScommColormtr1PortNo = -1;
        gintCommPortOpenTime.fill(0);
        gbooVPGCommPortOpen = false;
        giVPGCommPortNo = -1;
        geXYZ_AveragingType = 0;
        for (QAction* a : f().mnuMainComm)
            a->setEnabled(true);
    }
    void cleanup()
    {
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        f().MSCommPatGen->setPortOpen(false);
        ResetLinkState();
        gbooVPGCommPortOpen = false;
        head->reset();
        other->reset();
        delete store;
        SetSerialDeviceListing([] { return QList<SerialDeviceEntry>{}; });
    }

    void openingTheMenuGreysPortsThatCannotOpen()
    {
        ScriptedMessageSink sink;
        OpenHeadOn(1);
        OpenGeneratorOn(3);  // a port the program holds cannot be opened a second time
        gbooContinuousMeasure = true;
        f().mnuHeadingMainComm->popup(QPoint(0, 0));  // the menu refreshes as it opens
        f().mnuHeadingMainComm->hide();
        QVERIFY(!gbooContinuousMeasure);
        QTRY_VERIFY(head->commands().contains("X"));  // measuring stopped before the port closed
        QVERIFY(f().mnuMainComm[1]->isEnabled());
        for (int i = 2; i <= 16; ++i)
            QVERIFY2(!f().mnuMainComm[i]->isEnabled(), qPrintable(QString::number(i)));
        QVERIFY(f().MSCommColormtr1->portOpen());  // opened again on its port
        QCOMPARE(f().MSCommColormtr1->commPort(), 1);
        QCOMPARE(gintCommPortOpenTime[1], 0);      // a pseudo-terminal opens at once
        QVERIFY(f().mnuMainComm[1]->isChecked());
        QVERIFY(!f().mnuMainComm[0]->isChecked());
        QCOMPARE(f().mnuMainComm[1]->text(), QString("Comm1 Q-x"));
        QCOMPARE(sink.count(), 0);
    }

    void aPortThatWasVerySlowIsNotTriedAgain()
    {
        ScriptedMessageSink sink;
        OpenHeadOn(1);
        gintCommPortOpenTime[1] = 3;
        f().MainCommMenuScrollDown();
        QVERIFY(!f().mnuMainComm[1]->isEnabled());
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QCOMPARE(f().mnuMainComm[1]->text(), QString("Comm1 Q-x - port slow to open:3 sec"));
        QCOMPARE(sink.count(), 0);
    }

    void captions_data()
    {
        QTest::addColumn<long>("family");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("slowPort");
        QTest::addColumn<int>("slowTime");
        QTest::addColumn<int>("generatorPort");  // 0: no generator
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("checkedItem");
        QTest::newRow("no model known") << 0L << 1 << 0 << 0 << 0 << 1 << "Comm1 Q-x" << 1;
        QTest::newRow("Q-1 family") << 1L << 2 << 0 << 0 << 0 << 2 << "Comm2 Q-1" << 2;
        QTest::newRow("Q-10 on the last port") << 2L << 16 << 0 << 0 << 0 << 16 << "Comm16 Q-10" << 16;
        QTest::newRow("Q-8 family") << 3L << 4 << 0 << 0 << 0 << 4 << "Comm4 Q-8" << 4;
        QTest::newRow("unknown family") << 7L << 4 << 0 << 0 << 0 << 4 << "Comm4" << 4;
        QTest::newRow("other ports plain") << 2L << 4 << 0 << 0 << 0 << 5 << "Comm5" << 4;
        QTest::newRow("slow port") << 0L << -1 << 2 << 2 << 0 << 2 << "Comm2 - port slow to open:2 sec" << 0;
        QTest::newRow("slow chosen port") << 2L << 8 << 8 << 2 << 0 << 8 << "Comm8 Q-10 - port slow to open:2 sec" << 8;
        QTest::newRow("one unit is not slow") << 0L << -1 << 2 << 1 << 0 << 2 << "Comm2" << 0;
        QTest::newRow("no suffix past port 8") << 0L << -1 << 9 << 2 << 0 << 9 << "Comm9" << 0;
        QTest::newRow("generator's port") << 0L << -1 << 0 << 0 << 5 << 5 << "Comm5PC Monitor Video " << 0;
    }
    void captions()
    {
        QFETCH(long, family);
        QFETCH(int, port);
        QFETCH(int, slowPort);
        QFETCH(int, slowTime);
        QFETCH(int, generatorPort);
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(int, checkedItem);
        ScriptedMessageSink sink;
        geXYZ_AveragingType = family;
        if (slowPort > 0)
            gintCommPortOpenTime[slowPort] = slowTime;
        gbooVPGCommPortOpen = generatorPort > 0;
        giVPGCommPortNo = generatorPort;
        f().UpdateMainCommMenuCaptions(port);
        QCOMPARE(f().mnuMainComm[item]->text(), caption);
        for (int i = 0; i <= 16; ++i)
            QCOMPARE(f().mnuMainComm[i]->isChecked(), i == checkedItem);
        if (port < 0) {
            QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("No Colorimeter"));
            QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("--"));
        }
        QCOMPARE(sink.count(), 0);
    }

    void choosingAPortHooksTheHeadUp()
    {
        ScriptedMessageSink sink;
        f().mnuMainComm[1]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, 1);
        QVERIFY(gbooClmtrHookedUp);
        QVERIFY(f().MSCommColormtr1->portOpen());
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString(" seeking colorimeter..."));
        QVERIFY(f().mnuMainComm[1]->isChecked());
        QVERIFY(!f().mnuMainComm[0]->isChecked());
        QVERIFY(head->commands().isEmpty());  // one tick before "P4"
        QTRY_VERIFY(head->commands().contains("P4"));
        QCOMPARE(head->commands().first(), QByteArray("P4"));
    }

    // A send that finds the port closed ends its exchange: choosing the head's port
    // afterwards asks it for its start-up string at once, without the busy message.
    void sendToAClosedPortDoesNotHoldUpTheNextChoice()
    {
        ScriptedMessageSink sink;
        sink.queue(vbOK);
        OpenHeadOn(1);
        f().If_MSCommColormtr1_IsOpenThenCloseIt();
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 41);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.texts().at(0).startsWith("Error: 1.  We are trying to automatically connect"));
        QVERIFY(!gbooWaitingForClmtrReply);
        f().mnuMainComm[1]->trigger();
        QTRY_VERIFY(head->commands().contains("P4"));
        QCOMPARE(sink.count(), 1);
    }

    // A reading on its way when the port is chosen again is waited for: it is taken, and the
    // hook-up's "P4" follows its reply instead of being refused behind it; nothing is said. The
    // live reading sends nothing more before the hook-up has loaded a matrix. So is a reading
    // resent after a time-out, which the link no longer marks as awaited.
    void aHookUpWaitsForTheReadingOnItsWay_data()
    {
        QTest::addColumn<bool>("resent");
        QTest::newRow("first send") << false;
        QTest::newRow("resent after a time-out") << true;
    }
    void aHookUpWaitsForTheReadingOnItsWay()
    {
        QFETCH(bool, resent);
        ScriptedMessageSink sink;
        gintCalFileNo = 0;
        OpenHeadOn(1);
        ReadyForColourReadings();
        head->setReplyDelay(300);   // the reply lands well after the hook-up's first tick
        if (resent)   // the first "N5" goes unanswered
            head->setCommandHandler([unanswered = true](const QByteArray& command) mutable {
                return command == "N5" && std::exchange(unanswered, false);
            });
        const long readingsBefore = glngHeadReadingsParsed;
        f().ReRunMeasure();
        QVERIFY(gbooWaitingForClmtrReply && gbooContinuousMeasure);
        f().mnuMainComm[1]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(gbooStartupStringReceived && gbooMatrixLoaded && !gbooWaitingForClmtrReply, 15000);
        const QList<QByteArray> before = resent ? QList<QByteArray>{"N5", "N5", "P4"} : QList<QByteArray>{"N5", "P4"};
        QList<QByteArray> sent = head->commands();
        sent.removeAll("X");   // the stop of the test before may land late
        QCOMPARE(sent.mid(0, before.size()), before);
        QCOMPARE(glngHeadReadingsParsed, readingsBefore + 1);
        QVERIFY(gbooContinuousMeasure || sent.count("N5") == before.size() - 1);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        f().TurnOffMeasurementProcess();
        head->setCommandHandler({});
    }

    // The port chosen again while a hook-up's request is on its way: the earlier hook-up's
    // reply loads nothing and starts no measuring, and the new hook-up asks anew at once
    // instead of waiting behind readings for as long as they run.
    void aHookUpReplacesOneOnItsWay_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<QByteArray>("onItsWay");
        QTest::newRow("start-up string") << 0 << QByteArray("P4");
        QTest::newRow("file") << 5 << QByteArray("D1");
    }
    void aHookUpReplacesOneOnItsWay()
    {
        QFETCH(int, fileNo);
        QFETCH(QByteArray, onItsWay);
        ScriptedMessageSink sink;
        SimCalFile file;
        file.name = "Panel A";
        head->setUserFile(5, file);
        store->values["Settings/CalFileName"] = "Panel A         ";
        gintCalFileNo = fileNo;
        head->setReplyDelay(300);
        f().mnuMainComm[1]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(head->commands().contains(onItsWay), 10000);
        QVERIFY(gbooWaitingForClmtrReply);
        f().mnuMainComm[1]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(head->commands().count("P4") == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(gbooStartupStringReceived && gbooMatrixLoaded, 20000);
        QCOMPARE(gintCalFileNo, fileNo);
        QVERIFY(!f().txtCurrentMainFormCalFileName->text().contains("seeking"));
        // Before the second "P4" nothing was measured on the first hook-up's file.
        const QList<QByteArray> sent = head->commands();
        QCOMPARE(sent.mid(0, sent.indexOf("P4", 1)).count("N5"), 0);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(" | ")));
        f().TurnOffMeasurementProcess();
    }

    // The head on a newly chosen port is a stranger until its own start-up string arrives.
    void choosingAPortForgetsThePreviousHead()
    {
        ScriptedMessageSink sink;
        gstrStartupString = "Q-1     B00000007v01.09fB";
        SetXYZ_AveragingType();
        QCOMPARE(geXYZ_AveragingType, 1L);
        f().mnuMainComm[3]->trigger();
        QVERIFY(gstrStartupString.isEmpty());
        QCOMPARE(geXYZ_AveragingType, 0L);
        QTRY_VERIFY(other->commands().contains("P4"));
    }

    void choosingNoPortClosesIt()
    {
        ScriptedMessageSink sink;
        OpenHeadOn(1);
        f().mnuMainComm[0]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, -1);
        QVERIFY(!gbooClmtrHookedUp);
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QVERIFY(f().mnuMainComm[0]->isChecked());
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("No Colorimeter"));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("--"));
        QVERIFY(f().windowTitle().endsWith("          Colorimeter Not Attached Yet. "));
        QCOMPARE(sink.count(), 0);
    }

    void choosingAPortThatCannotOpenLeavesNoPort()
    {
        ScriptedMessageSink sink;
        OpenHeadOn(1);
        f().mnuMainComm[6]->trigger();
        QCOMPARE(gintMScommColormtr1PortNo, -1);
        QVERIFY(!gbooClmtrHookedUp);
        QVERIFY(!f().MSCommColormtr1->portOpen());
        RunFor(300);
        QVERIFY(head->commands().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void generatorsPortAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(vbYes);
        QTest::newRow("No") << int(vbNo);
    }
    void generatorsPortAsksFirst()
    {
        QFETCH(int, answer);
        ScriptedMessageSink sink;
        sink.queue(answer);
        OpenGeneratorOn(3);
        gstrStartupString = "Q-1     B00000007v01.09fB";  // the head known so far
        SetXYZ_AveragingType();
        f().mnuMainComm[3]->trigger();
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.shown().first().buttons, int(vbYesNo));
        QCOMPARE(sink.texts().first(),
                 "We are trying to automatically connect the  " + gstrProductName
                     + "  to a comm port currently selected for controlling the pattern generator.\r"
                       "Do you wish to disconnect the Pattern Generator from Comm Port 3 and connect the colorimeter to that port?");
        if (answer == vbYes) {
            QVERIFY(!gbooVPGCommPortOpen);
            QVERIFY(!f().MSCommPatGen->portOpen());
            QCOMPARE(gintMScommColormtr1PortNo, 3);
            QVERIFY(f().MSCommColormtr1->portOpen());
            QCOMPARE(geXYZ_AveragingType, 0L);  // a new head until it says otherwise
            QTRY_VERIFY(other->commands().contains("P4"));
        } else {
            QVERIFY(gbooVPGCommPortOpen);
            QVERIFY(f().MSCommPatGen->portOpen());
            QCOMPARE(gintMScommColormtr1PortNo, -1);
            QVERIFY(!f().MSCommColormtr1->portOpen());
            QCOMPARE(geXYZ_AveragingType, 1L);  // No changes nothing
            RunFor(300);
            QVERIFY(other->commands().isEmpty());
        }
    }

    // No stored keys: the simulated head, offered by the device listing as a USB adapter
    // with a persistent name, is Comm1 in the menu and answers there.
    void aUsbHeadIsFoundWithoutStoredKeys()
    {
        ScriptedMessageSink sink;
        for (int i = 1; i <= 16; ++i)
            store->values.remove(QStringLiteral("Ports/Comm%1").arg(i));
        QTemporaryDir byId;
        const QString link = byId.filePath("usb-Olvan_Q_Colorimeter_SIM0001-if00-port0");
        QVERIFY(QFile::link(head->devicePath(), link));
        const QList<SerialDeviceEntry> devices{{"/nonexistent/ttyS0", {}}, {head->devicePath(), link}};
        SetSerialDeviceListing([devices] { return devices; });
        f().mnuHeadingMainComm->popup(QPoint(0, 0));
        f().mnuHeadingMainComm->hide();
        QVERIFY(f().mnuHeadingMainComm->toolTipsVisible());
        QVERIFY(f().mnuMainComm[1]->isEnabled());
        QCOMPARE(f().mnuMainComm[1]->toolTip(), link);
        QCOMPARE(f().mnuMainComm[1]->statusTip(), link);
        QVERIFY(!f().mnuMainComm[2]->isEnabled());  // listed, but it cannot be opened
        QCOMPARE(f().mnuMainComm[2]->toolTip(), QString("/nonexistent/ttyS0"));
        QVERIFY(!f().mnuMainComm[3]->isEnabled());
        QCOMPARE(f().mnuMainComm[3]->toolTip(), QString("No serial device"));
        QCOMPARE(f().mnuMainComm[1]->text(), QString("Comm1"));
        QCOMPARE(store->values.value("Ports/Comm1"), link);  // the number keeps naming the head
        QCOMPARE(store->values.value("Ports/Comm2"), QString("/nonexistent/ttyS0"));
        QVERIFY(!store->values.contains("Ports/Comm3"));

        f().mnuMainComm[1]->trigger();
        QVERIFY(f().MSCommColormtr1->portOpen());
        QCOMPARE(f().MSCommColormtr1->devicePath(), link);
        QTRY_VERIFY(head->commands().contains("P4"));
        QTRY_VERIFY(!gstrStartupString.isEmpty());  // the head's answer was taken
        QCOMPARE(f().mnuMainComm[1]->text(), QString("Comm1 Q-x"));
        QCOMPARE(f().mnuMainComm[1]->toolTip(), link);
        QCOMPARE(sink.count(), 0);
    }

    void highPortNumberNote()
    {
        ScriptedMessageSink sink;
        f().mnuCommHighNumber->trigger();
        // What holds here: the serial devices and the "Ports" keys of the settings file.
        QCOMPARE(sink.count(), 1);
        const QString note = sink.texts().at(0);
        for (const QString& part : {QString("\"Ports\""), QString("/dev/serial/by-id"), QString("/dev/ttyS*"),
                                    "\r" + SettingsFilePath() + "\r", QString("\"CommN\" lines")})
            QVERIFY2(note.contains(part), qPrintable(part + " in " + note));
        for (const char* other : {"windows", "Windows", "control panel", "driver"})
            QVERIFY2(!note.contains(QLatin1String(other)), other);
    }

    void multipleColorimetersWindowBorrowsThePort()
    {
        ScriptedMessageSink sink;
        OpenHeadOn(1);
        f().txtCurrentMainFormCalFileName->setText(" seeking colorimeter...");
        gbooContinuousMeasure = true;
        bool lent = false;
        OnNextModal([&lent](QWidget* w) {
            lent = !MainForm().MSCommColormtr1->portOpen();
            w->close();
        });
        f().TryToOpen_frmMultiColorimeters();
        QVERIFY(lent);
        QVERIFY(!gbooContinuousMeasure);
        QVERIFY(f().MSCommColormtr1->portOpen());  // given back when the window closed
        QVERIFY(f().txtCurrentMainFormCalFileName->text().isEmpty());
        // The station itself, with no ports stored, says which box has none.
        QCOMPARE(sink.texts(), QStringList{"The Probe Hookup is not complete on Box(s):\rBox 5    \r\r"
                                           "Choose each box's port in the list in its area: open Setup, press \"Show Comm Ports "
                                           "on Multi Form and attempt connections\", then pick the port in the box's list."});
    }
};

QTEST_MAIN(TestCommMenu)
#include "tst_commmenu.moc"
