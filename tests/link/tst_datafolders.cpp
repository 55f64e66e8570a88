// The data root, the folders and files made at start-up, and the file helpers.
#include "mainwindow/afrmMain.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

namespace {
const QStringList kFolders = {"", "/DataBase", "/DataBase/Template", "/DataBase/Archive", "/TempWhiteFiles",
                              "/GammaData", "/GammaData/Template"};
const QByteArray kD65 = "Olvan D65 CRT\t .3127 x\t .3291 y\t80 Y cd/m2\t .005 xy tolerance\t5 Y% tolerance\r\n";
const QByteArray kBroadcast =
    "Olvan US Broadcast\t .3127 x\t .3291 y\t 119.9190685 Y cd/m2\t .005 xy tolerance\t5 Y% tolerance\r\n";
} // namespace

class TestDataFolders : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;
    QString root;
    // Value of the data-root variable before any test, put back after each one; when it was unset,
    // qgetenv gives an empty array, so cleanup then sets the variable to the empty value.
    QByteArray savedEnvironment;
    afrmMain& f() { return MainForm(); }

    // Points the form at the test's root directly, skipping the root search, then runs the whole
    // start-up folder and file step.
    void Arrange()
    {
        gstrBaseFilePath = root;
        f().CheckOrArrangeFilesAndFolders();
    }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        // Read after UseTemporaryEnvironment, so the saved value is the one that environment
        // leaves.
        savedEnvironment = qgetenv("OLVAN_DATA_ROOT");
    }
    void init()
    {
        // A new temporary directory for each test keeps one test's root from reaching the next;
        // deleting it in cleanup removes whatever the test made under it.
        dir = new QTemporaryDir;
        root = dir->path() + "/OLVAN";
        // The root search looks at this variable first (see dataRootOrder), so each test's root
        // lies under its own temporary directory, which does not yet contain it.
        qputenv("OLVAN_DATA_ROOT", root.toUtf8());
    }
    void cleanup()
    {
        // Restored before the directory goes, so no later test sees a root that no longer exists.
        qputenv("OLVAN_DATA_ROOT", savedEnvironment);
        delete dir;
    }

    void freshRootGetsFoldersFilesAndDatabase()
    {
        MemorySettings store;
        // Messages the form shows are collected for this scope and read back through texts() and
        // count().
        ScriptedMessageSink sink;
        // The search returns the folder the environment names, and the next line checks it.
        gstrBaseFilePath = f().FindDataRootFolder();
        QCOMPARE(gstrBaseFilePath, root);
        f().CheckOrArrangeFilesAndFolders();
        // QVERIFY2 prints the suffix that failed; for the root itself that suffix is empty.
        for (const QString& folder : kFolders)
            QVERIFY2(QFileInfo(root + folder).isDir(), qPrintable(folder));
        QCOMPARE(ReadFileBytes(root + "/TempWhiteFiles/Olvan D65 CRT.txt"), kD65);
        QCOMPARE(ReadFileBytes(root + "/TempWhiteFiles/OLVAN US Broadcast.txt"), kBroadcast);
        const QString templates = root + "/DataBase/Template/";
        // The template is checked only by its 16-byte header, the SQLite file signature with its
        // closing NUL, so the schema inside can change without breaking the test.
        const QByteArray templateBytes = ReadFileBytes(templates + "Olvan_Q_QC_DataBaseTemplate.db");
        QVERIFY(templateBytes.startsWith(QByteArray("SQLite format 3\0", 16)));
        // The working database and both extra template copies must be byte-for-byte the template.
        QCOMPARE(ReadFileBytes(root + "/DataBase/Olvan_Q_QC_DataBase.db"), templateBytes);
        QCOMPARE(ReadFileBytes(templates + "Olvan_Q_QC_DataBaseTemplate2.db"), templateBytes);
        QCOMPARE(ReadFileBytes(templates + "Olvan_Q_QC_DataBaseTemplate3.db"), templateBytes);
        // On a fresh root, making the empty database is the only step that shows a message.
        QCOMPARE(sink.texts(), QStringList{"I am creating a new (empty) QC_DataBase file."});

        // A second start finds everything in place and leaves the user's files alone.
        QVERIFY(WriteFileBytes(root + "/TempWhiteFiles/Olvan D65 CRT.txt", "edited"));
        // Cleared so the second run's count starts from zero.
        sink.clear();
        f().CheckOrArrangeFilesAndFolders();
        QCOMPARE(sink.count(), 0);
        // The edited text survives, so an existing white-point file is not rewritten.
        QCOMPARE(ReadFileBytes(root + "/TempWhiteFiles/Olvan D65 CRT.txt"), QByteArray("edited"));
    }

    void workingCopiesAreMadeSilently()
    {
        ScriptedMessageSink sink;
        // Only the template and the working database exist beforehand, so the step must make the
        // two copies from the template.
        QVERIFY(QDir().mkpath(root + "/DataBase/Template"));
        QVERIFY(WriteFileBytes(root + "/DataBase/Template/Olvan_Q_QC_DataBaseTemplate.db", "template"));
        QVERIFY(WriteFileBytes(root + "/DataBase/Olvan_Q_QC_DataBase.db", "records"));
        Arrange();
        QCOMPARE(ReadFileBytes(root + "/DataBase/Template/Olvan_Q_QC_DataBaseTemplate2.db"), QByteArray("template"));
        QCOMPARE(ReadFileBytes(root + "/DataBase/Template/Olvan_Q_QC_DataBaseTemplate3.db"), QByteArray("template"));
        // The existing working database keeps its own content instead of being replaced by the
        // template.
        QCOMPARE(ReadFileBytes(root + "/DataBase/Olvan_Q_QC_DataBase.db"), QByteArray("records"));
        // Making the copies shows no message.
        QCOMPARE(sink.count(), 0);
    }

    void templateThatCannotBeMadeStopsTheDatabaseSteps()
    {
        ScriptedMessageSink sink;
        QVERIFY(QDir().mkpath(root + "/DataBase"));
        // A plain file where the template folder belongs, so the folder cannot be made and the
        // template cannot be placed.
        QVERIFY(WriteFileBytes(root + "/DataBase/Template", "a file where the folder should be"));
        Arrange();
        // The message names the template and its folder, with parts joined by carriage returns;
        // the product name and web site come from globals, so the expected text follows whatever
        // they hold.
        QCOMPARE(sink.texts(), QStringList{"The file 'Olvan_Q_QC_DataBaseTemplate.db'\rin the '" + root
                                           + "/DataBase/Template' path is missing.\r\rPlease Reinstall the  "
                                           + gstrProductName + "  Program.\rContact " + gstrOEM_WebSite
                                           + " if you need an installation disk."});
        QCOMPARE(sink.shown().at(0).title, QString("Startup Check"));
        // With no template, the working database is not made either.
        QVERIFY(!QFile::exists(root + "/DataBase/Olvan_Q_QC_DataBase.db"));
        QVERIFY(QFileInfo(root + "/TempWhiteFiles").isDir());  // the steps before still ran
        QVERIFY(QFile::exists(root + "/TempWhiteFiles/Olvan D65 CRT.txt"));
    }

    void noDataRootFailsOnTheFirstFolder()
    {
        ScriptedMessageSink sink;
        // With an empty base path, the first entry (the root itself) fails, and the message says
        // there is no data folder instead of naming a path.
        gstrBaseFilePath.clear();
        f().CheckOrArrangeFilesAndFolders();
        QCOMPARE(sink.texts(), QStringList{"error in subroutine CheckOrArrangeFilesAndFolders\rThe folder could not be "
                                           "written to the data root: there is no data folder"});
    }

    // A data root where nothing can be made (here a file stands in its place, which stops
    // even the superuser) names the folder and the system's reason.
    void unwritableRootNamesTheFolderAndTheReason()
    {
        ScriptedMessageSink sink;
        // The folder is emptied away so a file can be written at the root's own path.
        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(WriteFileBytes(root, "not a folder"));
        Arrange();
        // The root entry raises no error although it is a file; the first failure comes at
        // /DataBase, and its reason is the system text for ENOTDIR.
        QCOMPARE(sink.texts(), QStringList{"error in subroutine CheckOrArrangeFilesAndFolders\rThe folder could not be "
                                           "written to " + root + "/DataBase: " + qt_error_string(ENOTDIR)});
        QVERIFY(QFile::remove(root));
    }

    void dataRootOrder()
    {
        ScriptedMessageSink sink;
        const QByteArray savedHome = qgetenv("HOME");
        // HOME points into the temporary directory so the per-user data location resolves there;
        // the next check confirms that on this platform.
        qputenv("HOME", dir->path().toUtf8());
        const QString perUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/OLVAN";
        QVERIFY(perUser.startsWith(dir->path()));

        // A marked per-user folder does not win over the folder the environment names.
        QVERIFY(QDir().mkpath(perUser + "/GammaData/Template"));
        // This chart file marks the per-user folder as a data root, yet the folder the environment
        // names still wins.
        QVERIFY(WriteFileBytes(perUser + "/GammaData/Template/CIE1931xyBackground.olv", "chart"));
        QCOMPARE(f().FindDataRootFolder(), root);
        QVERIFY(QFileInfo(root).isDir());  // made on the way

        // Without it the per-user folder is the root.
        qunsetenv("OLVAN_DATA_ROOT");
        // The unset variable is set again by cleanup after the test.
        QCOMPARE(f().FindDataRootFolder(), perUser);

        // A folder that cannot be made: the start-up warning and no root.
        qputenv("OLVAN_DATA_ROOT", "/proc/olvan-cannot-be-made");
        // The result is empty and one warning is shown.
        QCOMPARE(f().FindDataRootFolder(), QString());
        QCOMPARE(sink.texts(), QStringList{"At startup, we are unable to verify the file path of the stored Olvan "
                                           "Files.  Has the install disk been run on this pc?"});
        qputenv("HOME", savedHome);
    }

    // Each row gives a path, the expected last component, and that component without its
    // extension.
    void lastPathComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("withoutExtension");
        QTest::newRow("full path") << "/opt/OLVAN/GammaData/log.xls" << "log.xls" << "log";
        // Only the last dot starts the extension: "a.b.txt" gives "a.b".
        QTest::newRow("relative path") << "GammaData/Template/a.b.txt" << "a.b.txt" << "a.b";
        QTest::newRow("name alone") << "report.txt" << "report.txt" << "report";
        // A trailing separator leaves an empty component, so both results are empty.
        QTest::newRow("ends in a separator") << "GammaData/" << "" << "";
        QTest::newRow("no extension") << "/data/README" << "README" << "README";
    }
    void lastPathComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, baseName);
        QFETCH(QString, withoutExtension);
        QString argument = path;
        // GetTheBaseName takes its argument by reference and overwrites it with the result.
        QCOMPARE(afrmMain::GetTheBaseName(argument), baseName);
        QCOMPARE(argument, baseName);  // the caller's text is changed too
        QCOMPARE(afrmMain::ExtractTheFileNameWithoutExtensionFromThisPathString(path), withoutExtension);
    }

    void foldersAlongAPath()
    {
        ScriptedMessageSink sink;
        QVERIFY(QDir().mkpath(root));
        // Returns the folder part of the path and makes each missing folder along it; the file
        // itself is not made.
        QCOMPARE(afrmMain::VerifyOrCreateThisFilePath(root + "/a/b/f.txt"), root + "/a/b");
        QVERIFY(QFileInfo(root + "/a").isDir());
        QVERIFY(QFileInfo(root + "/a/b").isDir());
        QVERIFY(!QFile::exists(root + "/a/b/f.txt"));
        // A bare name has no folder part, so the result is empty and no message is shown.
        QCOMPARE(afrmMain::VerifyOrCreateThisFilePath("f.txt"), QString());
        QCOMPARE(sink.count(), 0);

        QVERIFY(WriteFileBytes(root + "/file", "x"));
        // A file inside the path stops folder making: the result is empty and one message names
        // the first folder that could not be made.
        QCOMPARE(afrmMain::VerifyOrCreateThisFilePath(root + "/file/c/f.txt"), QString());
        QCOMPARE(sink.texts(), QStringList{"error in function VerifyOrCreateThisFilePath\rThe folder could not be written to "
                                           + root + "/file/c: " + qt_error_string(ENOTDIR)});
    }

    void existenceAndSize()
    {
        QVERIFY(QDir().mkpath(root));
        QVERIFY(WriteFileBytes(root + "/five.txt", "12345"));
        QVERIFY(afrmMain::FileOrDirExists(root + "/five.txt"));
        // Folders count as existing, as files do.
        QVERIFY(afrmMain::FileOrDirExists(root));
        QVERIFY(!afrmMain::FileOrDirExists(root + "/missing.txt"));
        QVERIFY(!afrmMain::FileOrDirExists(QString()));
        // A file with five bytes gives 5; a missing file and a folder both give 0.
        QCOMPARE(afrmMain::ShowFileSize(root + "/five.txt"), 5L);
        QCOMPARE(afrmMain::ShowFileSize(root + "/missing.txt"), 0L);
        QCOMPARE(afrmMain::ShowFileSize(root), 0L);
    }

    void databaseErrorMessage()
    {
        ScriptedMessageSink sink;
        // The message carries the number and module name passed in, after the product name and a
        // version built from App_Major, App_Minor and App_Revision.
        afrmMain::PrintDataBaseError(3022, "frmMultiPointMeasure");
        QCOMPARE(sink.texts(), QStringList{" " + gstrProductName + "  v "
                                           + QStringLiteral("%1.%2.%3").arg(App_Major).arg(App_Minor).arg(App_Revision)
                                           + "\rThere was an error in frmMultiPointMeasure module. Error#3022"});
    }
};

QTEST_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
