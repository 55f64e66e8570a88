// The program's writers on a full disk and in a folder that cannot be written, each through
// its window's own routine: nothing partial is left (an earlier file keeps every byte, no
// temporary file stays), the next write once there is room starts on a line of its own,
// and the message names the file and the system's reason, once while the failure lasts.
// Prints to a full folder say they could not be saved and leave no file.
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QRadioButton>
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
};

// The routines' own questions and notices, which are not failures.
const QStringList kNotices{"That file already exists. Overwrite it?", "That file already exists. We will Append to it."};

// Every name in the folder, hidden ones included, with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, ReadFileBytes(dir.filePath(name)));
    return out;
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
        QTest::addColumn<QString>("name");   // the file's name in its folder
        QTest::newRow("data log and daily log") << DataLog() << "MyData.xls";
        QTest::newRow("colour data file") << ColourDataFile() << "run.xls";
        QTest::newRow("entire flicker file") << EntireFlickerFile() << "flicker.xls";
        QTest::newRow("Test Q1 store") << TestQ1Store() << "MinTest.xls";
        QTest::newRow("Test Q2 store") << TestQ2Store() << "MinTest2.xls";
        QTest::newRow("stability export") << StabilityExport() << "Stability.xls";
        QTest::newRow("temporary white spec") << TempWhiteSpec() << "Panel.txt";
        QTest::newRow("gamma data log text") << GammaDataText() << "GammaData.txt";
        QTest::newRow("CIE chart pictures") << ChartPictures() << "any";
        QTest::newRow("main window print") << MainWindowPrint() << "";
        QTest::newRow("gamma Print Data") << GammaPrintData() << "";
    }

    // A full disk cuts the write part way.
    void writers()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        const QString folder = root->filePath("data");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(folder + "/DailyLog"));
        if (writer.kind == Kind::Print) {
            const QString printouts = root->filePath("Printouts");
            QVERIFY(QDir().mkpath(printouts));
            const QByteArray earlier = "%PDF-1.4 an earlier printout\n%%EOF\n";
            QVERIFY(WriteFileBytes(printouts + "/printout.pdf", earlier));
            const QString pdf = printouts + "/printout-2.pdf";
            {
                FileSizeLimit full(1000);
                writer.write({});
            }
            const QStringList failures = Failures();
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures[0].contains("could not be saved") && failures[0].contains(pdf)
                         && failures[0].endsWith(": " + FileSizeLimit::Reason()),
                     qPrintable(failures[0]));
            QCOMPARE(Printouts(printouts), QStringList{"printout.pdf"});
            QCOMPARE(ReadFileBytes(printouts + "/printout.pdf"), earlier);
            // With room again the page is saved whole and said so.
            sink->clear();
            writer.write({});
            const QByteArray whole = ReadFileBytes(pdf);
            QVERIFY(whole.startsWith("%PDF") && whole.trimmed().endsWith("%%EOF"));
            QVERIFY2(sink->texts().contains("No printer is set up: the page was saved as the file\r" + pdf),
                     qPrintable(sink->texts().join('\n')));
            return;
        }

        const QString path = folder + "/" + name;
        const QStringList files = writer.files(path);
        const QByteArray earlier = "an earlier line\tkept whole\r\n";
        for (const QString& file : files)
            QVERIFY(WriteFileBytes(file, earlier));
        const auto before = Snapshot(folder);
        const auto beforeDaily = Snapshot(folder + "/DailyLog");
        {
            // Room for a part of what each write adds.
            FileSizeLimit full(writer.kind == Kind::Append ? earlier.size() + 20 : 20);
            Write(writer, path);
            const QStringList first = Failures();
            QVERIFY(!first.isEmpty());
            Write(writer, path);   // the disk is still full
            // A run that goes on says a failure once while it lasts; a command the user
            // gives again says it again.
            QCOMPARE(Failures(), writer.runsOn ? first : first + first);
        }
        QCOMPARE(Snapshot(folder), before);
        QCOMPARE(Snapshot(folder + "/DailyLog"), beforeDaily);
        const QStringList failures = Failures();
        for (const QString& text : failures)
            QVERIFY2(text.endsWith(": " + FileSizeLimit::Reason()) && text.contains(folder + "/"), qPrintable(text));
        for (const QString& file : files)
            QVERIFY2(failures.join('\n').contains(file), qPrintable(file));

        // Room again: the next write is whole and starts on a line of its own.
        sink->clear();
        Write(writer, path);
        QVERIFY2(Failures().isEmpty(), qPrintable(Failures().join('\n')));
        for (const QString& file : files) {
            const QByteArray now = ReadFileBytes(file);
            QVERIFY2(now != earlier && !now.isEmpty(), qPrintable(file));
            if (writer.kind == Kind::Append) {
                QVERIFY2(now.startsWith(earlier), qPrintable(file));
                QVERIFY2(WholeLines(now.mid(earlier.size())), now.constData());
            }
        }
    }

    void unwritableFolder_data() { writers_data(); }

    // The folder the file should go to is a file: the system refuses, whoever runs this.
    void unwritableFolder()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, name);
        const QString blocker = writer.kind == Kind::Print ? root->filePath("Printouts") : root->filePath("data");
        QVERIFY(WriteFileBytes(blocker, "not a folder"));
        const auto before = Snapshot(root->path());
        Write(writer, blocker + "/" + (name.isEmpty() ? "x" : name));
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
