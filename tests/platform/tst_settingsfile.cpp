// The settings file on disk: what the store writes reads back whole, and a file with a
// damaged line is kept as ".bak", said once at start-up, and every sound line still counts.
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "qc/frmMultiPointMeasure.h"
#include "platform/FileWrites.h"
#include "platform/IniText.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "support/FileSizeLimit.h"
#include "support/FullFileSystem.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Three sections; the quote opened on line 4 is never closed.
const QByteArray kDamaged = "[Settings]\n"
                            "MultiPoints=5\n"
                            "Operator=Anna\n"
                            "Shift=\"Night\n"
                            "Y%20Uniformity%20Spec=12.5\n"
                            "[IntensityTestSettings]\n"
                            "NumberIntensityTestSteps=7\n"
                            "[Ports]\n"
                            "Comm3=/dev/ttyUSB2\n";
} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Olvan Colorimeter.ini"); }

private slots:
    void initTestCase() { UseTemporaryEnvironment(); }

    void cleanup()
    {
        UseSettingsFile({});
        SetSettingsBackend(nullptr);
        QFile::remove(path());
        QFile::remove(path() + ".bak");
    }

    // Whatever the store writes is read back the same, and never taken for damage.
    void whatTheStoreWritesReadsBackWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "12.5";
        QTest::newRow("word") << "True";
        QTest::newRow("path") << "/dev/serial/by-id/usb-Olvan_Q-if00";
        QTest::newRow("blanks and commas") << "  9600,n,8,1 ";
        QTest::newRow("quotes and backslashes") << "a \"quoted\" C:\\path\\";
        QTest::newRow("control characters") << QString("tab\there\rcr\nlf") + QChar(1) + QChar(0x7f);
        QTest::newRow("equals and semicolon") << "a=b; c";
        QTest::newRow("at sign") << "@Variant(x)";
        QTest::newRow("accents") << QString::fromUtf8("Jürgen Ø €");
        QTest::newRow("beyond the first 65536 characters") << QString::fromUtf8("Tafel 😀 Nr 2 𝄞");
        QTest::newRow("empty") << "";
    }
    void whatTheStoreWritesReadsBackWhole()
    {
        QFETCH(QString, value);
        UseSettingsFile(path());
        SaveSetting("Ports", "Comm1", value);
        SaveSetting("Settings", "Y Uniformity Spec", value);
        QVERIFY(FlushSettings());
        // Read by the line reader and by another program's settings library alike.
        const IniReading r = ReadIniText(ReadFileBytes(path()));
        QCOMPARE(r.damagedLines, QList<int>{});
        QCOMPARE(r.entries.size(), 2);
        for (const IniEntry& e : r.entries)
            QCOMPARE(e.value, value);
        QCOMPARE(r.entries.at(1).section + "/" + r.entries.at(1).key, QString("Settings/Y Uniformity Spec"));
        {
            QSettings other(path(), QSettings::IniFormat);
            QCOMPARE(other.value("Settings/Y Uniformity Spec").toString(), value);
            QCOMPARE(other.value("Ports/Comm1").toString(), value);
        }
        UseSettingsFile(path());
        QCOMPARE(TakeSettingsFileReport(), QString());
        QVERIFY(!QFile::exists(path() + ".bak"));
        QCOMPARE(GetSetting("Settings", "Y Uniformity Spec"), value);
    }

    // Written by another program's settings library, read back the same.
    void whatTheLibraryWritesReadsBack_data() { whatTheStoreWritesReadsBackWhole_data(); }
    void whatTheLibraryWritesReadsBack()
    {
        QFETCH(QString, value);
        {
            QSettings s(path(), QSettings::IniFormat);
            s.setValue("Settings/Y Uniformity Spec", value);
        }
        UseSettingsFile(path());
        QCOMPARE(TakeSettingsFileReport(), QString());
        QCOMPARE(GetSetting("Settings", "Y Uniformity Spec"), value);
        // A save of another key writes the file again: the key this program never touched
        // keeps every character.
        SaveSetting("Settings", "Operator", "Ben");
        QVERIFY(FlushSettings());
        QCOMPARE(QSettings(path(), QSettings::IniFormat).value("Settings/Y Uniformity Spec").toString(), value);
    }

    // Bytes another program's settings library wrote ("@ByteArray(...)") read as their text,
    // and stay that text for it when this program writes the file again: no "@@" put before.
    void bytesTheLibraryWritesReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("port") << QByteArray("/dev/ttyUSB0");
        QTest::newRow("at sign and brackets") << QByteArray("@x (1)");
        QTest::newRow("accents in UTF-8") << QByteArray("J\xc3\xbcrgen \xe2\x82\xac");
        QTest::newRow("empty") << QByteArray();
    }
    void bytesTheLibraryWritesReadAsWritten()
    {
        QFETCH(QByteArray, bytes);
        {
            QSettings s(path(), QSettings::IniFormat);
            s.setValue("Settings/Operator", bytes);
        }
        QVERIFY(ReadFileBytes(path()).contains("@ByteArray("));
        const QString text = QString::fromUtf8(bytes);
        UseSettingsFile(path());
        QCOMPARE(TakeSettingsFileReport(), QString());
        QCOMPARE(GetSetting("Settings", "Operator"), text);
        SaveSetting("Settings", "Shift", "2");
        QVERIFY(FlushSettings());
        QVERIFY2(!ReadFileBytes(path()).contains("@@ByteArray"), ReadFileBytes(path()).constData());
        QCOMPARE(QSettings(path(), QSettings::IniFormat).value("Settings/Operator").toByteArray(), bytes);
        UseSettingsFile(path());
        QCOMPARE(GetSetting("Settings", "Operator"), text);
    }

    // A disk that refuses the save (a file-size limit, a nearly full file system): the
    // earlier file stays whole, the failure is said with the path and reason, and the
    // settings stay in memory to be written at the next save.
    void aFullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<bool>("fileSystem");   // a full file system, else a file-size limit
        QTest::newRow("file-size limit") << false;
        QTest::newRow("full file system") << true;
    }
    void aFullDiskKeepsTheEarlierFile()
    {
        QFETCH(bool, fileSystem);
        const QString folder = dir.filePath("full");
        const QString file = folder + "/Olvan Colorimeter.ini";
        FullFileSystem disk(folder);
        // 161 keys, some 8 KB, as a user's file grows.
        QByteArray earlier = "[Settings]\n";
        for (int k = 0; k < 161; ++k)
            earlier += "Key" + QByteArray::number(k) + "=" + QByteArray(40, char('a' + k % 26)) + "\n";
        QVERIFY(WriteFileBytes(file, earlier));
        UseSettingsFile(file);
        QCOMPARE(GetSetting("Settings", "Key7"), QString(40, 'h'));
        SaveSetting("Settings", "Operator", "Ben");
        QString failure;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (fileSystem)
                disk.Fill(4096);
            else
                limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(!FlushSettings(&failure));
            disk.Free();
        }
        const QString reason = fileSystem ? FullFileSystem::Reason() : FileSizeLimit::Reason();
        QCOMPARE(failure, WriteFailureText("The settings", file, reason));
        QCOMPARE(ReadFileBytes(file), earlier);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Olvan Colorimeter.ini"});
        // Room again: the next save writes what was kept.
        QVERIFY(FlushSettings(&failure));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("Settings/Operator").toString(), QString("Ben"));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("Settings/Key160").toString(), QString(40, 'e'));
        UseSettingsFile({});
    }

    // A save the program makes on its own (after a change, at its close) says a refusal
    // once while it lasts.
    void aRefusedSaveIsSaidOnce()
    {
        const QString folder = dir.filePath("said");
        FullFileSystem disk(folder);
        const QString file = folder + "/Olvan Colorimeter.ini";
        QVERIFY(WriteFileBytes(file, "[Settings]\nOperator=Anna\n"));
        UseSettingsFile(file);
        ScriptedMessageSink sink;
        disk.Fill(0);
        SaveSetting("Settings", "Operator", "Ben");
        QCoreApplication::processEvents();
        SaveSetting("Settings", "Shift", "Night");
        QCoreApplication::processEvents();
        disk.Free();
        QCOMPARE(sink.texts(), QStringList{WriteFailureText("The settings", file, FullFileSystem::Reason())});
        QCOMPARE(ReadFileBytes(file), QByteArray("[Settings]\nOperator=Anna\n"));
        SaveSetting("Settings", "Shift", "Day");
        QCoreApplication::processEvents();
        QCOMPARE(sink.count(), 1);
        QCOMPARE(QSettings(file, QSettings::IniFormat).value("Settings/Operator").toString(), QString("Ben"));
        UseSettingsFile({});
    }

    void damagedFileIsKeptAndReadLineByLine()
    {
        QVERIFY(WriteFileBytes(path(), kDamaged));
        UseSettingsFile(path());
        QCOMPARE(ReadFileBytes(path() + ".bak"), kDamaged);  // before anything is written
        const QString report = TakeSettingsFileReport();
        QVERIFY2(report.contains(path() + "\r"), qPrintable(report));
        QVERIFY(report.contains("line 4 damaged"));
        QVERIFY(report.contains(path() + ".bak"));
        QCOMPARE(TakeSettingsFileReport(), QString());  // said once
        // The lines around the damage, the sections below it included.
        QCOMPARE(GetSetting("Settings", "MultiPoints"), QString("5"));
        QCOMPARE(GetSetting("Settings", "Operator"), QString("Anna"));
        QCOMPARE(GetSetting("Settings", "Shift", "none"), QString("none"));
        QCOMPARE(GetSetting("Settings", "Y Uniformity Spec"), QString("12.5"));
        QCOMPARE(GetSetting("IntensityTestSettings", "NumberIntensityTestSteps"), QString("7"));
        QCOMPARE(GetSetting("Ports", "Comm3"), QString("/dev/ttyUSB2"));
        // The next save keeps every section.
        SaveSetting("Settings", "Operator", "Ben");
        FlushSettings();
        const IniReading again = ReadIniText(ReadFileBytes(path()));
        QCOMPARE(again.damagedLines, QList<int>{});
        QCOMPARE(again.entries.size(), 5);
    }

    void damagedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("damaged");
        QTest::addColumn<QStringList>("kept");  // section/key=value
        QTest::newRow("sound") << QByteArray("[S]\na=1\n; note\n\nb=\"x,y\"\n") << QList<int>{}
                               << QStringList{"S/a=1", "S/b=x,y"};
        QTest::newRow("open quote") << QByteArray("[S]\na=\"1\nb=2\n") << QList<int>{2} << QStringList{"S/b=2"};
        QTest::newRow("no equals") << QByteArray("[S]\ngarbage\nb=2\n") << QList<int>{2} << QStringList{"S/b=2"};
        QTest::newRow("open section") << QByteArray("[S\na=1\n[T]\nb=2\n") << QList<int>{1} << QStringList{"T/b=2"};
        QTest::newRow("dangling escape") << QByteArray("[S]\na=x\\\nb=2\r\n") << QList<int>{2} << QStringList{"S/b=2"};
        QTest::newRow("CR LF") << QByteArray("[S]\r\na=1\r\n") << QList<int>{} << QStringList{"S/a=1"};
    }
    void damagedLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, damaged);
        QFETCH(QStringList, kept);
        const IniReading r = ReadIniText(text);
        QCOMPARE(r.damagedLines, damaged);
        QStringList got;
        for (const IniEntry& e : r.entries)
            got << e.section + "/" + e.key + "=" + e.value;
        QCOMPARE(got, kept);
    }

    // The program's start-up says it once, with the path, and goes on with what it read.
    void startUpSaysItOnce()
    {
        QVERIFY(WriteFileBytes(path(), kDamaged));
        UseSettingsFile(path());
        ScriptedMessageSink sink;
        MainForm().Form_Load();
        QCOMPARE(sink.countContaining("could not be read in full"), 1);
        QVERIFY(sink.texts().first().contains(path()));
        QCOMPARE(gintMultiPoints, 5);
        QCOMPARE(gvarOperator, QString("Anna"));
        QCOMPARE(gintNumberIntensityTestSteps, 7);
        sink.clear();
        MainForm().Form_Load();
        QCOMPARE(sink.countContaining("could not be read in full"), 0);
        MainForm().Form_Unload();
    }

    // A colorimeter port the program only read is not written back at its close: the
    // simulated head's tool puts the earlier port back when it stops, which may be first.
    void aPortOnlyReadIsNotWrittenBack()
    {
        QVERIFY(WriteFileBytes(path(), "[Settings]\nMScommColormtr1PortNo=1\n[Ports]\nComm1=" +
                                           QFile::encodeName(dir.filePath("no-such-device")) + "\n"));
        UseSettingsFile(path());
        ScriptedMessageSink sink;
        MainForm().Form_Load();
        {
            QSettings tool(path(), QSettings::IniFormat);
            tool.setValue("Settings/MScommColormtr1PortNo", "4");
        }
        MainForm().Form_Unload();
        FlushSettings();
        QCOMPARE(QSettings(path(), QSettings::IniFormat).value("Settings/MScommColormtr1PortNo").toString(), QString("4"));
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
