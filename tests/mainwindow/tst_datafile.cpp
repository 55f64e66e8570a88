// The main window's colour data file and data folders, with a fixed clock and locale:
// the bytes written, the append rules, the base name kept for the next append, cancel
// and failures.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "mainwindow/afrmMain_reading.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

namespace {
// The exact texts the message sink must get: the notice when the chosen file exists, and the start
// of a write failure.
const QString kExists = QStringLiteral("That file already exists. We will Append to it.");
const QString kError = QStringLiteral("error in StoringTabDelimitedData");
// The save dialog's filter string. Every save must pass it to the dialog unchanged.
const QString kFilter =
    QStringLiteral("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
// The header row: date, time, seconds, three values and three frequency/flicker pairs, separated
// by tabs and ended by CRLF.
const QByteArray kHeader = "Date\tTime\tSec\tx\ty\tY\tFreq\tFlicker\tFreq\tFlicker\tFreq\tFlicker\r\n";
// The line for the fixed clock of init() (3 Apr 2026, 17:34:07) and its view. It holds the date as
// dd-MMM-yy, a 12-hour time, the seconds after a colon without padding, and the three box texts
// verbatim, trailing spaces included.
const QByteArray kLine = "03-Apr-26\t05:34 PM\t:7\t0.313   \t0.329   \t100.0  \r\n";

QByteArray Read(const QString& path)
{
    QFile f(path);
    // Returns "<missing>" when the file cannot be opened, so that a missing file never equals an
    // expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestDataFile : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }
    // init() replaces each of these for every test. cleanup() releases the sink, dialog and
    // settings; the temporary root is replaced by the next init().
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<MemorySettings> settings;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<ScriptedFileDialog> dialog;

    QString ColorFile(const QString& name) { return root->path() + "/Main Form Color Data/" + name; }
    // gstrShownFileTexts gets the same texts as the boxes. The written value fields must match the
    // view exactly, for example "0.313   " with its padding.
    void SetView(const QStringList& captions, const QStringList& values)
    {
        f().lblVal1->setText(captions[0]);
        f().lblVal2->setText(captions[1]);
        f().lblVal3->setText(captions[2]);
        f().txbVal1->setText(values[0]);
        f().txbVal2->setText(values[1]);
        f().txbVal3->setText(values[2]);
        // The files' form the reading display keeps beside the boxes.
        gstrShownFileTexts = {values[0], values[1], values[2]};
    }
    // The append menu's caption carries the current base name, for example "(Olvan)". Tests read
    // the name kept for the next append from here.
    QString Caption() { return f().mnuAppendMainFormData->text(); }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        // The English/US locale fixes the month abbreviation ("Apr") and the AM/PM marks in the
        // expected lines.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        gstrBaseFilePath = root->path();
        settings = std::make_unique<MemorySettings>();
        sink = std::make_unique<ScriptedMessageSink>();
        dialog = std::make_unique<ScriptedFileDialog>();
        // Base name "Olvan" with a matching caption. Rows that must keep or fall back to a name
        // expect exactly this one.
        gStrMainDataExcelFileName = "Olvan";
        f().mnuAppendMainFormData->setText("Append Data To Current File (Olvan)");
        gbooFFT_WindowShowing = false;
        gintTopFlickerPeakHz = {};
        gstrTopFlickerPeakText = {};
        SetView({"x", "y", "Y"}, {"0.313   ", "0.329   ", "100.0  "});
        // The fixed clock makes the date, time and seconds fields of every written line known in
        // advance.
        SetFixedClock(QDateTime(QDate(2026, 4, 3), QTime(17, 34, 7)));
    }
    void cleanup()
    {
        dialog.reset();
        sink.reset();
        settings.reset();
        // An empty date-time releases the clock.
        SetFixedClock({});
    }

    void saveAsNewFileWritesHeaderAndLine()
    {
        // Save As must propose Olvan.xls in the colour data folder. Saving to a new run1.xls
        // writes header plus one line, with no message. It then stores "run1" as the name, in the
        // setting and in the caption.
        dialog->queuePath(ColorFile("run1.xls"));
        f().mnuSaveMainFormData->trigger();  // through the menu item
        QCOMPARE(dialog->asked().size(), 1);
        QCOMPARE(dialog->asked()[0].proposedPath, ColorFile("Olvan.xls"));
        QCOMPARE(dialog->asked()[0].filter, kFilter);
        QCOMPARE(Read(ColorFile("run1.xls")), kHeader + kLine);
        QCOMPARE(sink->count(), 0);
        QCOMPARE(gStrMainDataExcelFileName, QString("run1"));
        QCOMPARE(settings->values.value("Settings/gStrMainDataExcelFileName"), QString("run1"));
        QCOMPARE(Caption(), QString("Append Data To Current File (run1)"));
    }

    void saveAsExistingFileAnnouncesAndAppendsWithoutHeader()
    {
        QFile old(ColorFile("old.xls"));
        QDir().mkpath(root->path() + "/Main Form Color Data");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept\r\n");
        old.close();
        // Another unit now: the old header stays as it is.
        SetView({"u'", "v'", "Y"}, {"0.198", "0.468", "12.3"});
        SetFixedClock(QDateTime(QDate(2026, 12, 1), QTime(9, 5, 0)));
        dialog->queuePath(ColorFile("old.xls"));
        f().mnuSaveMainFormData_Click();
        QCOMPARE(sink->texts(), QStringList{kExists});
        // The notice is shown with buttons 0 and does not stop the append.
        QCOMPARE(sink->shown()[0].buttons, 0);
        QCOMPARE(Read(ColorFile("old.xls")), QByteArray("kept\r\n01-Dec-26\t09:05 AM\t:\t0.198\t0.468\t12.3\r\n"));
    }

    void appendCreatesThenAppendsQuietly()
    {
        // The first append makes Olvan.xls with header and line. The second, at 00:00:59, adds
        // only "12:00 AM" and ":59". Neither asks the dialog or raises a message.
        f().mnuAppendMainFormData->trigger();
        SetFixedClock(QDateTime(QDate(2026, 4, 3), QTime(0, 0, 59)));
        f().mnuAppendMainFormData_Click();
        QCOMPARE(sink->count(), 0);
        QCOMPARE(dialog->asked().size(), 0);
        QCOMPARE(Read(ColorFile("Olvan.xls")),
                 kHeader + kLine + "03-Apr-26\t12:00 AM\t:59\t0.313   \t0.329   \t100.0  \r\n");
    }

    void cancelWritesNothing()
    {
        // A cancelled dialog leaves the colour folder without files, keeps the caption and writes
        // no setting.
        dialog->queueCancel();
        f().mnuSaveMainFormData_Click();
        QCOMPARE(dialog->asked().size(), 1);
        QCOMPARE(sink->count(), 0);
        QCOMPARE(QDir(root->path() + "/Main Form Color Data").entryList(QDir::Files), QStringList{});
        QCOMPARE(Caption(), QString("Append Data To Current File (Olvan)"));
        QVERIFY(settings->writes.isEmpty());
    }

    // Chosen path (under the root) -> file written and the name kept for the next append.
    void baseNameRules_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("name");
        QTest::newRow("further dots") << "/panel.3.xls" << "/panel.3.xls" << "panel";
        QTest::newRow("no dot gets .xls") << "/runs" << "/runs.xls" << "runs";
        QTest::newRow(".txt kept") << "/data.txt" << "/data.txt" << "data";
        QTest::newRow("dot in the folder only") << "/a.dir/runs" << "/a.dir/runs.xls" << "runs";
        QTest::newRow("hidden folder") << "/.local/runs" << "/.local/runs.xls" << "runs";
        QTest::newRow("backslash is a separator") << "/D:\\Runs\\panel.3.xls" << "/D:\\Runs\\panel.3.xls" << "panel";
        QTest::newRow("nothing before the dot") << "/.xls" << "/.xls" << "Olvan";
    }
    void baseNameRules()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, name);
        // Two rows choose paths inside these folders, so the folders are made beforehand.
        QDir().mkpath(root->path() + "/a.dir");
        QDir().mkpath(root->path() + "/.local");
        dialog->queuePath(root->path() + chosen);
        f().mnuSaveMainFormData_Click();
        QCOMPARE(Read(root->path() + written), kHeader + kLine);
        QCOMPARE(gStrMainDataExcelFileName, name);
        QCOMPARE(Caption(), "Append Data To Current File (" + name + ")");
        // The next append goes to the colour data folder under that name.
        f().mnuAppendMainFormData_Click();
        QCOMPARE(Read(ColorFile(name + ".xls")), kHeader + kLine);
    }

    void storedNameIsAFileNameOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("plain") << "Line 4" << "Line 4";
        QTest::newRow("empty") << "" << "Olvan";
        QTest::newRow("parent") << ".." << "Olvan";
        QTest::newRow("climbs") << "../../etc/x" << "Olvan";
        QTest::newRow("slash") << "a/b" << "Olvan";
        QTest::newRow("backslash") << "a\\b" << "Olvan";
    }
    void storedNameIsAFileNameOnly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        QCOMPARE(ValidMainDataFileName(stored), used);
    }

    void flickerLineTakesThePeaksPresent()
    {
        gbooFFT_WindowShowing = true;
        // Peaks of 0 Hz are skipped. Entries 1 and 3 give " 60 Hz\t12.5%" and " 120 Hz\t-3.2 dB",
        // while x, y and Y stay empty.
        gintTopFlickerPeakHz = {0, 60, 0, 120};
        gstrTopFlickerPeakText = {"", "12.5%", "", "-3.2 dB"};
        dialog->queuePath(ColorFile("flicker.xls"));
        f().mnuSaveMainFormData_Click();
        // The flicker view proposes the flicker folder.
        QCOMPARE(dialog->asked()[0].proposedPath, root->path() + "/Main Form Flicker Files/Olvan.xls");
        QCOMPARE(Read(ColorFile("flicker.xls")),
                 kHeader + "03-Apr-26\t05:34 PM\t:7\t\t\t\t 60 Hz\t12.5%\t 120 Hz\t-3.2 dB\r\n");
        // Append still writes to the colour data folder; no peak leaves fields 4 to 6 empty.
        gintTopFlickerPeakHz = {};
        f().mnuAppendMainFormData_Click();
        QCOMPARE(Read(ColorFile("flicker.xls")),
                 kHeader + "03-Apr-26\t05:34 PM\t:7\t\t\t\t 60 Hz\t12.5%\t 120 Hz\t-3.2 dB\r\n"
                     + "03-Apr-26\t05:34 PM\t:7\t\t\t\r\n");
    }

    void failedOpenLeavesNameAlone()
    {
        // A folder at the chosen path counts as an existing file, so the notice comes first. The
        // write then fails with EISDIR, and the name, caption and settings stay as they were.
        QDir().mkpath(ColorFile("busy.xls"));  // a folder where the file should be
        dialog->queuePath(ColorFile("busy.xls"));
        f().mnuSaveMainFormData_Click();
        QCOMPARE(sink->count(), 2);
        QCOMPARE(sink->texts()[0], kExists);
        // The file and the system's reason follow the message.
        const QString failure = sink->texts()[1];
        QCOMPARE(failure, kError + "\rThe file could not be written to " + ColorFile("busy.xls") + ": "
                              + qt_error_string(EISDIR));
        QCOMPARE(gStrMainDataExcelFileName, QString("Olvan"));
        QCOMPARE(Caption(), QString("Append Data To Current File (Olvan)"));
        QVERIFY(settings->writes.isEmpty());
    }

    void foldersMadeOnceAndFileCountsAsPresent()
    {
        QFile blocker(root->path() + "/GamutData");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file named GamutData is left as it is, with no message. The other two folders
        // are still made, and a second call keeps what the folders hold.
        f().CreateGammaGamutFolderIfItIsMissing();
        QVERIFY(QFileInfo(root->path() + "/GammaData").isDir());
        QVERIFY(QFileInfo(root->path() + "/GamutData").isFile());
        QVERIFY(QFileInfo(root->path() + "/IntensityData").isDir());
        QFile marker(root->path() + "/GammaData/keep");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        f().CreateGammaGamutFolderIfItIsMissing();
        QVERIFY(QFileInfo::exists(root->path() + "/GammaData/keep"));
        QCOMPARE(sink->count(), 0);

        // The first append makes both the colour and the flicker data folders.
        f().mnuAppendMainFormData_Click();
        QVERIFY(QFileInfo(root->path() + "/Main Form Color Data").isDir());
        QVERIFY(QFileInfo(root->path() + "/Main Form Flicker Files").isDir());
    }

    // No save command ends without a word: each names the folder and the system's reason.
    void missingRootIsReportedByEverySave_data()
    {
        QTest::addColumn<QString>("rootName");
        QTest::addColumn<QString>("reason");
        // Both roots fail before any dialog opens. Append, Save As and the flicker panel's save
        // each report the colour folder once, and nothing is written.
        QTest::newRow("missing root") << "gone" << qt_error_string(ENOENT);
        QTest::newRow("a file in its place") << "file" << qt_error_string(ENOTDIR);  // stops the superuser too
    }
    void missingRootIsReportedByEverySave()
    {
        QFETCH(QString, rootName);
        QFETCH(QString, reason);
        QFile plain(root->path() + "/file");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        gstrBaseFilePath = root->path() + "/" + rootName;
        const QString folderFailure =
            "The folder could not be written to " + gstrBaseFilePath + "/Main Form Color Data: " + reason;
        f().mnuAppendMainFormData_Click();
        dialog->queuePath(root->path() + "/x.xls");
        f().mnuSaveMainFormData_Click();
        gintFlickerRangeChangeCountdown[0] = 0;
        f().btnExit2_Click();  // the flicker panel's "Save File"
        QCOMPARE(sink->texts(), (QStringList{folderFailure, folderFailure, folderFailure}));
        QCOMPARE(dialog->asked().size(), 0);
        QVERIFY(!QFileInfo::exists(root->path() + "/x.xls"));
        // After clearing the sink, the folder creation's message is checked alone: one message,
        // naming GammaData.
        sink->clear();
        f().CreateGammaGamutFolderIfItIsMissing();
        QCOMPARE(sink->texts(), QStringList{"error in subroutine CreateGammaGamutFolderIfItIsMissing\rThe folder could "
                                            "not be written to " + gstrBaseFilePath + "/GammaData: " + reason});
    }

    // The save dialog's filters end in a wildcard, which the dialog may copy into the name
    // when a file type is chosen: the file made never has one in its name.
    void chosenNameNeverKeepsAWildcard_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A * or ? anywhere in the chosen name is removed, for example "run?.xls" gives "run.xls".
        // An extension that was only a wildcard is replaced by ".xls", so "run2.*" gives
        // "run2.xls".
        QTest::newRow("xls*") << "Olvan.xls*" << "Olvan.xls";
        QTest::newRow("txt*") << "Olvan.txt*" << "Olvan.txt";
        QTest::newRow("*.*") << "run2.*" << "run2.xls";
        QTest::newRow("question mark") << "run?.xls" << "run.xls";
    }
    void chosenNameNeverKeepsAWildcard()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QDir().mkpath(root->path() + "/Main Form Color Data");
        dialog->queuePath(ColorFile(chosen));
        f().mnuSaveMainFormData_Click();
        QCOMPARE(dialog->asked()[0].filter, kFilter);  // the filters stay as shown
        // Listing the folder shows that only the cleaned name was created.
        QCOMPARE(QDir(root->path() + "/Main Form Color Data").entryList(QDir::Files), QStringList{written});
        QCOMPARE(Read(ColorFile(written)), kHeader + kLine);
    }
};

QTEST_MAIN(TestDataFile)
#include "tst_datafile.moc"
