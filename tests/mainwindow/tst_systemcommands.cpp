// The commands that reach outside the program, headless: which program each starts with
// which arguments (through the scripted launcher), the manual's box and viewer, the
// messages when a program or a file is missing, and closing and restarting the program.
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_system.h"
#include "platform/HelpBox.h"
#include "platform/Launcher.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Shorthand for the window every test here drives, reached through MainForm(); the tests call its
// menu actions and handlers directly on it.
afrmMain& f() { return MainForm(); }

using Calls = QList<ScriptedLauncher::Call>;
// Turns the scripted launcher's recorded calls into one line for a failed check's message, each
// call as "what path [arguments]" and joined by "; ". For example, one start of the first keyboard
// path with no arguments reads "start /usr/bin/onboard []".
QString Describe(const Calls& calls)
{
    QStringList out;
    for (const auto& c : calls)
        out << c.what + " " + c.path + " [" + c.arguments.join(", ") + "]";
    return out.join("; ");
}

// The three keyboard paths in the order the keyboard rows expect them tried. With the first marked
// missing, the second is the one started; with all three missing, the message lists them in this
// order.
const QString kOnboard = "/usr/bin/onboard", kFlorence = "/usr/bin/florence", kMatchbox = "/usr/bin/matchbox-keyboard";
// The program the file browser command is expected to start, with the data root as its single
// argument.
const QString kXdgOpen = "/usr/bin/xdg-open";

// Creates an empty file, making its folder first, for the manual and launcher checks that only
// look at whether a file exists. A failed QVERIFY here returns from Touch only; the failure is
// recorded, but the calling test goes on.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

// Drives the commands that start other programs, show the manual, change the autostart entry, and
// close or restart the window. Programs are started through a scripted launcher and messages are
// caught by a scripted sink, so nothing real is started or shown.
class TestSystemCommands : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    // The simulated colorimeter on Comm1, made once in initTestCase, reset in init and deleted in
    // cleanupTestCase; sim() reaches the simulated head behind it.
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }

    // The window loaded on the simulated head, as the program runs.
    void Load()
    {
        // Catches the messages Form_Load may show on a first start, so they do not reach the sink
        // a test makes afterwards.
        ScriptedMessageSink quiet;   // the data folders' notes of a first start
        auto& values = head->settings().values;
        // Ports 2 to 16 point at paths that do not exist, and the settings name port 1 for the
        // colorimeter, where the simulated head is.
        for (int i = 2; i <= 16; ++i)
            values[QStringLiteral("Ports/Comm%1").arg(i)] = QStringLiteral("/nonexistent/olvan-tty%1").arg(i);
        values["Settings/booShowFirstRunInitialize"] = "False";
        values["Settings/MScommColormtr1PortNo"] = "1";
        f().Form_Load();
        // Waits up to 6000 ms for the simulated head to have received a P4 command, then lets
        // events run 300 ms more before the test acts.
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("P4"), 6000);
        RunFor(300);
        // Drops the writes made while loading, so SettingsSaved reports only what the test's own
        // command wrote.
        head->settings().writes.clear();
    }
    // Counts any write of Settings/gsinSizeFactor since Load as the window having saved its
    // settings. The close tests expect such a write; the message, autostart and missing-program
    // tests expect none.
    bool SettingsSaved() const
    {
        for (const auto& w : head->settings().writes)
            if (w.first == "Settings/gsinSizeFactor")
                return true;
        return false;
    }

private slots:
    // Points the data root at the temporary folder before the window is first reached. With
    // quit-on-last-window-closed off, the close commands can shut the window without ending the
    // test run.
    void initTestCase()
    {
        qputenv("OLVAN_DATA_ROOT", root.path().toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
        // Made once and kept for the whole run; each test resets it instead of building a new one.
        head = new HeadOnComm1;
    }
    void cleanupTestCase() { delete head; }
    // Each test starts from a reset head and the temporary data root. Removing Manual leaves only
    // the files the current manual row ships.
    void init()
    {
        head->reset();
        gstrBaseFilePath = root.path();
        QDir(root.filePath("Manual")).removeRecursively();
    }
    // Unloads the window after every test, Load or not, with its messages kept out of the test's
    // sink; ResetLinkState then clears the link's shared state.
    void cleanup()
    {
        ScriptedMessageSink quiet;
        f().Form_Unload();
        ResetLinkState();
    }

    // Rows give the keyboard paths marked missing, whether starting fails, the path expected
    // started (empty for none) and the expected messages.
    void onScreenKeyboard_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("started");   // empty: none
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the first there") << QStringList{} << false << kOnboard << QStringList{};
        QTest::newRow("the next there") << QStringList{kOnboard} << false << kFlorence << QStringList{};
        QTest::newRow("the last there") << QStringList{kOnboard, kFlorence} << false << kMatchbox << QStringList{};
        // With all three missing, no start is tried, and one message lists every path looked for.
        QTest::newRow("none there") << QStringList{kOnboard, kFlorence, kMatchbox} << false << QString()
                                    << QStringList{"No on-screen keyboard is installed on this pc.\rLooked for: "
                                                   + kOnboard + ", " + kFlorence + ", " + kMatchbox};
        // A failed start is still recorded as a call to the first path, and it adds a message
        // naming that path.
        QTest::newRow("fails to start") << QStringList{} << true << kOnboard
                                        << QStringList{"The on-screen keyboard " + kOnboard + " could not be started."};
    }
    void onScreenKeyboard()
    {
        QFETCH(QStringList, missing);
        QFETCH(bool, failing);
        QFETCH(QString, started);
        QFETCH(QStringList, messages);
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        for (const QString& m : missing)
            launcher.setMissing(m);
        launcher.setFailing(failing);
        // Nothing of the environment goes into the command.
        qputenv("comspec", "/bin/sh -c evil");
        f().mnuOnScreenKeyboard->trigger();
        qunsetenv("comspec");
        // A started keyboard is one "start" call with no arguments; otherwise no call at all.
        const Calls expected = started.isEmpty() ? Calls{} : Calls{{"start", started, {}}};
        QVERIFY2(launcher.calls() == expected, qPrintable(Describe(launcher.calls())));
        QCOMPARE(sink.texts(), messages);
    }

    void fileBrowser_data()
    {
        // Rows: whether the browser program is marked missing, whether its start fails, and
        // whether a start call is expected.
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("starts");
        QTest::newRow("started") << false << false << true;
        QTest::newRow("missing") << true << false << false;
        // A failing start is still recorded as a call, yet it gets the same message as a missing
        // program.
        QTest::newRow("fails") << false << true << true;
    }
    void fileBrowser()
    {
        QFETCH(bool, missing);
        QFETCH(bool, failing);
        QFETCH(bool, starts);
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        if (missing)
            launcher.setMissing(kXdgOpen);
        launcher.setFailing(failing);
        f().mnuRunExplorer->trigger();
        // The browser is asked to open the data root, the folder init set as gstrBaseFilePath.
        const Calls expected = starts ? Calls{{"start", kXdgOpen, {root.path()}}} : Calls{};
        QVERIFY2(launcher.calls() == expected, qPrintable(Describe(launcher.calls())));
        const QStringList messages = missing || failing
            ? QStringList{"The file browser could not be started (" + kXdgOpen + ")."} : QStringList{};
        QCOMPARE(sink.texts(), messages);
    }

    // Only the names OlvanColorManual.pdf and .html count, so Manual.pdf and a .chm file give the
    // "not found" message. When both are shipped, the PDF is the one opened.
    void manual_data()
    {
        QTest::addColumn<QStringList>("shipped");   // files in the manual folder
        QTest::addColumn<QString>("opened");        // empty: no manual
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("other names only") << QStringList{"Manual.pdf", "OlvanColorManual.chm"} << QString();
        QTest::newRow("PDF") << QStringList{"OlvanColorManual.pdf"} << "OlvanColorManual.pdf";
        QTest::newRow("HTML") << QStringList{"OlvanColorManual.html"} << "OlvanColorManual.html";
        QTest::newRow("both: PDF first") << QStringList{"OlvanColorManual.html", "OlvanColorManual.pdf"}
                                         << "OlvanColorManual.pdf";
    }
    void manual()
    {
        QFETCH(QStringList, shipped);
        QFETCH(QString, opened);
        for (const QString& name : shipped)
            Touch(root.filePath("Manual/" + name));
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        ScriptedHelpBox box;
        // The box answers Help twice. The test then expects the box shown once and two identical
        // "open" calls on the chosen manual file.
        box.helpPresses = 2;
        f().mnuManual->trigger();
        if (opened.isEmpty()) {
            // The message says where the manual was looked for.
            QCOMPARE(sink.texts(), QStringList{"The help file does not exist in its installed location, perhaps need "
                                               "to run the program install disk.\rLooked for: "
                                               + root.filePath("Manual/OlvanColorManual.pdf") + " (or .html, .htm)"});
            QVERIFY(box.shown().isEmpty());
            QVERIFY(launcher.calls().isEmpty());
            return;
        }
        QCOMPARE(sink.count(), 0);
        QCOMPARE(box.shown().size(), 1);
        QCOMPARE(box.shown()[0].title, QString("OlvanColorManual"));
        // Title and text of the box shown before the manual is opened, \r breaks included.
        QCOMPARE(box.shown()[0].text, QString("\rFor the Manual, Press 'Help'.     \r\rPress 'OK' to Return to Program.\r"));
        const ScriptedLauncher::Call open{"open", root.filePath("Manual/" + opened), {}};
        QVERIFY2(launcher.calls() == (Calls{open, open}), qPrintable(Describe(launcher.calls())));
    }

    // The manual exists, but the launcher fails every open: the one Help press must produce a
    // single message that names the file's full path.
    void manualThatCannotBeOpened()
    {
        Touch(root.filePath("Manual/OlvanColorManual.pdf"));
        ScriptedLauncher launcher;
        launcher.setFailing(true);
        ScriptedMessageSink sink;
        ScriptedHelpBox box;
        box.helpPresses = 1;
        // Calls the click handler directly instead of triggering the menu action; the box and
        // launcher are scripted just the same.
        f().mnuManual_Click();
        QCOMPARE(sink.texts(), QStringList{"The manual " + root.filePath("Manual/OlvanColorManual.pdf")
                                           + " could not be opened."});
    }

    // The updater and the shut-down: a message each, nothing started, nothing closed.
    void messages_data()
    {
        // Rows name a menu action by its object name, plus the one text it must show.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("updater") << "mnuRunNetbookUpdater"
                                 << "The Olvan Updater program does not exist on this pc.  Contact www.olvan.com";
        QTest::newRow("shut down") << "mnuShutDownPC"
                                   << "this button shuts down the pc after closing all programs.  You do not really "
                                      "want to do that.";
    }
    void messages()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        Load();
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        // The action is looked up by object name, so a row's name must match the window's QAction
        // exactly.
        f().findChild<QAction*>(item)->trigger();
        QCOMPARE(sink.texts(), QStringList{text});
        // The message is shown with a buttons value of 0, the single-button box.
        QCOMPARE(sink.shown()[0].buttons, 0);
        QVERIFY(launcher.calls().isEmpty());
        // No settings saved and the port still open: the window keeps running after either
        // message.
        QVERIFY(!SettingsSaved());
        QVERIFY(f().MSCommColormtr1->portOpen());
    }

    // Uninstall names, by path, what is removed on this system: the program's folder, its
    // settings folder, its data folder and, when there, its autostart entry.
    void uninstallNamesThePaths()
    {
        // Load first, so the settings path and the autostart entry come from a window running on
        // the simulated head.
        Load();
        // The settings file's folder, as Qt places a user's INI file.
        const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Olvan";
        QTemporaryDir config;
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The autostart entry goes under a temporary config folder, which keeps the user's own
        // autostart folder untouched.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        // The program's folder, taken from argv[0] of this test binary.
        const QString programDir = QFileInfo(QCoreApplication::arguments().value(0)).absolutePath();
        QVERIFY(QFileInfo::exists(programDir + "/mainwindow_tst_systemcommands"));
        // The program's library, where the build keeps it, is named too: left behind it would serve nothing.
        const QString library = programDir + "/libqcolorimeter_core.so";
        QVERIFY2(QFileInfo::exists(library), qPrintable(library));
        const QString head = "To remove the Q Colorimeter program from this pc, quit it, then delete:\r"
                             "its program file: " + programDir + "/mainwindow_tst_systemcommands\r"
                             "its program library: " + library + "\r"
                             "its settings folder: " + settings + "\r"
                             "its data folder, with the calibration files, data logs and printouts (keep a copy of "
                             "what you need): " + root.path();
        // Four messages in turn: uninstall with no entry, entry added, uninstall naming the entry,
        // entry removed. Only the first and third are compared with the expected uninstall text.
        f().mnuUninstall->trigger();
        f().mnuStartOnStartup->trigger();   // an autostart entry, named too
        f().mnuUninstall->trigger();
        f().mnuStartOnStartup->trigger();
        // Restored before the checks, since a failed QCOMPARE returns at once and would leave the
        // variable changed for later tests.
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QCOMPARE(sink.count(), 4);
        QCOMPARE(sink.texts()[0], head);
        QCOMPARE(sink.texts()[2], head + "\rits desktop autostart entry: " + config.path() + "/autostart/olvan-colorimeter.desktop");
        QVERIFY(launcher.calls().isEmpty());
    }

    // The program's folder is named only when it was made for the program (its name is the
    // maker's or the program's) and holds nothing but the program's files, its library among
    // them; any other folder gets the program's file named instead, also when the program is
    // alone in it. The library is named on its own wherever the named folder does not hold it.
    void uninstallNamesTheFolderOnlyWhenItIsTheProgramsOwn_data()
    {
        // Rows: the folder (relative ones are made under a temporary HOME), extra files in it,
        // whether the library sits beside the program, and whether the folder is named instead of
        // the program file.
        QTest::addColumn<QString>("folder");        // under the test's home unless absolute
        QTest::addColumn<QStringList>("others");    // further files in it
        QTest::addColumn<bool>("libraryBeside");    // the library in the folder, else in /usr/lib
        QTest::addColumn<bool>("folderNamed");
        QTest::newRow("/usr/bin") << "/usr/bin" << QStringList{} << false << false;
        // Shared bin folders are never named, even with only this program and its library in them.
        QTest::newRow("~/.local/bin with other programs") << ".local/bin" << QStringList{"yt-dlp", "pipx"} << false << false;
        QTest::newRow("~/.local/bin with ours alone") << ".local/bin" << QStringList{} << false << false;
        QTest::newRow("~/.local/bin with ours and its library") << ".local/bin" << QStringList{} << true << false;
        QTest::newRow("~/bin") << "bin" << QStringList{"backup.sh"} << false << false;
        // A folder named after the maker holding only the program's files is named. A stranger
        // file (notes.txt) or a foreign library (libother.so) turns it back to naming the file.
        QTest::newRow("a folder of its own") << "apps/olvan" << QStringList{"qcolorimeter-sim"} << false << true;
        QTest::newRow("a folder of its own with its library") << "apps/olvan" << QStringList{"qcolorimeter-sim"} << true << true;
        QTest::newRow("its own folder and a stranger") << "apps/olvan" << QStringList{"notes.txt"} << true << false;
        QTest::newRow("its own folder and another library") << "apps/olvan" << QStringList{"libother.so"} << true << false;
        QTest::newRow("a folder named after the program") << "opt/qcolorimeter-1.2" << QStringList{} << false << true;
        QTest::newRow("named after the program, with its library") << "opt/qcolorimeter-1.2" << QStringList{} << true << true;
        QTest::newRow("the maker's name") << "Olvan Colorimeter" << QStringList{} << true << true;
        QTest::newRow("~/Desktop with ours alone") << "Desktop" << QStringList{} << false << false;
        QTest::newRow("the home folder with ours alone") << "" << QStringList{} << false << false;
        QTest::newRow("/usr/games") << "/usr/games" << QStringList{} << false << false;
        // A games folder under HOME is still not named, though it holds only the program and its
        // library.
        QTest::newRow("a games folder with ours alone") << "usr/games" << QStringList{} << true << false;
    }
    void uninstallNamesTheFolderOnlyWhenItIsTheProgramsOwn()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, others);
        QFETCH(bool, libraryBeside);
        QFETCH(bool, folderNamed);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME is swapped so relative rows land in a throwaway home. Absolute rows (/usr/bin,
        // /usr/games) create nothing, so the program's files there need not exist.
        qputenv("HOME", home.path().toUtf8());
        const QString dir = QDir::cleanPath(folder.startsWith('/') ? folder : home.filePath(folder));
        const QString program = dir + "/qcolorimeter";
        // Without the library beside the program, it is looked for in /usr/lib, so the library
        // line is always added for that row.
        const QString library = (libraryBeside ? dir : QStringLiteral("/usr/lib")) + "/libqcolorimeter_core.so";
        if (!folder.startsWith('/')) {
            QVERIFY(QDir().mkpath(dir));
            for (const QString& name : QStringList{"qcolorimeter"} + others)
                QVERIFY(WriteFileBytes(dir + "/" + name, "x"));
            if (libraryBeside)
                QVERIFY(WriteFileBytes(library, "x"));
        }
        const QStringList advice = ProgramToDelete(program, library);
        // HOME is restored before any check can return early.
        qputenv("HOME", oldHome);
        // For "apps/olvan" with its library beside, the expectation is just the folder line. For
        // /usr/bin it is "its program file: /usr/bin/qcolorimeter" plus the /usr/lib library line.
        QStringList expected{folderNamed ? "its program folder: " + dir : "its program file: " + program};
        if (!(folderNamed && libraryBeside))
            expected << "its program library: " + library;
        QCOMPARE(advice, expected);
        // A program linked whole names no library.
        QCOMPARE(ProgramToDelete(program, QString()).size(), 1);
    }

    // Start-up: the desktop autostart entry, added and removed by turns, saying which.
    void startUpAddsOrRemovesTheAutostartEntry()
    {
        // Load first; the config home has a space in its name, so the path in the Exec line and in
        // the messages must survive it.
        Load();
        QTemporaryDir config;
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.filePath("my config").toUtf8());
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        const QString entry = config.filePath("my config/autostart/olvan-colorimeter.desktop");
        f().mnuStartOnStartup->trigger();
        // The file is checked and read between the two triggers, because the second trigger
        // removes it.
        const bool added = QFile::exists(entry);
        QFile file(entry);
        const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        f().mnuStartOnStartup->trigger();
        // Restored before the checks so a failure cannot leave it changed for the rest of the run.
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QVERIFY(added);
        // The Exec line carries the running binary's path in double quotes, on a line of its own.
        QVERIFY(written.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(sink.texts(),
                 (QStringList{"The Olvan Q Colorimeter program now starts when you log in: its desktop autostart entry "
                              "was added:\r" + entry + "\rChoose this item again to remove it.",
                              "The Olvan Q Colorimeter program no longer starts when you log in: its desktop autostart "
                              "entry was removed:\r" + entry}));
        QVERIFY(launcher.calls().isEmpty());
        QVERIFY(!SettingsSaved());
    }

    // Exit and "Close Q Clmtr Program": the window closes with everything its unload does.
    void closeCommands_data()
    {
        // Both menu items must behave as a full unload of the window.
        QTest::addColumn<QString>("item");
        QTest::newRow("Exit") << "mnuClose";
        QTest::newRow("Close Q Clmtr Program") << "mnuCloseQClmtr";
    }
    void closeCommands()
    {
        QFETCH(QString, item);
        Load();
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        f().findChild<QAction*>(item)->trigger();
        // A settings write and a closed port are the parts of the unload this test observes.
        QVERIFY(SettingsSaved());
        QVERIFY(!f().MSCommColormtr1->portOpen());
        QVERIFY(launcher.calls().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    // The program is started again after the window has closed: settings saved, port closed.
    void closeAndRestart()
    {
        Load();
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        // The launcher's onCall records the state at the moment the restart is started, so the
        // checks prove order, not just outcome.
        bool savedFirst = false, portClosedFirst = false;
        launcher.onCall = [&](const ScriptedLauncher::Call&) {
            const MemorySettings& s = head->settings();
            // Saved counts only if every recorded write was flushed by then (writesFlushed equals
            // the number of writes).
            savedFirst = SettingsSaved() && s.writesFlushed == s.writes.size();
            portClosedFirst = !f().MSCommColormtr1->portOpen();
        };
        f().mnuCloseRestartQClmtr->trigger();
        const Calls expected{{"start", QCoreApplication::applicationFilePath(), {}}};
        QVERIFY2(launcher.calls() == expected, qPrintable(Describe(launcher.calls())));
        QVERIFY(savedFirst);
        QVERIFY(portClosedFirst);
        QCOMPARE(sink.count(), 0);
    }

    // A program file that is not there: the message names it and the window stays open.
    void closeAndRestartWithTheProgramMissing()
    {
        Load();
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        // Marks this binary's own path as missing, so the restart must stop before anything is
        // saved or closed.
        launcher.setMissing(QCoreApplication::applicationFilePath());
        f().mnuCloseRestartQClmtr->trigger();
        QCOMPARE(sink.texts(), QStringList{"The file " + QCoreApplication::applicationFilePath() + " is not available"});
        QVERIFY(launcher.calls().isEmpty());
        QVERIFY(!SettingsSaved());
        QVERIFY(f().MSCommColormtr1->portOpen());
        // Measuring still works afterwards: at least two N5 commands must reach the head. Then it
        // is turned off so the next test starts idle.
        f().btnMeasure->click();   // the program goes on measuring
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 2);
        f().TurnOffMeasurementProcess();
    }

    void restartThatFailsToStart()
    {
        Load();
        ScriptedLauncher launcher;
        ScriptedMessageSink sink;
        launcher.setFailing(true);
        // Calls the handler directly. Settings are saved before the start is tried, so they stay
        // saved when the start fails.
        f().mnuCloseRestartQClmtr_Click();
        QVERIFY(SettingsSaved());
        QCOMPARE(sink.texts(), QStringList{"The program " + QCoreApplication::applicationFilePath()
                                           + " could not be started again."});
    }

    // The real launcher: a program is only started from an absolute path to an executable file.
    void realLauncherChecksTheProgram()
    {
        // This test binary itself is an absolute path to an executable, so it passes.
        QVERIFY(CanStartProgram(QCoreApplication::applicationFilePath()));
        const QString plain = root.filePath("not-a-program");
        Touch(plain);
        // A plain file, a folder and a bare name are each refused.
        QVERIFY(!CanStartProgram(plain));
        QVERIFY(!CanStartProgram(root.path()));
        QVERIFY(!CanStartProgram("sh"));   // nothing is looked up along a search path
        // A path with nothing behind it gives LaunchResult::Missing rather than a failed start.
        QCOMPARE(StartProgram(root.filePath("nothing-here")), LaunchResult::Missing);
    }
};

// Standard Qt Test entry point; the moc include below supplies the slots' meta-object.
QTEST_MAIN(TestSystemCommands)
#include "tst_systemcommands.moc"
