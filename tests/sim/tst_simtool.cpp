// The standalone simulated head: "--store-as-comm1" maps "Comm1" to its pseudo-terminal
// for its run only, and puts back what the settings held when it ends, the numbers the
// program gave the machine's devices meanwhile included; on a full disk it leaves the
// settings file whole and says so; a damaged settings file is said as the program says it.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "support/FullFileSystem.h"
#include "support/TestSupport.h"

class TestSimTool : public QObject {
    Q_OBJECT
    // The tool started with "--store-as-comm1" on the settings under the config folder.
    static bool StartStoringAsComm1(QProcess& tool, const QString& configFolder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", configFolder);
        tool.setProcessEnvironment(env);
        tool.start(QCoreApplication::applicationDirPath() + "/qcolorimeter-sim", {"--store-as-comm1"});
        return tool.waitForStarted(5000);
    }

private slots:
    void storeAsComm1LastsForTheRun_data()
    {
        QTest::addColumn<QString>("earlierDevice");   // empty: no key before
        QTest::addColumn<QString>("earlierPort");
        QTest::newRow("earlier mapping") << "/dev/ttyUSB0" << "3";
        QTest::newRow("no mapping before") << QString() << QString();
    }
    void storeAsComm1LastsForTheRun()
    {
        QFETCH(QString, earlierDevice);
        QFETCH(QString, earlierPort);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString ini = config.path() + "/Olvan/Olvan Colorimeter.ini";
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("Settings/gbooFFTcosineOn", "True");
            if (!earlierDevice.isEmpty()) {
                s.setValue("Ports/Comm1", earlierDevice);
                s.setValue("Settings/MScommColormtr1PortNo", earlierPort);
            }
        }
        QProcess tool;
        QVERIFY(StartStoringAsComm1(tool, config.path()));
        QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), 10000);
        const QString device = QString::fromLocal8Bit(tool.readLine()).trimmed();
        QVERIFY2(device.startsWith("/dev/"), qPrintable(device));
        {
            QSettings s(ini, QSettings::IniFormat);
            QCOMPARE(s.value("Ports/Comm1").toString(), device);
            QCOMPARE(s.value("Settings/MScommColormtr1PortNo").toString(), QString("1"));
            // The program writes its own settings meanwhile.
            s.setValue("Settings/MScommColormtr1PortNo", "1");
            s.setValue("Settings/FlickerSampleSize", "64");
            // Its comm menu numbers the built-in port past the head's key.
            s.setValue("Ports/Comm2", "/dev/ttyS0");
        }
        tool.terminate();
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.contains("Ports/Comm1"), !earlierDevice.isEmpty());
        QCOMPARE(s.value("Ports/Comm1").toString(), earlierDevice);
        QCOMPARE(s.contains("Settings/MScommColormtr1PortNo"), !earlierPort.isEmpty());
        QCOMPARE(s.value("Settings/MScommColormtr1PortNo").toString(), earlierPort);
        QCOMPARE(s.value("Settings/FlickerSampleSize").toString(), QString("64"));
        QCOMPARE(s.value("Settings/gbooFFTcosineOn").toString(), QString("True"));
        QCOMPARE(s.value("Ports/Comm2").toString(), QString());
    }

    // A settings file with a damaged line: the tool, which writes the file first, says what
    // the program says of it (the line, the copy kept), and the other keys stay.
    void aDamagedSettingsFileIsSaid()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString ini = config.path() + "/Olvan/Olvan Colorimeter.ini";
        const QByteArray earlier = "[Settings]\ngbooFFTcosineOn=True\nOperator=\"Ben\nFlickerSampleSize=64\n";
        QVERIFY(QDir().mkpath(config.path() + "/Olvan"));
        QVERIFY(WriteFileBytes(ini, earlier));
        QProcess tool;
        QVERIFY(StartStoringAsComm1(tool, config.path()));
        QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), 10000);
        tool.terminate();
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
        const QString expected = "qcolorimeter-sim: The settings file\n" + ini + "\ncould not be read in full (line 3 "
                                 "damaged).\nA copy of it was kept as\n" + ini + ".bak\nThe program goes on with the "
                                 "settings it could read.\n";
        QCOMPARE(said, expected);
        QCOMPARE(ReadFileBytes(ini + ".bak"), earlier);
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.value("Settings/gbooFFTcosineOn").toString(), QString("True"));
        QCOMPARE(s.value("Settings/FlickerSampleSize").toString(), QString("64"));
    }

    // On a nearly full disk the tool leaves the user's settings file whole and says so: one
    // that cannot map "Comm1" ends at once, one that cannot put the keys back at its end
    // leaves the file as its start wrote it.
    void aFullDiskLeavesTheSettingsFileWhole_data()
    {
        QTest::addColumn<bool>("fullAtStart");   // else full once it runs
        QTest::newRow("full as it starts") << true;
        QTest::newRow("full as it ends") << false;
    }
    void aFullDiskLeavesTheSettingsFileWhole()
    {
        QFETCH(bool, fullAtStart);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString folder = config.path() + "/Olvan";
        FullFileSystem disk(folder, 64 * 1024);
        if (!disk.Mounted())
            QSKIP("no file system can be mounted here, and the tool is a process of its own");
        const QString ini = folder + "/Olvan Colorimeter.ini";
        // 163 keys, some 8 KB, as a user's file grows.
        QByteArray earlier = "[Settings]\n";
        for (int k = 0; k < 161; ++k)
            earlier += "Key" + QByteArray::number(k) + "=" + QByteArray(40, char('a' + k % 26)) + "\n";
        earlier += "MScommColormtr1PortNo=3\n\n[Ports]\nComm1=/dev/ttyUSB0\n";
        QVERIFY(WriteFileBytes(ini, earlier));
        if (fullAtStart)
            disk.Fill(4096);
        QProcess tool;
        QVERIFY(StartStoringAsComm1(tool, config.path()));
        QByteArray written = earlier;
        if (!fullAtStart) {
            QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), 20000);
            const QByteArray device = tool.readLine().trimmed();
            written = ReadFileBytes(ini);
            QVERIFY2(written.contains("Comm1=" + device + "\n"), written.constData());
            disk.Fill(4096);
            tool.terminate();
        }
        QVERIFY(tool.waitForFinished(20000));
        disk.Free();
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
        const QString failure = "qcolorimeter-sim: The settings could not be written to " + ini + ": " + FullFileSystem::Reason();
        QVERIFY2(said.contains(failure), qPrintable(said));
        QVERIFY2(said.contains(fullAtStart ? "the program will not find the heads" : "still names the heads' terminals"),
                 qPrintable(said));
        QCOMPARE(ReadFileBytes(ini), written);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Olvan Colorimeter.ini"});
    }
};

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
