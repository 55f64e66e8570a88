// The statistics window: its seven filter lists, the filtered counts, the stored and
// picked databases, opening and closing from the test window, printing and the layout.
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/Printer.h"
#include "qc/QcDataBase.h"
#include "qc/QcGridModel.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// One stored measurement as the fixture varies it: the seven fields that the window's lists,
// filters and counts read. Write fills every other column with a fixed value.
struct Row {
    QString date, model, opr, shift, serial, note, workOrder;
};

// Rows written as the test window writes them, other columns plain.
void Write(const QString& path, const QList<Row>& rows)
{
    // The table is ensured before the attach, so a fresh path gets its table. A failing QVERIFY
    // returns from Write only, and the caller goes on to fail its own checks.
    QVERIFY(QcDataBase::EnsureTable(path));
    QcDataBase db("test-writer");
    QVERIFY(db.Attach(path));
    for (const Row& r : rows) {
        QVariantList v;
        // The values follow the table's column order. Date and model come first, then fixed
        // fields, then operator, shift, serial, note and a 5. After 27 ones, two more numbers and
        // the work order close the row, making 46 values in each row.
        v << r.date << r.model << "SN" << "A1" << "+" << "x" << 0.3127 << 0.329 << 0.01 << 100 << 10 << r.opr
          << r.shift << r.serial << r.note << 5;
        for (int i = 0; i < 27; ++i)
            v << 1.0;
        v << 200 << 125 << r.workOrder;
        QVERIFY(db.InsertRow(v));
    }
}

// A row not "ok", two models differing only in case, a quote in a work order, three dates.
const QList<Row> kFixture{{"2017-03-01", "ABC", "Op1", "Sh1", "00012", "ok", "W1"},
                          {"2017-03-02", "abc", "Op2", "Sh1", "00012", "ok", "O'Brien"},
                          {"2017-03-02", "ABC", "Op1", "Sh2", "00034", "deleted", "W1"},
                          {"2017-03-05", "XY", "Op1", "Sh1", "00012", "ok", "W2"},
                          {"2017-03-05", " ", "Op2", "Sh2", "00034", "", "W2"}};

// Every entry of a combo box in index order, including a leading All entry where the list has one.
// Tests compare a list's whole content and order this way.
QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

// Each test writes the live database afresh, opens a new window and checks it. A
// ScriptedMessageSink made before Open collects the window's messages, so they are compared as
// texts.
class TestStatistics : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The run's base folder: init points gstrBaseFilePath at it and creates DataBase/Template
    // under it before each test.
    QTemporaryDir root;
    // Held so cleanup can close the window before destroying it. w() dereferences it and is valid
    // only after Open.
    std::unique_ptr<frmStatisticalControl> win;
    frmStatisticalControl& w() { return *win; }
    QString Live() { return QcLiveDataBasePath(); }
    // A file directly in the base folder, beside the DataBase folder rather than in it.
    QString Other(const QString& name) { return root.path() + "/" + name; }

    void Open()
    {
        // A new window each time, so no list or filter state carries over from an earlier Open.
        win = std::make_unique<frmStatisticalControl>();
        // Form_Load runs before show, so whatever loading reports reaches a sink made before Open.
        w().Form_Load();
        w().show();
    }
    void Pick(QComboBox* c, const QString& text)
    {
        // Case-sensitive so that "abc" finds its own entry and not "ABC".
        const int i = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice.
        // Emitting it here stands in for a pick by the user.
        emit c->activated(i);
    }

private slots:
    void initTestCase()
    {
        // A fixed locale makes the lists show short US dates: 2017-03-01 becomes 3/1/17 on any
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // One simulated head for the whole run; init resets it before each test.
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        // The window is destroyed before the head is deleted.
        win.reset();
        delete head;
    }
    void init()
    {
        head->reset();
        gstrBaseFilePath = root.path();
        QDir().mkpath(root.path() + "/DataBase/Template");
        // Write only appends to an existing table, so removing the file keeps one test's rows out
        // of the next.
        QFile::remove(Live());
        // No stored connection paths, so each connect button starts with nothing; storedButtons
        // relies on button 1 having none.
        for (QString* g : {&gvarDataBaseSetupPath1, &gvarDataBaseSetupPath2, &gvarDataBaseSetupPath3,
                           &gvarDataBaseSetupPath4, &gvarDataBaseSetupPath5})
            g->clear();
        gbooPrintOneReportFromMeasureWindow = false;
    }
    void cleanup()
    {
        // Closed first, as the program closes it, then destroyed.
        if (win)
            win->close();
        win.reset();
    }

    // Each list holds the distinct values in order of first appearance after its All entry. Only
    // exact duplicates merge: ABC and abc both stay, and so does a blank model.
    void theListsInOrderOfFirstAppearance()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(w().windowTitle(), "QA - Statistical Control  v " + AppVersionText());
        QCOMPARE(Items(w().lstMatrixCal), QStringList({"All Models", "ABC", "abc", "XY", " "}));
        QCOMPARE(Items(w().ComboOprName), QStringList({"All Oprs", "Op1", "Op2"}));
        QCOMPARE(Items(w().comboShiftName), QStringList({"All Shifts", "Sh1", "Sh2"}));
        QCOMPARE(Items(w().comboQ_SN), QStringList({"All Q_SNs", "00012", "00034"}));
        QCOMPARE(Items(w().cmbDayBegin), QStringList({"All Days", "3/1/17", "3/2/17", "3/5/17"}));
        // The end-day list has no All entry.
        QCOMPARE(Items(w().cmbDayEnd), QStringList({"3/1/17", "3/2/17", "3/5/17"}));
        QCOMPARE(Items(w().cmbWorkOrderNo), QStringList({"All Work Orders", "W1", "O'Brien", "W2"}));
        // On load every row counts, the deleted one and the one with an empty note included, so 5.
        QCOMPARE(w().Text2->text(), QString("5"));
        QCOMPARE(w().Text1->text(), Live());
        // 47 columns, one more than the 46 values Write inserts per row.
        QCOMPARE(w().GridModel()->columnCount(), 47);
        // Column 1 shows the stored date in the locale's short form.
        QCOMPARE(w().GridModel()->data(w().GridModel()->index(0, 1), Qt::DisplayRole).toString(), QString("3/1/17"));
    }

    // With no rows, loading says Empty DataBase once. Every list stays empty, the All entries
    // included, and the count reads 0.
    void anEmptyTable()
    {
        Write(Live(), {});
        ScriptedMessageSink sink;
        Open();
        QCOMPARE(sink.texts(), QStringList{"Empty DataBase"});
        for (QComboBox* c : {w().lstMatrixCal, w().ComboOprName, w().comboShiftName, w().comboQ_SN, w().cmbDayBegin,
                             w().cmbDayEnd, w().cmbWorkOrderNo})
            QCOMPARE(c->count(), 0);
        QCOMPARE(w().Text2->text(), QString("0"));
    }

    // Each row picks a value on a freshly loaded window, or types it when the list name ends in @,
    // and expects the filtered count. Only rows noted ok count, so the five rows give at most
    // three.
    void filters_data()
    {
        QTest::addColumn<QString>("list");   // objectName of the list picked from, or typed into
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("endDay");
        QTest::addColumn<int>("count");
        // The first, second and fourth rows carry ok, so 3.
        QTest::newRow("Sort with nothing chosen") << "" << "" << "" << 3;
        QTest::newRow("All Models") << "lstMatrixCal" << "All Models" << "" << 3;
        // An entry selects its own rows, case and all, as the lists tell the two apart.
        QTest::newRow("model, case and all") << "lstMatrixCal" << "ABC" << "" << 1;
        // Only the second row has the lower-case model.
        QTest::newRow("model in lower case") << "lstMatrixCal" << "abc" << "" << 1;
        QTest::newRow("model typed in lower case") << "lstMatrixCal@" << "abc" << "" << 1;
        // A blank model selects like no choice at all: the same 3.
        QTest::newRow("model of one blank") << "lstMatrixCal" << " " << "" << 3;
        QTest::newRow("All Oprs") << "ComboOprName" << "All Oprs" << "" << 3;
        QTest::newRow("operator") << "ComboOprName" << "Op2" << "" << 1;
        // Both Sh2 rows are not ok (deleted and an empty note), so none.
        QTest::newRow("shift of rows not ok") << "comboShiftName" << "Sh2" << "" << 0;
        QTest::newRow("All Shifts") << "comboShiftName" << "All Shifts" << "" << 3;
        // All three ok rows carry 00012.
        QTest::newRow("head serial") << "comboQ_SN" << "00012" << "" << 3;
        QTest::newRow("All Q_SNs") << "comboQ_SN" << "All Q_SNs" << "" << 3;
        // The quote is matched as part of the text: only the second row.
        QTest::newRow("work order with a quote") << "cmbWorkOrderNo" << "O'Brien" << "" << 1;
        QTest::newRow("All Work Orders") << "cmbWorkOrderNo" << "All Work Orders" << "" << 3;
        // From 3/2/17 on: the ok rows of 3/2/17 and 3/5/17.
        QTest::newRow("from a day") << "cmbDayBegin" << "3/2/17" << "" << 2;
        QTest::newRow("one day, both ends included") << "cmbDayBegin" << "3/2/17" << "3/2/17" << 1;
        QTest::newRow("a range") << "cmbDayBegin" << "3/1/17" << "3/2/17" << 2;
        // All Days also empties the end day, which filters checks at its end.
        QTest::newRow("All Days empties the end day") << "cmbDayBegin" << "All Days" << "3/1/17" << 3;
        // A day typed in another form, 03/05/2017, still selects the one ok row of that day.
        QTest::newRow("a typed day") << "cmbDayBegin@" << "03/05/2017" << "" << 1;
        // The typed text is compared as a whole work order, which no row has, so no rows.
        QTest::newRow("a crafted value") << "cmbWorkOrderNo@" << "W1' OR '1'='1" << "" << 0;
    }
    void filters()
    {
        QFETCH(QString, list);
        QFETCH(QString, value);
        QFETCH(QString, endDay);
        QFETCH(int, count);
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        // The end day is picked first, so the later pick or sort runs with it in force.
        if (!endDay.isEmpty())
            Pick(w().cmbDayEnd, endDay);
        // Typed text brings no activated signal, so it is set as edit text and applied by Sort
        // Now.
        const bool typed = list.endsWith('@');
        list.remove('@');
        if (!list.isEmpty()) {
            auto* c = w().findChild<QComboBox*>(list);
            QVERIFY(c);
            if (typed) {
                c->setEditText(value);
                w().btnSortNow->click();
            } else {
                Pick(c, value);
            }
        } else {
            w().btnSortNow->click();
        }
        // No case may raise a message.
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(w().Text2->text(), QString::number(count));
        QCOMPARE(w().GridModel()->rowCount(), count);
        if (value == "All Days")
            QCOMPARE(w().cmbDayEnd->currentText(), QString());
    }

    // A typed day that is no date is said, naming the box; the box shows its last good day
    // again and the rows stay as that day chose them, never all rows without a word.
    void typedTextThatIsNoDate_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        // Words, a day 32, a month 13 and a 30 February, each typed into both day boxes. name is
        // the caption the message uses for the box.
        for (const char* typed : {"soon", "garbage", "3/32/24", "13/1/24", "2/30/2024"}) {
            QTest::addRow("Day %s", typed) << "cmbDayBegin" << "Day" << typed;
            QTest::addRow("To Date %s", typed) << "cmbDayEnd" << "To Date" << typed;
        }
    }
    void typedTextThatIsNoDate()
    {
        QFETCH(QString, list);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        auto* box = w().findChild<QComboBox*>(list);
        QVERIFY(box);
        // The last good day: from 3/2/17 on (two rows), or up to 3/1/17 (one row).
        const QString good = list == "cmbDayBegin" ? "3/2/17" : "3/1/17";
        const int goodRows = list == "cmbDayBegin" ? 2 : 1;
        // Picked first so the box has a good day to return to.
        Pick(box, good);
        QCOMPARE(w().Text2->text(), QString::number(goodRows));
        box->setEditText(typed);
        w().btnSortNow->click();
        // One message quoting the typed text and the box's caption twice; nothing else is said.
        QCOMPARE(sink.texts(), QStringList{"\"" + typed + "\" in " + name + " is not a date (type it as M/d/yy). " + name
                                           + " keeps its last value."});
        QCOMPARE(box->currentText(), good);
        QCOMPARE(w().Text2->text(), QString::number(goodRows));
        QCOMPARE(w().GridModel()->rowCount(), goodRows);
    }

    void showAllAndDeletions()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        // Op2 has one ok row.
        Pick(w().ComboOprName, "Op2");
        QCOMPARE(w().Text2->text(), QString("1"));
        // Show Deletions keeps the count at one for Op2.
        w().btnShowDeletions->click();
        QCOMPARE(w().Text2->text(), QString("1"));
        QCOMPARE(w().GridModel()->data(w().GridModel()->index(0, 15), Qt::DisplayRole).toString(), QString());
        // Show All drops the operator and the ok rule alike: all five rows.
        w().btnShowAll->click();
        QCOMPARE(w().Text2->text(), QString("5"));
        QCOMPARE(sink.count(), 0);
    }

    void storedButtons()
    {
        Write(Live(), kFixture);
        const QString other = Other("two.db");
        Write(other, kFixture.mid(0, 2));
        ScriptedMessageSink sink;
        Open();
        // The \r is the line break inside the message text.
        const QString missing = "That path or database does not exist.\rPlease re-select file in the menu 'Setup DB "
                                "Connect Btns'.";
        // None stored, then one that is gone: the view stays.
        w().btnConnectDB1->click();
        gvarDataBaseSetupPath2 = Other("gone.db");
        w().btnConnectDB2->click();
        QCOMPARE(sink.texts(), QStringList({missing, missing}));
        QCOMPARE(w().Text1->text(), Live());
        QCOMPARE(w().Text2->text(), QString("5"));
        // Trying a missing stored path creates no file.
        QVERIFY(!QFile::exists(Other("gone.db")));

        // A set-up button stores the chosen file in its global and box, and opens it.
        sink.clear();
        // Each queued path answers the next file dialog in turn.
        ScriptedFileDialog dialog;
        dialog.queuePath(other);
        w().mnuConnectDBSetup->trigger();
        QVERIFY(w().frameDB_setup->isVisible());
        w().btnDBsetup3->click();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(dialog.asked().size(), 1);
        QVERIFY(dialog.asked()[0].open);
        // The dialog opens a file and proposes the live path as its start.
        QCOMPARE(dialog.asked()[0].proposedPath, Live());
        // The pick is stored in global 3 and its box and opened at once, so the count and lists
        // come from that two-row file.
        QCOMPARE(gvarDataBaseSetupPath3, other);
        QCOMPARE(w().txtDBConnectStr3->text(), other);
        QCOMPARE(w().Text1->text(), other);
        QCOMPARE(w().Text2->text(), QString("2"));
        QCOMPARE(Items(w().lstMatrixCal), QStringList({"All Models", "ABC", "abc"}));
        // Command1 hides the setup frame again.
        w().Command1->click();
        QVERIFY(!w().frameDB_setup->isVisible());
        // Back to the live database by a stored button.
        gvarDataBaseSetupPath4 = Live();
        w().btnConnectDB4->click();
        QCOMPARE(w().Text2->text(), QString("5"));
    }

    void pickedDatabases()
    {
        // The live table has a spare column: the check would speak, but the live file is
        // attached without it.
        QStringList cols = QcDataBase::Columns();
        {
            // Table1 is made by hand with every column from Columns(), Line_No as the
            // autoincrement key, plus Spare. The table has no rows.
            QcDataBase db("test-spare");
            QVERIFY(db.Attach(Live()));
            QStringList defs;
            for (const QString& c : cols)
                defs << (c == "Line_No" ? "\"Line_No\" INTEGER PRIMARY KEY AUTOINCREMENT" : '"' + c + '"');
            defs << "\"Spare\"";
            QVERIFY(QSqlQuery(db.Db()).exec("CREATE TABLE \"Table1\" (" + defs.join(", ") + ")"));
        }
        // A database whose only table is not the window's.
        const QString wrong = Other("wrong.db");
        {
            QcDataBase db("test-wrong");
            QVERIFY(db.Attach(wrong));
            QVERIFY(QSqlQuery(db.Db()).exec("CREATE TABLE \"Other\" (a)"));
        }
        const QString notDb = Other("notes.db");
        // 4000 bytes of Z: a file that is no database.
        QVERIFY(WriteFileBytes(notDb, QByteArray(4000, 'Z')));
        const QString temp = root.path() + "/DataBase/tempfile.db";
        Write(temp, kFixture);
        const QString good = Other("good.db");
        Write(good, kFixture.mid(0, 1));

        ScriptedMessageSink sink;
        Open();
        sink.clear();
        ScriptedFileDialog dialog;
        // Live: no check; tempfile: nothing; cancel: silent.
        dialog.queuePath(root.path() + "/DataBase/../DataBase/" + QFileInfo(Live()).fileName());
        dialog.queuePath(temp);
        dialog.queueCancel();
        // Three clicks use the three queued answers in turn. The one message comes from the live
        // file, whose hand-made table is empty.
        for (int i = 0; i < 3; ++i)
            w().btnOpenAlternateDataBase->click();
        QCOMPARE(sink.texts(), QStringList{"Empty DataBase"});
        QCOMPARE(w().Text2->text(), QString("0"));
        sink.clear();

        // Another file with a good table, then one whose table is wrong: error 22.
        dialog.queuePath(good);
        w().btnOpenAlternateDataBase->click();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(w().Text2->text(), QString("1"));
        dialog.queuePath(wrong);
        w().btnOpenAlternateDataBase->click();
        QCOMPARE(sink.count(), 1);
        // The wrong table is named in the error 22 message, and the grid stays shown.
        QVERIFY2(sink.texts()[0].contains("report Error# 22VerifyQCFormsDataBase"), qPrintable(sink.texts()[0]));
        QVERIFY(w().MSFlexGrid2->isVisible());

        // Not a database, or a mistyped path: error 14, the view stays, nothing made.
        Write(good, {});
        dialog.queuePath(good);
        w().btnOpenAlternateDataBase->click();
        sink.clear();
        for (const QString& bad : {notDb, Other("typo.db")}) {
            dialog.queuePath(bad);
            w().btnOpenAlternateDataBase->click();
        }
        QCOMPARE(sink.count(), 2);
        for (const QString& t : sink.texts())
            QVERIFY2(t.endsWith("There was an error in SetNewDatabase module. Error#14"), qPrintable(t));
        // The mistyped path is not created by trying it.
        QVERIFY(!QFile::exists(Other("typo.db")));
        // The path, count and grid still show the good file.
        QCOMPARE(w().Text1->text(), good);
        QCOMPARE(w().Text2->text(), QString("1"));
        QCOMPARE(w().GridModel()->rowCount(), 1);
        QVERIFY(w().MSFlexGrid2->isVisible());
    }

    void openedFromTheTestWindow()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        auto test = std::make_unique<frmMultiPointMeasure>();
        test->Form_Load();
        test->show();
        // The test window attaches the main database: five rows.
        test->btnViewMainDataBase->click();
        QCOMPARE(test->GridModel()->rowCount(), 5);
        // Three ways of closing: the Exit button, close(), and closing by objectName among the
        // top-level widgets.
        const int closings = 3;
        for (int way = 0; way < closings; ++way) {
            head->sim().clearMessages();
            bool seen = false;
            // btnShowQA's click returns only after the statistics window has closed, so the checks
            // and the closing are queued to run while it is open.
            QTimer::singleShot(0, [&] {
                auto* s = frmStatisticalControl::Instance();
                QVERIFY(s);
                QVERIFY(gbooFrmStatisticalControlOpen);
                QCOMPARE(s->objectName(), QString("frmStatisticalControl"));
                QCOMPARE(s->Text2->text(), QString("5"));
                seen = true;
                if (way == 0)
                    s->btnExit->click();
                else if (way == 1)
                    s->close();
                else   // as the main window's exit finds the open windows
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->objectName() == QLatin1String("frmStatisticalControl"))
                            top->close();
            });
            test->btnShowQA->click();
            QVERIFY(seen);
            // After each closing, the open flag and Instance are cleared. The head receives X, and
            // the test window keeps its five rows and its attachment.
            QVERIFY(!gbooFrmStatisticalControlOpen);
            QVERIFY(!frmStatisticalControl::Instance());
            // The X may arrive later, hence the retrying check.
            QTRY_VERIFY(head->sim().commands().contains("X"));
            QCOMPARE(test->GridModel()->rowCount(), 5);
            QVERIFY(test->Data1().IsAttached());
        }
        test->close();
    }

    void printsTheWindow()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        // With no printer, printing writes the page to this PDF and says so. Removing it first
        // makes a size above 0 prove this print wrote it.
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        Open();
        w().mnuPrint->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(sink.texts(), QStringList({"No printer is set up: the page was saved as the file\r" + pdf}));
    }

    void resizeRule()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        const int top = w().menuBar->height();
        w().resize(900, 600);
        QTRY_COMPARE(w().width(), 900);
        // 15 twips to a pixel, rounded: 300 twips is 20 px.
        auto px = [](double twips) { return int(std::lround(twips / 15)); };
        // The content below the menu bar in twips: for 900 by 600 with a menu bar h px high, 13500
        // by (600 - h) * 15.
        const int innerW = 900 * 15, innerH = (600 - top) * 15;
        const QPushButton* close = w().btnCloseGraph;
        // Placed in the content below the menu bar: in the window, that far lower.
        QCOMPARE(w().btnExit->mapTo(&w(), QPoint()),
                 QPoint(px(innerW - close->width() * 15 - 300), top + px(innerH - close->height() * 15 - 800)));
        // Close Graph shares Exit's place. The graph buttons run leftward, each ending 300 twips
        // (20 px) before the next one begins.
        QCOMPARE(w().btnCloseGraph->pos(), w().btnExit->pos());
        QCOMPARE(w().btnNextGraph->x() + w().btnNextGraph->width() + px(300), w().btnCloseGraph->x());
        QCOMPARE(w().btnPrevGraph->x() + w().btnPrevGraph->width() + px(300), w().btnNextGraph->x());
        QCOMPARE(w().btnPrintGraph->x() + w().btnPrintGraph->width() + px(300), w().btnPrevGraph->x());
        // The grid is 400 twips narrower than the content.
        QCOMPARE(w().MSFlexGrid2->width(), px(innerW - 400));
        // The grid's designed top counts from the content's top, below the menu bar.
        QCOMPARE(w().MSFlexGrid2->height(), px(innerH - w().intGridTop * 15 - 1200));
        const QSize kept = w().MSFlexGrid2->size();
        // Shrunk to 60 px below the grid's top, the window leaves the grid at its last size rather
        // than shrinking it further.
        w().resize(20, w().intGridTop + 60);
        QTRY_COMPARE(w().height(), w().intGridTop + 60);
        QCOMPARE(w().MSFlexGrid2->size(), kept);
    }

    void theFormLooksRight()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        // Lets the layout settle before the checks.
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The screenshots go to the temp folder for a person to look at; no check reads them.
        w().grab().save(QDir::tempPath() + "/statistics.png");
        w().mnuConnectDBSetup->trigger();
        found = OverlapsAndCutCaptions(w().frameDB_setup, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The setup frame fits inside the window.
        QVERIFY(w().rect().contains(w().frameDB_setup->geometry()));
        w().grab().save(QDir::tempPath() + "/statistics_setup.png");
        // The frame lies over the grid alone: its caption and buttons clear every other
        // control of the window.
        found = OverlapsAndCutCaptions(&w(), {"MSFlexGrid2"});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // Typed text in a list that keeps the focus: closing runs no filter, however the
    // window is closed.
    void closingRunsNoFilter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "box";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Close") << "button";
    }
    void closingRunsNoFilter()
    {
        QFETCH(QString, how);
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        // The window must be active for the typed keys to reach the focused list.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        w().lstMatrixCal->setFocus();
        // Text typed but never applied: a filter run on closing would select ABC and could speak.
        QTest::keyClicks(w().lstMatrixCal, "ABC");
        QCOMPARE(w().lstMatrixCal->currentText(), QString("ABC"));
        QVERIFY(w().lstMatrixCal->hasFocus());
        // Cleared so that only what closing says is compared.
        sink.clear();
        if (how == "box")
            w().close();
        else if (how == "escape")
            QTest::keyClick(w().lstMatrixCal, Qt::Key_Escape);
        else
            w().btnExit->click();
        RunFor(20);
        QVERIFY(!w().isVisible());
        QCOMPARE(sink.texts(), QStringList{});
    }

    // An entry's count, grid and report pages agree.
    void anEntrysPagesAreItsRows()
    {
        Write(Live(), kFixture);
        ScriptedMessageSink sink;
        Open();
        // abc has one ok row.
        Pick(w().lstMatrixCal, "abc");
        QCOMPARE(w().Text2->text(), QString("1"));
        // Graph groups the chosen rows: one group, abc, with one record, matching the count.
        w().btnGraph->click();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(w().intGroupCount, 1);
        QCOMPARE(w().Groups().value(0).model, QString("abc"));
        QCOMPARE(w().Groups().value(0).records, 1);
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
