// The standalone simulated head: "--store-as-comm1" maps "Comm1" to its pseudo-terminal
// for its run only, and puts back what the settings held when it ends, the numbers the
// program gave the machine's devices meanwhile included.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestSimTool : public QObject {
    Q_OBJECT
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        tool.setProcessEnvironment(env);
        tool.start(QCoreApplication::applicationDirPath() + "/qcolorimeter-sim", {"--store-as-comm1"});
        QVERIFY(tool.waitForStarted(5000));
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
};

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_simtool.moc"
