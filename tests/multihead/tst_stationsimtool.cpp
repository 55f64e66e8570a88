// The station as the README has a user try it: `qcolorimeter-sim --heads 9` started first,
// then the station opened on the settings file the tool wrote: every box is hooked up to
// its own head; when the tool stops, the earlier keys are back and no two "Ports" keys
// name one device, also when the program closes only after the tool stopped, and a device
// without a key before has its earlier number again.
#include "support/StationFixture.h"

#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/MessageSink.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestStationSimTool : public QObject {
    Q_OBJECT
private slots:
    void nineHeadsHookUpTheBoxesAndStoppingPutsTheKeysBack_data()
    {
        QTest::addColumn<bool>("programClosesLast");
        QTest::addColumn<bool>("freshMachine");   // no "Ports" key before
        QTest::newRow("program closed first") << false << false;
        QTest::newRow("tool stopped first") << true << false;
        QTest::newRow("fresh machine, program closed first") << false << true;
        QTest::newRow("fresh machine, tool stopped first") << true << true;
    }
    void nineHeadsHookUpTheBoxesAndStoppingPutsTheKeysBack()
    {
        QFETCH(bool, programClosesLast);
        QFETCH(bool, freshMachine);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString ini = config.path() + "/Olvan/Olvan Colorimeter.ini";
        {
            // The user's earlier state: the nine-box layout, a built-in port under Comm2,
            // box 3 on Comm7.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("Settings/MultiColorimeterTestProbeQty", "6");
            if (!freshMachine)
                s.setValue("Ports/Comm2", "/dev/ttyS0");
            s.setValue("Settings/gintMultiColorPortNoPanel3", "7");
        }
        const auto builtInPortOnly = [] { return QList<SerialDeviceEntry>{{"/dev/ttyS0", {}}}; };
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        tool.setProcessEnvironment(env);
        tool.start(QCoreApplication::applicationDirPath() + "/qcolorimeter-sim", {"--heads", "9"});
        QVERIFY(tool.waitForStarted(5000));
        QStringList devices;   // "Comm<k> <device>", one line a head
        while (devices.size() < 9 && (tool.canReadLine() || tool.waitForReadyRead(10000)))
            while (tool.canReadLine())
                devices << QString::fromLocal8Bit(tool.readLine()).trimmed();
        QCOMPARE(devices.size(), 9);
        QCOMPARE(devices.first().section(' ', 0, 0), QString("Comm1"));

        // The program, started now, on the same settings file.
        UseSettingsFile(ini);
        SetSerialDeviceListing(builtInPortOnly);
        ScriptedMessageSink sink;
        MainForm();
        {
            frmMultiColorimeters w;
            w.Form_Load();
            w.show();
            QVERIFY(RunUntilIdle(w));
            QCOMPARE(sink.texts(), QStringList{});
            for (int k = 1; k <= 9; ++k) {
                QVERIFY2(gbooBoxCalFileLoaded[k], qPrintable(QString::number(k)));
                QCOMPARE(w.labelProbeCommMsg[k]->text(),
                         QString("SN#%1  comm %2").arg(SimStation::SerialOf(k)).arg(k));
            }
            // The comm menu numbers the built-in port while the heads' keys hide its own.
            QCOMPARE(SerialPort::KeepCommPortPaths()[10], QString("/dev/ttyS0"));
            if (programClosesLast) {
                FlushSettings();
                tool.terminate();
                QVERIFY(tool.waitForFinished(10000));
            }
            w.close();
        }
        FlushSettings();
        UseSettingsFile(QString());
        SetSerialDeviceListing({});

        if (!programClosesLast) {
            tool.terminate();
            QVERIFY(tool.waitForFinished(10000));
        }
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.value("Ports/Comm2").toString(), freshMachine ? QString() : QString("/dev/ttyS0"));
        QCOMPARE(s.value("Settings/gintMultiColorPortNoPanel3").toString(), QString("7"));
        QCOMPARE(s.value("Settings/MultiColorimeterTestProbeQty").toString(), QString("6"));
        for (int k : {1, 2, 4, 5, 6, 7, 8, 9})
            QVERIFY2(s.value(QString("Settings/gintMultiColorPortNoPanel%1").arg(k)).toString().isEmpty(),
                     qPrintable(QString::number(k)));
        QMap<QString, QString> keyOfDevice;
        s.beginGroup("Ports");
        for (const QString& key : s.childKeys()) {
            const QString device = s.value(key).toString();
            if (device.isEmpty())
                continue;
            QVERIFY2(!device.startsWith("/dev/pts/"), qPrintable(key + " " + device));
            QVERIFY2(!keyOfDevice.contains(device), qPrintable(keyOfDevice.value(device) + " and " + key + ": " + device));
            keyOfDevice[device] = key;
        }
        s.endGroup();
        // The program started again numbers the built-in port as before the tool ran.
        UseSettingsFile(ini);
        SetSerialDeviceListing(builtInPortOnly);
        const CommPortMap paths = SerialPort::CommPortPaths();
        UseSettingsFile(QString());
        SetSerialDeviceListing({});
        QCOMPARE(paths[freshMachine ? 1 : 2], QString("/dev/ttyS0"));
        for (int n = 1; n <= 16; ++n)
            QVERIFY2(n == (freshMachine ? 1 : 2) || paths[n].isEmpty(), qPrintable(QString::number(n) + " " + paths[n]));
    }
};

QTEST_MAIN(TestStationSimTool)
#include "tst_stationsimtool.moc"
