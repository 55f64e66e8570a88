// The thermal program editor of the heater window: the lines its buttons make, insert
// mode, comments, the erase buttons, the seconds of a line, and the program files with
// the classic field reading when they are loaded again.
#include "factory/FormCalHeaterControl.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "link/FormMyMessageBox.h"
#include "platform/MessageSink.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
// Gathers the text of every row, top to bottom, so a whole program can be compared in one
// QCOMPARE; an empty list gives an empty QStringList.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Returns the whole file, or an empty array when it cannot be opened, so a file that was never
// written compares equal to no bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY in this void helper records a failure and returns from the helper only; the calling test
// goes on and fails later on what it reads.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Each test slot gets a new window, message sink and file dialog from init; the settings object
// lives for the whole run.
class TestThermalProgram : public QObject {
    Q_OBJECT
    MemorySettings* settings = nullptr;
    // Collects the messages the window would show and answers its questions with queued buttons;
    // tests check count(), texts() and shown().
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<ScriptedFileDialog> dialogs;
    // Made last in init and destroyed first in cleanup.
    std::unique_ptr<FormCalHeaterControl> w;

    QListWidget* List() { return w->ListThermalTestControl; }
    void Fill(int n)
    {
        for (int i = 1; i <= n; ++i)
            w->AddItemToListThermalTestControl(QString("line %1").arg(i));
    }
    // init removes this folder recursively, so each test starts with no saved programs in it.
    QString Folder() { return DataPath("Thermal Intensity Test Data"); }

private slots:
    // The temporary environment is set up before the settings object is made.
    void initTestCase()
    {
        UseTemporaryEnvironment();
        settings = new MemorySettings;
    }
    void cleanupTestCase() { delete settings; }
    // The program folder is emptied before the window is made and loaded, so nothing from an
    // earlier test can be found by it.
    void init()
    {
        QDir(Folder()).removeRecursively();
        sink = std::make_unique<ScriptedMessageSink>();
        dialogs = std::make_unique<ScriptedFileDialog>();
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
    }
    // Reverse order of init: the window goes before the dialogs and sink it was given.
    void cleanup()
    {
        w.reset();
        dialogs.reset();
        sink.reset();
    }

    // Each row names a button, an optional box and the text typed in it first, and the lines
    // expected. Defaults give fL 10, waits of 10 and 70 deg F; th2 for 70 is (70 - 77) / -0.62 +
    // 124 = 135.29, shown as 135.3, and for 90.5 it is 102.23, shown as 102.2. One hour is written
    // "1 hour", not "1 hrs".
    void buttonLines_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Set fL") << "btnOL462_Set_fL" << "" << "" << QStringList{"OL462 Set fL:  10"};
        QTest::newRow("Lamp On") << "btnOL462_LampOn" << "" << "" << QStringList{"OL462 Lamp On"};
        QTest::newRow("Lamp Off") << "btnOL462_LampOff" << "" << "" << QStringList{"OL462 Lamp Off"};
        QTest::newRow("Shutter Open") << "btnOL462_ShutterOpen" << "" << "" << QStringList{"OL462 Shutter Open"};
        QTest::newRow("Shutter Close") << "btnOL462_ShutterClose" << "" << "" << QStringList{"OL462 Shutter Close"};
        QTest::newRow("Status?") << "btnOL462_AskStatus" << "" << "" << QStringList{"OL462 Status?"};
        QTest::newRow("freeze aperture") << "btnFreezeAperture" << "" << "" << QStringList{"OL462 Freeze Aperture"};
        QTest::newRow("Wait Sec") << "btnWaitSec" << "" << "" << QStringList{"Wait: 10 sec"};
        QTest::newRow("Wait Min") << "btnWaitMin" << "" << "" << QStringList{"Wait: 10 min"};
        QTest::newRow("Wait Hours") << "btnWaitHours" << "" << "" << QStringList{"Wait: 10 hrs"};
        QTest::newRow("Wait 1 hour") << "btnWaitHours" << "TextHoursToWait" << "1" << QStringList{"Wait: 1 hour"};
        QTest::newRow("Log Olvan A") << "btnLogOlvanA" << "" << "" << QStringList{"Log Olvan Routine A"};
        QTest::newRow("Log Olvan B") << "btnLogOlvanB" << "" << "" << QStringList{"Log Olvan Routine B"};
        QTest::newRow("Set Deg F") << "btnSetDegF" << "" << "" << QStringList{"Set deg F: 70    (th2 = 135.3)"};
        QTest::newRow("Set Deg F 90.5") << "btnSetDegF" << "TextDegF_toSet" << "90.5" << QStringList{"Set deg F: 90.5    (th2 = 102.2)"};
        QTest::newRow("comment") << "btnAddComment" << "TextThermalTestComment" << "hello" << QStringList{"_**_ hello"};
        QTest::newRow("dashes") << "btnAddDashes" << "" << "" << QStringList{"   --------------"};
        QTest::newRow("four lines") << "btnOL462_Set_fL_WaitFreezeWait" << "" << ""
                                    << QStringList{"OL462 Set fL:  60", "Wait: 1 min", "OL462 Freeze Aperture", "Wait: 1 min"};
    }
    // The click runs under a German default locale, whose decimal mark is a comma, so any line
    // built with locale formatting would show it.
    void buttonLines()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Numbers keep "." whatever the user's locale.
        QLocale::setDefault(QLocale(QLocale::German));
        // An empty box column means the box keeps its default value.
        if (!box.isEmpty())
            w->findChild<QLineEdit*>(box)->setText(text);
        w->findChild<QPushButton*>(button)->click();
        // Restored before the compares, since a failing QCOMPARE returns at once and would leave
        // the German locale for later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(Lines(List()), lines);
        // The row just added is selected: for the four-line button that is row 3.
        QCOMPARE(List()->currentRow(), lines.size() - 1);
        QCOMPARE(sink->count(), 0);
    }

    // Every number box of the editor reads a typed text as the typed-number reader does on
    // each desktop: the line holds the value with "."; a refused text is said, naming the
    // box, adds no line, and the box shows its last good number again.
    void typedNumbersOfTheEditor_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lastGood");
        QTest::addColumn<QStringList>("lines");   // empty: refused
        // th2 of a deg F, worked out by hand: (degF - 77) / -0.62 + 124, one decimal.
        const QMap<QString, QString> th2{{"1.5", "245.8"}, {"2.5", "244.2"}, {"0.001234", "248.2"}, {"12.5", "228.0"},
                                         {"2", "245.0"}, {"0.5", "247.4"}, {"0.25", "247.8"}};
        // Each entry ties a button to its box, the name the refusal message uses, the value the
        // box shows again after a refusal, and a builder for the expected lines from the dot form
        // of the typed value.
        const struct {
            const char *button, *box, *name, *lastGood;
            std::function<QStringList(const QString&)> lines;
        } boxes[] = {
            {"btnOL462_Set_fL", "TextOL462_fL_target", "the fL target", "10",
             [](const QString& v) { return QStringList{"OL462 Set fL:  " + v}; }},
            {"btnOL462_Set_fL_WaitFreezeWait", "TextOL462_fL_target2", "the fL target", "60",
             [](const QString& v) {
                 // Only the first line carries the typed target; both waits and the freeze line
                 // are fixed.
                 return QStringList{"OL462 Set fL:  " + v, "Wait: 1 min", "OL462 Freeze Aperture", "Wait: 1 min"};
             }},
            {"btnWaitSec", "TextSecondsToWait", "the seconds to wait", "10", [](const QString& v) { return QStringList{"Wait: " + v + " sec"}; }},
            {"btnWaitMin", "TextMinutesToWait", "the minutes to wait", "10", [](const QString& v) { return QStringList{"Wait: " + v + " min"}; }},
            {"btnWaitHours", "TextHoursToWait", "the hours to wait", "10", [](const QString& v) { return QStringList{"Wait: " + v + " hrs"}; }},
            {"btnSetDegF", "TextDegF_toSet", "deg F", "70",
             [th2](const QString& v) { return QStringList{"Set deg F: " + v + "    (th2 = " + th2.value(v) + ")"}; }},
        };
        // Every box is paired with every typed-text case; a refused case expects no line, an
        // accepted one builds its lines from c.plain, the value written with ".".
        for (const auto& b : boxes)
            for (const TypedTextCase& c : TypedTextCases())
                QTest::addRow("%s %s", b.button, qPrintable(c.name))
                    << c.locale << b.button << b.box << c.typed << b.name << b.lastGood
                    << (c.refused ? QStringList{} : b.lines(c.plain));
    }
    void typedNumbersOfTheEditor()
    {
        QFETCH(QString, locale);
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, lastGood);
        QFETCH(QStringList, lines);
        // The typed text is read under the case's locale; the box text is captured before the
        // locale goes back to US English for the compares.
        QLocale::setDefault(QLocale(locale));
        auto* edit = w->findChild<QLineEdit*>(box);
        edit->setText(typed);
        w->findChild<QPushButton*>(button)->click();
        const QString shown = edit->text();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(Lines(List()), lines);
        // Refused: exactly one message, RefusedTypedText(typed, name), and the box shows lastGood
        // again. Accepted: no message and the box keeps the text as typed.
        if (lines.isEmpty()) {
            QCOMPARE(sink->texts(), QStringList{RefusedTypedText(typed, name)});
            QCOMPARE(shown, lastGood);
        } else {
            QCOMPARE(sink->count(), 0);
            QCOMPARE(shown, typed);
        }
    }

    // Every comment holds more than one reserved word; the message names the first one in the
    // order OL462, Set deg F, Wait, Log Olvan Routine, whatever its place in the text. "Wait OL462
    // Set deg F" begins with Wait yet names OL462.
    void commentRefusalsInOrder_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("message");
        QTest::newRow("OL462") << "Wait OL462 Set deg F" << "Cannot have 'OL462' in comment.";
        QTest::newRow("Set deg F") << "Wait Set deg F Log Olvan Routine" << "Cannot have 'Set deg F' in comment.";
        QTest::newRow("Wait") << "Log Olvan Routine Wait" << "Cannot have 'Wait' in comment.";
        QTest::newRow("Log Olvan Routine") << "Log Olvan Routine" << "Cannot have 'Log Olvan Routine' in comment.";
    }
    // A refused comment gives exactly one message and adds no line.
    void commentRefusalsInOrder()
    {
        QFETCH(QString, comment);
        QFETCH(QString, message);
        w->TextThermalTestComment->setText(comment);
        w->btnAddComment->click();
        QCOMPARE(sink->texts(), QStringList{message});
        QCOMPARE(List()->count(), 0);
    }

    void insertMode()
    {
        Fill(5);
        List()->setCurrentRow(2);
        w->btnInsertMode->click();
        QCOMPARE(w->btnInsertMode->text(), QString("Will Be Inserted"));
        w->AddItemToListThermalTestControl("new");
        QCOMPARE(Lines(List()), (QStringList{"line 1", "line 2", "new", "line 3", "line 4", "line 5"}));
        QCOMPARE(List()->currentRow(), 3);   // the old line 3, one place lower
        QCOMPARE(w->btnInsertMode->text(), QString("Insert Next Cmd"));
        QVERIFY(!w->booInsertNextCmd);
        // No line selected: refused, the mode kept.
        w->btnInsertMode->click();
        List()->setCurrentRow(-1);
        w->AddItemToListThermalTestControl("refused");
        // The message holds the routine name and the reason, split by a carriage return.
        QCOMPARE(sink->texts(), QStringList{"error in sub AddItemToListThermalTestControl\rno line selected"});
        QVERIFY(w->booInsertNextCmd);
        QCOMPARE(List()->count(), 6);
        // An empty list ends the mode and appends.
        w->btnEraseAll->click();
        w->AddItemToListThermalTestControl("first");
        QVERIFY(!w->booInsertNextCmd);
        QCOMPARE(w->btnInsertMode->text(), QString("Insert Next Cmd"));
        QCOMPARE(Lines(List()), QStringList{"first"});
    }

    // Erasing a middle row keeps the same row index selected, now the next line; erasing the
    // selected last row selects the new last line. On an empty list both erase buttons do nothing
    // and show no message.
    void eraseButtons()
    {
        Fill(4);
        List()->setCurrentRow(1);
        w->btnEraseSelected->click();
        QCOMPARE(Lines(List()), (QStringList{"line 1", "line 3", "line 4"}));
        QCOMPARE(List()->currentRow(), 1);
        List()->setCurrentRow(2);
        w->btnEraseSelected->click();
        QCOMPARE(Lines(List()), (QStringList{"line 1", "line 3"}));
        QCOMPARE(List()->currentRow(), 1);   // the new last line
        w->btnEraseLast->click();
        QCOMPARE(Lines(List()), QStringList{"line 1"});
        w->btnEraseAll->click();
        QCOMPARE(List()->count(), 0);
        w->btnEraseLast->click();
        w->btnEraseSelected->click();
        QCOMPARE(sink->count(), 0);
    }

    // Units hrs or hour, min or minutes, sec or none are turned into seconds: 1.5 hrs is 1.5 *
    // 3600 = 5400. 2.5 seconds rounds half to even, to 2. "Log Olvan Routine A" counts 10 s and B
    // counts 0; a line with no colon, no number or another command gives 0.
    void seconds_data()
    {
        QTest::addColumn<QString>("line");
        // long matches the return type of TellMeSecondsInThisWaitString, so QCOMPARE sees equal
        // types.
        QTest::addColumn<long>("seconds");
        QTest::newRow("1.5 hrs") << "Wait: 1.5 hrs" << 5400L;
        QTest::newRow("1 hour") << "Wait: 1 hour" << 3600L;
        QTest::newRow("no unit") << "Wait: 42" << 42L;
        QTest::newRow("sec") << "Wait: 7 sec" << 7L;
        QTest::newRow("minutes") << "Wait: 2 minutes" << 120L;
        QTest::newRow("min") << "Wait: 10 min" << 600L;
        QTest::newRow("no colon") << "Wait 10 sec" << 0L;
        QTest::newRow("half to even") << "Wait: 2.5" << 2L;
        QTest::newRow("Log A") << "Log Olvan Routine A" << 10L;
        QTest::newRow("Log B") << "Log Olvan Routine B" << 0L;
        QTest::newRow("other") << "OL462 Status?" << 0L;
        QTest::newRow("not a number") << "Wait: x sec" << 0L;
        QTest::newRow("beyond any clock") << "Wait: 9e99 hrs" << 0L;
    }
    void seconds()
    {
        QFETCH(QString, line);
        QFETCH(long, seconds);
        // Static, so it is called on the class with no window involved.
        QCOMPARE(FormCalHeaterControl::TellMeSecondsInThisWaitString(line), seconds);
        // Only the overflow row, picked by its data tag, expects a message; every other row
        // expects none.
        QCOMPARE(sink->texts(), QByteArray(QTest::currentDataTag()) == "beyond any clock"
                                    ? QStringList{"error in TellMeSecondsInThisWaitString\roverflow"}
                                    : QStringList{});
    }

    // The editor frame is hidden until its button is pressed; once shown it is centred over the
    // sinusoidal panel within one pixel and leaves the running cycle's controls uncovered.
    void editorOverTheSinusoidalPanel()
    {
        w->show();
        // Gives the event loop time to handle the show before visibility and geometry are read.
        QTest::qWait(50);
        QVERIFY(!w->FrameThermalTestCommandCreate->isVisible());
        w->btnShowSteppedThermalTestCreateEditor->click();
        QVERIFY(w->FrameThermalTestCommandCreate->isVisible());
        const QRect panel = w->FrameSinusoidalTest->geometry();
        const QRect editor = w->FrameThermalTestCommandCreate->geometry();
        QVERIFY(qAbs(editor.center().x() - panel.center().x()) <= 1);
        // A running cycle stays in sight and can be stopped.
        for (QWidget* kept : {static_cast<QWidget*>(w->btnStopSinusoidalThermalTest),
                              static_cast<QWidget*>(w->TextCoolHeatIndicator),
                              static_cast<QWidget*>(w->TextCurrentTarget_th2), static_cast<QWidget*>(w->btnEndSteppedThermalTest)}) {
            // The kept widget's rectangle is mapped to window coordinates before it is tested
            // against the editor's geometry.
            const QRect r(kept->mapTo(w.get(), QPoint(0, 0)), kept->size());
            QVERIFY2(!editor.intersects(r), qPrintable(kept->objectName()));
        }
        QVERIFY(w->ListThermalTestControl->isVisible());
        // When HEATER_EDITOR_PNG is set, a picture of the window is saved to that path; the checks
        // do not depend on it.
        if (!qEnvironmentVariableIsEmpty("HEATER_EDITOR_PNG"))
            w->grab().save(qEnvironmentVariable("HEATER_EDITOR_PNG"));
        // It covers the cycle's graph by design; its own controls neither overlap nor are cut.
        QVERIFY(w->rect().contains(editor));
        // Lists overlapping controls and cut captions inside the editor frame, with nothing
        // exempted; an empty list passes.
        const QStringList problems = OverlapsAndCutCaptions(w->FrameThermalTestCommandCreate, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        w->btnCloseThermalTestEditor->click();
        QVERIFY(!w->FrameThermalTestCommandCreate->isVisible());
    }

    // An empty program is refused before any dialog opens.
    void saveRefusesAnEmptyList()
    {
        w->btnSaveThermalTestToFile->click();
        QCOMPARE(sink->texts(), QStringList{"The list is empty, will not save to file."});
        QVERIFY(dialogs->asked().isEmpty());
    }

    // A save proposes BlankFile in the program folder and adds .txt to a name without one. Each
    // line ends in CRLF and one more CRLF follows the last line, an empty line that ends the
    // reading on load.
    void saveAndLoadBack()
    {
        const QStringList program{"OL462 Set fL:  10", "Wait: 1 hour", "   --------------", "_**_ one, two",
                                  "Set deg F: 70    (th2 = 135.3)", "Log Olvan Routine A"};
        for (const QString& l : program)
            w->AddItemToListThermalTestControl(l);
        dialogs->queuePath(Folder() + "/prog");
        w->btnSaveThermalTestToFile->click();
        QCOMPARE(dialogs->asked().size(), 1);
        QCOMPARE(dialogs->asked().first().proposedPath, QDir(Folder()).filePath("BlankFile"));
        QCOMPARE(dialogs->asked().first().filter, QString("Olvan Thermal Test Files (*.txt*)"));
        // Lines are compared as Latin-1 bytes.
        QCOMPARE(ReadAll(Folder() + "/prog.txt"), program.join("\r\n").toLatin1() + "\r\n\r\n");
        // Loaded again: the comma splits its line and the leading blanks drop.
        w->btnEraseAll->click();
        // Insert mode is turned on before loading so the test can show that loading ends it.
        w->btnInsertMode->click();
        dialogs->queuePath(Folder() + "/prog.txt");
        w->btnGetTermalTestFile->click();
        QVERIFY(!w->booInsertNextCmd);
        QCOMPARE(dialogs->asked().last().proposedPath, QDir(Folder()).filePath("New.txt"));
        QVERIFY(dialogs->asked().last().open);
        // Loading leaves a BlankFile.txt holding "x" and CRLF in the program folder.
        QCOMPARE(ReadAll(Folder() + "/BlankFile.txt"), QByteArray("x\r\n"));
        QCOMPARE(Lines(List()), (QStringList{"OL462 Set fL:  10", "Wait: 1 hour", "--------------", "_**_ one", "two",
                                             "Set deg F: 70    (th2 = 135.3)", "Log Olvan Routine A"}));
        // Seven lines are loaded, the comment split in two, and the last, row 6, is selected.
        QCOMPARE(List()->currentRow(), 6);
        QCOMPARE(sink->count(), 0);
    }

    // A program made on one desktop runs the same on another: its temperatures and waits are
    // typed in the writer's way, saved, loaded under the reader's desktop and summed there.
    void programReadsBackAcrossDesktops_data()
    {
        // Each row gives a writer locale name and a reader locale name.
        AddWriterReaderRows();
    }
    void programReadsBackAcrossDesktops()
    {
        QFETCH(QString, writer);
        QFETCH(QString, reader);
        QLocale::setDefault(QLocale(writer));
        // Numbers are typed with the writer's own decimal mark, as a user of that desktop would.
        const QString mark = QLocale().decimalPoint();
        w->TextDegF_toSet->setText("95" + mark + "5");
        w->btnSetDegF->click();
        w->TextDegF_toSet->setText("70" + mark + "25");
        w->btnSetDegF->click();
        w->TextHoursToWait->setText("1" + mark + "25");
        w->btnWaitHours->click();
        dialogs->queuePath(Folder() + "/across");
        w->btnSaveThermalTestToFile->click();
        QCOMPARE(sink->count(), 0);

        QLocale::setDefault(QLocale(reader));
        // A new window under the reader's locale replaces the one that saved; the old one is
        // destroyed here.
        w = std::make_unique<FormCalHeaterControl>();
        w->Form_Load();
        dialogs->queuePath(Folder() + "/across.txt");
        w->btnGetTermalTestFile->click();
        QCOMPARE(List()->count(), 3);
        w->btnRunSteppedThermalTest_Click();
        // th2 = (degF - 77) / -0.62 + 124: 94.16... for 95.5, 134.89... for 70.25; 1.25 h is 4500 s.
        const QLocale shown = QLocale();
        // The maximum th2 comes from the lower temperature, since the divisor -0.62 is negative:
        // 70.25 gives 134.89 and 95.5 gives 94.16.
        QCOMPARE(w->Text_th2_max->text(), shown.toString(134.9, 'f', 1));
        QCOMPARE(w->Text_th2_min->text(), shown.toString(94.2, 'f', 1));
        QCOMPARE(w->TextThermalTestHours->text(), shown.toString(1.25, 'f', 4) + " hrs");
        // Total seconds, 1.25 * 3600 = 4500, then the hours to two decimals in the reader's
        // format.
        QCOMPARE(w->TextTotalTestSec->text(), "4500   (" + shown.toString(1.25, 'f', 2) + " hrs)");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // .txt is added only when the file name has no dot: a dot in a folder name does not count, and
    // named.dat is saved as typed.
    void txtRuleOverwriteAndCancel()
    {
        Fill(2);
        QDir().mkpath(Folder() + "/a.b");
        dialogs->queuePath(Folder() + "/a.b/plain");
        w->btnSaveThermalTestToFile->click();
        QVERIFY(QFile::exists(Folder() + "/a.b/plain.txt"));  // the folder's dot does not count
        dialogs->queuePath(Folder() + "/named.dat");
        w->btnSaveThermalTestToFile->click();
        QVERIFY(QFile::exists(Folder() + "/named.dat"));
        QCOMPARE(sink->count(), 0);
        // Overwrite: No and Cancel write nothing, Yes does.
        w->AddItemToListThermalTestControl("line 3");
        for (int answer : {int(vbNo), int(vbCancel), int(vbYes)}) {
            // Cleared so shown() holds only this round's question.
            sink->clear();
            sink->queue(answer);
            dialogs->queuePath(Folder() + "/named.dat");
            w->btnSaveThermalTestToFile->click();
            QCOMPARE(sink->shown().size(), 1);
            QCOMPARE(sink->shown().first().text, QString("That file already exists. Overwrite it?"));
            QCOMPARE(sink->shown().first().buttons, int(vbYesNoCancel));
            QCOMPARE(ReadAll(Folder() + "/named.dat").contains("line 3"), answer == vbYes);
        }
        // Cancel in either dialog: silent, the list kept.
        sink->clear();
        // A cancelled save dialog and a cancelled open dialog both return with no message and
        // leave the three lines as they were.
        dialogs->queueCancel();
        w->btnSaveThermalTestToFile->click();
        dialogs->queueCancel();
        w->btnGetTermalTestFile->click();
        QCOMPARE(List()->count(), 3);
        QCOMPARE(sink->count(), 0);
    }

    // A path in a folder that does not exist is reported in one message: the routine name, a
    // carriage return, then the path followed by ": " and a non-empty reason.
    void unwritableFileIsReported()
    {
        Fill(1);
        dialogs->queuePath("/nonexistent-folder/x.txt");
        w->btnSaveThermalTestToFile->click();
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts()[0];
        QVERIFY2(text.startsWith("error in sub btnSaveTestToFile\r"), qPrintable(text));
        QVERIFY2(text.contains("/nonexistent-folder/x.txt: ") && !text.endsWith(": "), qPrintable(text));
    }

    // An empty line ends the reading, and so does a line of blanks only; LF alone also ends a
    // line. A quoted field keeps its comma and drops the text after the closing quote, so "x, y"z
    // gives "x, y". An unclosed quote reads to the end, bytes such as NUL and 0xFF come back as
    // Latin-1 characters, and no bytes give no fields.
    void fieldReading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty line ends it") << QByteArray("a\r\nb\r\n\r\nc\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("quoted") << QByteArray("  \"x, y\"z,w\r\n") << QStringList{"x, y", "w"};
        QTest::newRow("unclosed quote") << QByteArray("\"abc") << QStringList{"abc"};
        QTest::newRow("blank line") << QByteArray("a\r\n   \r\nb") << QStringList{"a"};
        // Sizes are given so the NUL byte is kept: 8 bytes of input, 5 characters in the first
        // field.
        QTest::newRow("binary") << QByteArray("a\x01\xff\x00q\r\nb", 8) << QStringList{QString::fromLatin1("a\x01\xff\0q", 5), "b"};
        QTest::newRow("nothing") << QByteArray() << QStringList{};
    }
    // Static, so the field reader is checked with no file and no dialog.
    void fieldReading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lines);
        QCOMPARE(FormCalHeaterControl::ReadThermalTestProgramFields(file), lines);
    }

    // 10050 lines give only 10001 fields; a single 100000-byte line is cut to 4096 characters and
    // the next line is still read. Loaded through the dialog, the list gets the same 10001 lines
    // with the last selected.
    void largeFilesLoadWhatTheyCan()
    {
        QByteArray many;
        // Each line is 13 bytes with its CRLF.
        for (int i = 0; i < 10050; ++i)
            many += "Wait: 1 sec\r\n";
        QCOMPARE(FormCalHeaterControl::ReadThermalTestProgramFields(many).size(), 10001);
        const QByteArray huge = QByteArray(100000, 'x') + "\r\nnext\r\n";
        const QStringList fields = FormCalHeaterControl::ReadThermalTestProgramFields(huge);
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.first(), QString(4096, 'x'));
        QCOMPARE(fields.last(), QString("next"));
        QDir().mkpath(Folder());
        Write(Folder() + "/many.txt", many);
        dialogs->queuePath(Folder() + "/many.txt");
        w->btnGetTermalTestFile->click();
        QCOMPARE(List()->count(), 10001);
        QCOMPARE(List()->currentRow(), 10000);
    }
};

// Makes the application's main, which runs every private slot in order, each data row once, with
// init and cleanup around each.
QTEST_MAIN(TestThermalProgram)
#include "tst_thermalprogram.moc"
