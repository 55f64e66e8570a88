// The program's writers on a full disk (a file-size limit, a nearly full file system) and in
// a folder that cannot be written, each through its window's own routine, the writes that a
// library makes for the program (the settings file, the QC database) among them: nothing
// partial is left (an earlier file keeps every byte, no temporary file stays), the data stays
// to be written again once there is room, the next write then starts on a line of its own,
// and the message names the file and the reason, once while the failure lasts. Prints to a
// full folder say they could not be saved and leave no file.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmMeasPanel.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/SettingsStore.h"
#include "qc/QcDataBase.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/modMultiPoint.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/FullFileSystem.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <memory>

namespace {
afrmMain& f() { return MainForm(); }

enum class Kind {
    Append,    // adds to the file: the earlier bytes stay, the next block follows them
    Replace,   // replaces the file: on failure the old file stays as it was
    Print,     // a page saved as a PDF file under the data root's Printouts folder
};

// One writer of the program: the files a write touches for a chosen path, and the write
// itself through the window's own routine.
struct Writer {
    Kind kind = Kind::Replace;
    std::function<QStringList(const QString& path)> files;
    std::function<void(const QString& path)> write;
    // A run that goes on writing: a failure that lasts is said once, not at each write.
    bool runsOn = false;
    // Puts the earlier content in place, with room; by default the earlier bytes.
    std::function<void(const QString& file, const QByteArray& earlier)> prepare;
    // What a file holds as its reader sees it; by default its bytes.
    std::function<QByteArray(const QString& file)> read;
    // Files a library keeps beside the file while it is open (a database's log), by ending.
    QStringList companions;
    // A library's own words for a full file system, where it keeps no system error.
    QString fullReason;
};

// The routines' own questions and notices, which are not failures.
const QStringList kNotices{"That file already exists. Overwrite it?", "That file already exists. We will Append to it."};

// Every name in the folder, hidden ones included, with what it holds (a full file system's
// fillers and a library's companions left out).
QMap<QString, QByteArray> Snapshot(const QString& folder, const Writer& w = {})
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(".filler") || std::any_of(w.companions.begin(), w.companions.end(),
                                                       [&](const QString& end) { return name.endsWith(end); }))
            continue;
        out.insert(name, w.read ? w.read(dir.filePath(name)) : ReadFileBytes(dir.filePath(name)));
    }
    return out;
}

// Every row of the QC table in the file, a line each.
QByteArray QcRows(const QString& path)
{
    QcDataBase db("writers-reader");
    if (!db.Attach(path))
        return "not a database";
    QByteArray out;
    QSqlQuery q(db.Db());
    q.exec("SELECT * FROM \"Table1\" ORDER BY \"Line_No\"");
    while (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            out += q.value(i).toString().toUtf8() + '\t';
        out += '\n';
    }
    return out;
}

// A file of whole lines that ends 2 bytes short of a 4 KB block of the disk, so that any
// block added to it needs room on the disk.
QByteArray Earlier()
{
    const QByteArray line = "an earlier line\tkept whole\r\n";
    return QByteArray(4094 - line.size(), 'e') + line;
}

bool WholeLines(const QByteArray& bytes) { return bytes.isEmpty() || bytes.endsWith("\r\n"); }
} // namespace

Q_DECLARE_METATYPE(Writer)

class TestProgramWriters : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    ScriptedFileDialog* dialog = nullptr;
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<frmTestQ1> q1;
    std::unique_ptr<frmTestQ2> q2;
    std::unique_ptr<frmMeasGamma> gamma;
    std::unique_ptr<frmMultiPointMeasure> qc;

    // The failures said, without the routine's own questions and notices.
    QStringList Failures() const
    {
        QStringList out;
        for (const QString& text : sink->texts())
            if (!kNotices.contains(text))
                out << text;
        return out;
    }
    // Runs the write, answering an overwrite question with Yes.
    void Write(const Writer& w, const QString& path)
    {
        sink->queue(vbYes);
        w.write(path);
    }

    static QStringList Printouts(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // The gamma window holds a run's data: each colour measured at the last step.
    static void GammaDataTaken()
    {
        geGammaTestMode = 0;
        glngGammaStepsInData = 8;
        for (auto& colour : gYGammaVal)
            colour[7] = 1;
    }
    // A writer of the one file at the path chosen.
    static Writer OneFile(std::function<void(const QString& path)> write, Kind kind = Kind::Replace)
    {
        Writer w;
        w.kind = kind;
        w.files = [](const QString& path) { return QStringList{path}; };
        w.write = std::move(write);
        return w;
    }

    Writer DataLog()
    {
        Writer w;
        w.kind = Kind::Append;
        w.files = [](const QString& path) {
            return QStringList{path, QFileInfo(path).path() + "/DailyLog/2017_03_20_DailyLog.xls"};
        };
        w.write = [](const QString& path) {
            frmSinglePointDataLogging& log = *frmSinglePointDataLogging::Instance();
            log.gUserDefaultColorExportFile = path;
            log.AppendLineToBothTabDelimitedFiles("3/20/17\t10:00:00\tNo P\t0.313   \t0.329   \t100.0  ");
        };
        w.runsOn = true;
        return w;
    }
    Writer ColourDataFile()
    {
        return OneFile(
            [this](const QString& path) {
                dialog->queuePath(path);
                f().mnuSaveMainFormData_Click();
            },
            Kind::Append);
    }
    Writer EntireFlickerFile()
    {
        return OneFile(
            [this](const QString& path) {
                gintFlickerRangeChangeCountdown = {};
                gdouFlickerAverageCount = 1;
                geFFT_DisplayMode = 1;
                dialog->queuePath(path);
                f().mnuSaveEntireFlickerFile_Click();
            },
            Kind::Append);
    }
    Writer TestQ1Store()
    {
        return OneFile([this](const QString& path) { q1->WriteMinTestFile(path); });
    }
    Writer TestQ2Store()
    {
        return OneFile([this](const QString& path) { q2->WriteMinTest2File(path); });
    }
    Writer StabilityExport()
    {
        return OneFile([](const QString& path) {
            frmz_LongStability& s = *frmz_LongStability::Instance();
            gdouLongTimeDataCount = 3;
            s.douLongTimeData.assign(10, 100.0);
            s.WriteIntensityDataFile(path);
        });
    }
    Writer TempWhiteSpec()
    {
        return OneFile([this](const QString& path) {
            dialog->queuePath(path);
            f().btnSaveTempWhiteToFile->click();
        });
    }
    Writer GammaDataText()
    {
        return OneFile([this](const QString& path) {
            GammaDataTaken();
            gamma->StoreGammaDataToTabDelimitedFile(path);
        });
    }
    Writer ChartPictures()
    {
        Writer w;
        // The pictures go to the data folder under their fixed names.
        w.files = [](const QString& path) {
            const QString folder = QFileInfo(path).path();
            return QStringList{folder + "/MyCIExyPicture.bmp", folder + "/MyCIEuvPicture.bmp"};
        };
        w.write = [](const QString& path) {
            gstrBaseFilePath = QFileInfo(path).path();
            f().mnuSaveCIEbmp_Click();
        };
        return w;
    }
    Writer MainWindowPrint()
    {
        return OneFile([](const QString&) { f().mnuPrint_Click(); }, Kind::Print);
    }
    Writer GammaPrintData()
    {
        return OneFile(
            [this](const QString&) {
                GammaDataTaken();
                gamma->PrintGammaDataLog();
            },
            Kind::Print);
    }

    // The program's settings, saved on its own after a change.
    Writer SettingsFile()
    {
        Writer w = OneFile([this](const QString& path) {
            static int saves = 0;
            SetSettingsBackend(nullptr);
            if (SettingsFilePath() != path)
                UseSettingsFile(path);
            SaveSetting("Settings", "Operator", QString("Op%1").arg(++saves));
            QCoreApplication::processEvents();
            SetSettingsBackend(&head->settings());
        });
        w.runsOn = true;
        // A user's file of some 4 KB.
        w.prepare = [](const QString& file, const QByteArray&) {
            QByteArray ini = "[Settings]\n";
            for (int k = 0; k < 80; ++k)
                ini += "Key" + QByteArray::number(k) + "=" + QByteArray(40, char('a' + k % 26)) + "\n";
            QVERIFY(WriteFileBytes(file, ini));
        };
        return w;
    }
    // A finished four-point test of one slot, on its spec, its serial typed.
    void QcUnitMeasured()
    {
        gintMultiSpecQty = 1;
        gintMultiPoints = 4;
        gdouMultiSpec[1] = WhiteSpecRecord{0, 95.05, 100, 108.91, 0.01, 10};
        for (int p : {1, 3, 7, 9}) {
            gdouMultiPt_xu[1][p] = 95.05 / 303.96;
            gdouMultiPt_yv[1][p] = 100 / 303.96;
            gdouMultiPt_L[1][p] = 100 + p;
            gintMultiPtStatus[1][p] = 1;
        }
        qc->txtSN->setText("A123");
        qc->txtMultiSpec1->setText("OK");
    }
    // A unit recorded into the QC database: its rows go in whole or not at all, and a unit
    // not recorded stays in the window for another press. The database is open as the disk
    // fills, or closed (its log then cannot be made as it opens).
    Writer QcRecording(bool open)
    {
        Writer w;
        w.files = [](const QString&) { return QStringList{QcLiveDataBasePath()}; };
        w.write = [this](const QString&) {
            if (!qc) {
                gvarOperator = "Op1";
                gstrShift = "Sh1";
                gdouTestWarningThreshold = 1000;
                gintMultiPoints = 4;   // a one-point test asks for its reading as the window opens
                qc = std::make_unique<frmMultiPointMeasure>();
                qc->Form_Load();
            }
            if (qc->txtSN->text().isEmpty())
                QcUnitMeasured();
            qc->btnAddTestToRecord_Click();
        };
        // An earlier unit's rows, in the file alone.
        w.prepare = [this, open, record = w.write](const QString& file, const QByteArray&) {
            record(file);
            qc->Data1().Park();
            if (open)
                qc->TurnOn_Data1_DataBaseConnections();
            QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join('|')));
        };
        w.read = [](const QString& file) { return file.endsWith(".db") ? QcRows(file) : ReadFileBytes(file); };
        w.companions = {"-wal", "-shm", "-journal"};
        w.fullReason = "database or disk is full";
        return w;
    }
    // The Delta E results at a run's end, to the file chosen in the dialog; refused, the
    // dialog is offered again (here cancelled) and the results stay.
    Writer DeltaE_Save()
    {
        return OneFile(
            [](const QString& path) {
                if (!frmMeasPanel::Instance()) {
                    geMeasPanelTestMode = 1;
                    frmMeasPanel::Show();
                    f().TurnOffMeasurementProcess();
                }
                ScriptedFileDialog offered;
                offered.queuePath(path);
                offered.queueCancel();
                frmMeasPanel::Instance()->Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
            },
            Kind::Append);
    }
    // The maker's QC record of a calibrated unit.
    Writer MakersQcRecord()
    {
        return OneFile(
            [](const QString& path) {
                FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
                maker.strUnitModelSNReply = "xxQ-10   A00012345";
                gRef = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 31.27, 32.90, 35.83};
                maker.StoringTabDelimitedData(path);
            },
            Kind::Append);
    }

    // Each writer: its label, and its file's path below the data root (none for a print).
    QList<std::tuple<QByteArray, Writer, QString>> AllWriters()
    {
        return {
            {"data log and daily log", DataLog(), "data/MyData.xls"},
            {"colour data file", ColourDataFile(), "data/run.xls"},
            {"entire flicker file", EntireFlickerFile(), "data/flicker.xls"},
            {"Test Q1 store", TestQ1Store(), "data/MinTest.xls"},
            {"Test Q2 store", TestQ2Store(), "data/MinTest2.xls"},
            {"stability export", StabilityExport(), "data/Stability.xls"},
            {"temporary white spec", TempWhiteSpec(), "data/Panel.txt"},
            {"gamma data log text", GammaDataText(), "data/GammaData.txt"},
            {"CIE chart pictures", ChartPictures(), "data/any"},
            {"main window print", MainWindowPrint(), ""},
            {"gamma Print Data", GammaPrintData(), ""},
            {"settings file", SettingsFile(), "data/Olvan Colorimeter.ini"},
            {"QC database recording", QcRecording(true), "DataBase/" + QFileInfo(QcLiveDataBasePath()).fileName()},
            {"QC database recording, reopened", QcRecording(false),
             "DataBase/" + QFileInfo(QcLiveDataBasePath()).fileName()},
            {"Delta E save", DeltaE_Save(), "data/DeltaE.xls"},
            {"maker's QC record", MakersQcRecord(), "data/A00012345.xls"},
        };
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up on this machine; the prints would go to it");
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        dialog = new ScriptedFileDialog;
        gsinSizeFactor = 1;
        f().SetCIEPictureGeometry();
        gbooMainFormLoaded = true;
        SetFixedClock(QDateTime(QDate(2017, 3, 20), QTime(10, 0, 0)));
        ReadyForColourReadings();

        frmSinglePointDataLogging::Show();
        QVERIFY(frmSinglePointDataLogging::Instance());
        frmz_LongStability::Show();
        QVERIFY(frmz_LongStability::Instance());
        q1 = std::make_unique<frmTestQ1>();
        q1->Form_Load();
        q2 = std::make_unique<frmTestQ2>();
        q2->Form_Load();
        geGammaTestMode = 0;
        gamma = std::make_unique<frmMeasGamma>();
        gamma->Form_Load();
        glngGammaStepsInData = 8;
        gYGammaVal[0][7] = 1;
        gamma->lstGammaData->addItems({"Gamma data log", "  255   100.0", "  128    21.8"});

        // A white spec the panel takes as typed.
        gbooStartupStringReceived = gbooMatrixLoaded = gbooStartupPauseOver = true;
        f().DeactivateTempWhiteSpecFeature();
        f().btnTemporaryWhite->click();
        f().opt_xyY->click();
        f().btnUnlockWhiteForEdit->click();
        f().TextWhiteSpec1->setText("0.3127");
        f().TextWhiteSpec2->setText("0.329");
        f().TextWhiteSpec3->setText("80");
        f().TextWhiteSpecTolerance1->setText("0.005");
        f().TextWhiteSpecTolerance2->setText("5");
        f().TextWhiteSpecFileName->setText("Panel");
    }
    void cleanupTestCase()
    {
        gamma.reset();
        q2.reset();
        q1.reset();
        delete dialog;
        delete sink;
        delete head;
        SetFixedClock({});
    }
    void cleanup()
    {
        UseSettingsFile({});
        qc.reset();
    }
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        qputenv("OLVAN_DATA_ROOT", root->path().toUtf8());
        gstrBaseFilePath = root->path();
        sink->clear();
    }

    void writers_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");      // the file's path below the data root
        QTest::addColumn<bool>("fileSystem");   // a nearly full file system, else a file-size limit
        for (const auto& [label, writer, name] : AllWriters()) {
            QTest::addRow("%s, file-size limit", label.constData()) << writer << name << false;
            QTest::addRow("%s, full file system", label.constData()) << writer << name << true;
        }
    }

    // A full disk cuts the write part way.
    void writers()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        QFETCH(bool, fileSystem);
        const QString path = root->filePath(name.isEmpty() ? "Printouts/x" : name);
        const QString folder = QFileInfo(path).path();
        // Room for the largest file written (the chart pictures).
        FullFileSystem disk(folder, 8 << 20);
        std::unique_ptr<FileSizeLimit> limit;
        const auto full = [&](qint64 sizeLimit) {
            if (fileSystem)
                disk.Fill(0);
            else
                limit = std::make_unique<FileSizeLimit>(sizeLimit);
        };
        const auto room = [&] {
            limit.reset();
            disk.Free();
        };
        const QString reason = !fileSystem              ? FileSizeLimit::Reason()
                               : writer.fullReason.isEmpty() ? FullFileSystem::Reason()
                                                             : writer.fullReason;
        if (writer.kind == Kind::Print) {
            const QByteArray earlier = "%PDF-1.4 an earlier printout\n%%EOF\n";
            QVERIFY(WriteFileBytes(folder + "/printout.pdf", earlier));
            const QString pdf = folder + "/printout-2.pdf";
            full(1000);
            writer.write({});
            room();
            const QStringList failures = Failures();
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures[0].contains("could not be saved") && failures[0].contains(pdf)
                         && failures[0].endsWith(": " + reason),
                     qPrintable(failures[0]));
            QCOMPARE(Snapshot(folder).keys(), QStringList{"printout.pdf"});
            QCOMPARE(ReadFileBytes(folder + "/printout.pdf"), earlier);
            // With room again the page is saved whole and said so.
            sink->clear();
            writer.write({});
            const QByteArray whole = ReadFileBytes(pdf);
            QVERIFY(whole.startsWith("%PDF") && whole.trimmed().endsWith("%%EOF"));
            QVERIFY2(sink->texts().contains("No printer is set up: the page was saved as the file\r" + pdf),
                     qPrintable(sink->texts().join('\n')));
            return;
        }

        QVERIFY(QDir().mkpath(folder + "/DailyLog"));
        const QStringList files = writer.files(path);
        const QByteArray earlier = Earlier();
        for (const QString& file : files) {
            if (writer.prepare)
                writer.prepare(file, earlier);
            else
                QVERIFY(WriteFileBytes(file, earlier));
        }
        const auto before = Snapshot(folder, writer);
        const auto beforeDaily = Snapshot(folder + "/DailyLog");
        // Room for a part of what each write adds.
        full(writer.kind == Kind::Append ? earlier.size() + 20 : 20);
        Write(writer, path);
        const QStringList first = Failures();
        Write(writer, path);   // the disk is still full
        room();
        QVERIFY(!first.isEmpty());
        // A run that goes on says a failure once while it lasts; a command the user gives
        // again says it again.
        QVERIFY2(Failures() == (writer.runsOn ? first : first + first), qPrintable(Failures().join('|')));
        QCOMPARE(Snapshot(folder, writer), before);
        QCOMPARE(Snapshot(folder + "/DailyLog"), beforeDaily);
        const QStringList failures = Failures();
        // The reason ends the message, or its first line where it is said first.
        for (const QString& text : failures)
            QVERIFY2((text.endsWith(": " + reason) || text.section('\r', 0, 0).endsWith(": " + reason))
                         && text.contains(folder + "/"),
                     qPrintable(text));
        for (const QString& file : files)
            QVERIFY2(failures.join('\n').contains(file), qPrintable(file));

        // Room again: the data kept is written whole and starts on a line of its own.
        sink->clear();
        Write(writer, path);
        QVERIFY2(Failures().isEmpty(), qPrintable(Failures().join('\n')));
        for (const QString& file : files) {
            const QByteArray now = writer.read ? writer.read(file) : ReadFileBytes(file);
            QVERIFY2(now != before.value(QFileInfo(file).fileName(), earlier) && !now.isEmpty(), qPrintable(file));
            if (writer.kind == Kind::Append) {
                QVERIFY2(now.startsWith(earlier), qPrintable(file));
                QVERIFY2(WholeLines(now.mid(earlier.size())), now.constData());
            }
        }
    }

    void unwritableFolder_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("name");
        for (const auto& [label, writer, name] : AllWriters())
            QTest::addRow("%s", label.constData()) << writer << name;
    }

    // The folder the file should go to is a file: the system refuses, whoever runs this.
    void unwritableFolder()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        const QString blocker = root->filePath(name.isEmpty() ? "Printouts" : name.section('/', 0, 0));
        QVERIFY(WriteFileBytes(blocker, "not a folder"));
        const auto before = Snapshot(root->path());
        Write(writer, root->filePath(name.isEmpty() ? "Printouts/x" : name));
        const QStringList failures = Failures();
        QVERIFY(!failures.isEmpty());
        for (const QString& text : failures) {
            QVERIFY2(text.contains(blocker) && text.endsWith(": " + qt_error_string(ENOTDIR)), qPrintable(text));
            if (writer.kind == Kind::Print)
                QVERIFY2(text.contains("could not be saved"), qPrintable(text));
        }
        QCOMPARE(Snapshot(root->path()), before);
        QCOMPARE(ReadFileBytes(blocker), QByteArray("not a folder"));
    }
};

QTEST_MAIN(TestProgramWriters)
#include "tst_programwriters.moc"
