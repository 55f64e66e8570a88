// The L*a*b* gamut window, headless: its controls, the measure rows, the area text and its
// degenerate cases, Clear and Hold, and the triangle on a stand-in chart picture.
#include "colour/FormLabGamut.h"
#include "colour/modKelvin_calcs.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtTest>

// Each test builds its own window, while one simulated head on port 1 serves the whole run; init()
// resets that head and the globals the window reads before every test.
class TstLabGamut : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;

    // Fills the six a*, b* boxes (the L* boxes hold text the calculation ignores).
    static void Type(FormLabGamut& w, const QStringList& ab)
    {
        // The order here matches the ab column of areaText_data: cyan a*, cyan b*, magenta a*,
        // magenta b*, yellow a*, yellow b*. ab must hold at least six entries.
        QLineEdit* boxes[6] = {w.TextCyan_a, w.TextCyan_b, w.TextMagenta_a, w.TextMagenta_b, w.TextYellow_a, w.TextYellow_b};
        for (int i = 0; i < 6; ++i)
            boxes[i]->setText(ab[i]);
        // Non-numeric L* text checks that the calculation ignores L*: a box it parsed would raise
        // the "is not a number" message that the rows below do not expect.
        for (QLineEdit* L : {w.TextCyan_L, w.TextMagenta_L, w.TextYellow_L})
            L->setText("not used");
    }

private slots:
    // The head outlives every test function; only cleanupTestCase deletes it.
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        // Each test starts with the head hooked up (startup string seen, matrix loaded) and not
        // measuring, whatever the previous test left behind.
        head->reset();
        gbooStartupStringReceived = true;
        gbooMatrixLoaded = true;
        gbooContinuousMeasure = false;
        // The window draws on the a*, b* chart, which the L*a*b* view maps.
        geViewMode = 5;
        geCurrentCIExy_uv_ab_graph_mode = 2;
    }

    // Controls are found by object name, so renaming one in the form breaks these lookups;
    // QVERIFY2 prints the name that was not found.
    void controlsAndCaptions()
    {
        FormLabGamut w;
        w.Form_Load();
        QCOMPARE(w.windowTitle(), QString("L*a*b* Color Space"));
        QCOMPARE(w.font().family(), QString("Arial"));
        const QList<QPair<QString, QString>> buttons = {
            {"btnMeasCyan", "Measure Cyan"}, {"btnMeasureMagenta", "Measure Magenta"},
            {"btnMeasureYellow", "Measure Yellow"}, {"btnCalculateAndDrawLabArea", "Calculate Area  a*b*"},
            {"btnClear", "Clear"}, {"btnHold", "Hold"}};
        for (const auto& [name, caption] : buttons) {
            auto* b = w.findChild<QPushButton*>(name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
        }
        for (const auto& [name, caption] : QList<QPair<QString, QString>>{{"Label1", "L*"}, {"Label2", "a*"}, {"Label3", "b*"}})
            QCOMPARE(w.findChild<QLabel*>(name)->text(), caption);
        // Nine boxes named Text<colour>_<L|a|b>, plus the area box below: the ten line edits that
        // clearEmptiesTheTenBoxes counts.
        for (QString colour : {"Cyan", "Magenta", "Yellow"})
            for (QString c : {"L", "a", "b"})
                QVERIFY(w.findChild<QLineEdit*>("Text" + colour + "_" + c));
        QVERIFY(w.findChild<QLineEdit*>("Text_ab_Area"));
    }

    // text is what the area box must show afterwards, drawn is the return of
    // CalculateAndDrawLabGamutArea, and message is the single message box text expected, or empty
    // for none.
    void areaText_data()
    {
        QTest::addColumn<QStringList>("ab");  // cyan a, b, magenta a, b, yellow a, b
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QString>("message");
        // The area box is seeded with this text, so rows that expect it show that the box was left
        // untouched.
        const QString before = "before";
        // Area = |(xM - xC)(yY - yC) - (xY - xC)(yM - yC)| / 2: here |10 * 10 - 0 * 0| / 2 = 50.
        QTest::newRow("right triangle") << QStringList{"0", "0", "10", "0", "0", "10"} << "a*b* GamutArea = 50" << true << "";
        // (30 + 20)(40 + 10) - (5 + 20)(-10 + 10) = 2500, halved to 1250.
        QTest::newRow("negative a*, b*") << QStringList{"-20", "-10", "30", "-10", "5", "40"} << "a*b* GamutArea = 1250" << true << "";
        // 100 * 24.698 / 2 = 1234.9, shown as 1234.
        QTest::newRow("fraction cut, not rounded") << QStringList{"0", "0", "100", "0", "0", "24.698"} << "a*b* GamutArea = 1234" << true << "";
        // Collinear corners show an area of 0, yet nothing is drawn and no message appears.
        QTest::newRow("collinear") << QStringList{"0", "0", "10", "10", "20", "20"} << "a*b* GamutArea = 0" << false << "";
        QTest::newRow("yellow on cyan") << QStringList{"5", "5", "10", "7", "5", "5"} << "a*b* GamutArea = 0" << false << "";
        // When cyan equals magenta there is a message and the box keeps its text, whereas yellow
        // equal to cyan (row above) shows 0 silently.
        QTest::newRow("cyan = magenta") << QStringList{"3", "4", "3", "4", "50", "60"} << before << false << "Cannot Calculate this area.";
        // An empty box reads as 0, which gives the same 50 as the right triangle.
        QTest::newRow("empty boxes count 0") << QStringList{"", "", "10", "0", "0", "10"} << "a*b* GamutArea = 50" << true << "";
        QTest::newRow("non-numeric box said") << QStringList{"", "abc", "10", "0", "0", "10"} << before << false
                                              << "\"abc\" in cyan b* is not a number (type it without group separators). "
                                                 "Cyan b* keeps its last value.";
        // A group separator is refused rather than read as 1000, and the message names the box by
        // its colour and axis.
        QTest::newRow("grouped box said") << QStringList{"0", "0", "1,000", "0", "0", "10"} << before << false
                                          << "\"1,000\" in magenta a* is not a number (type it without group separators). "
                                             "Magenta a* keeps its last value.";
        QTest::newRow("overflow") << QStringList{"1e200", "0", "-1e200", "0", "0", "1"} << before << false << "Cannot Calculate this area.";
        // 2e6 * 1e6 / 2 = 1e12, written out in full digits with no exponent.
        QTest::newRow("large area, plain digits") << QStringList{"0", "0", "2e6", "0", "0", "1e6"} << "a*b* GamutArea = 1000000000000" << true << "";
        // Shown, but the corners lie beyond the picture's coordinates.
        QTest::newRow("too large to draw") << QStringList{"0", "0", "2e10", "0", "0", "1e10"} << "a*b* GamutArea = 100000000000000000000" << false << "Cannot Calculate this area.";
    }
    // Each row is checked twice: once with a direct call, then with the button. Only the count of
    // messages is compared the second time.
    void areaText()
    {
        QFETCH(QStringList, ab);
        QFETCH(QString, text);
        QFETCH(bool, drawn);
        QFETCH(QString, message);
        // The sink is created before the window, so every message the window raises is collected
        // instead of shown.
        ScriptedMessageSink sink;
        FormLabGamut w;
        Type(w, ab);
        w.Text_ab_Area->setText("before");
        QCOMPARE(w.CalculateAndDrawLabGamutArea(), drawn);
        QCOMPARE(w.Text_ab_Area->text(), text);
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The button runs the same calculation.
        sink.clear();
        w.Text_ab_Area->setText("before");
        w.btnCalculateAndDrawLabArea->click();
        QCOMPARE(w.Text_ab_Area->text(), text);
        QCOMPARE(sink.count(), message.isEmpty() ? 0 : 1);
    }

    void measureRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("cyan") << 0;
        QTest::newRow("magenta") << 1;
        QTest::newRow("yellow") << 2;
    }
    void measureRows()
    {
        QFETCH(int, row);
        FormLabGamut w;
        QPushButton* buttons[3] = {w.btnMeasCyan, w.btnMeasureMagenta, w.btnMeasureYellow};
        QLineEdit* boxes[3][3] = {{w.TextCyan_L, w.TextCyan_a, w.TextCyan_b},
                                  {w.TextMagenta_L, w.TextMagenta_a, w.TextMagenta_b},
                                  {w.TextYellow_L, w.TextYellow_a, w.TextYellow_b}};
        gbooContinuousMeasure = true;  // readings already flow: no request of its own
        // The values exercise the two-decimal formatting: 52.346 becomes "52.35", -0.5 becomes
        // "-0.50" and 7 becomes "7.00".
        gdouL_star = 52.346;
        gdou_a_star = -0.5;
        gdou_b_star = 7;
        ScriptedMessageSink sink;
        buttons[row]->click();
        QCOMPARE(boxes[row][0]->text(), QString("52.35"));
        QCOMPARE(boxes[row][1]->text(), QString("-0.50"));
        QCOMPARE(boxes[row][2]->text(), QString("7.00"));
        // Only the clicked row is filled. The other rows' L* boxes stay empty.
        for (int other = 0; other < 3; ++other)
            if (other != row)
                QVERIFY(boxes[other][0]->text().isEmpty());
        // Running the event loop gives any request time to reach the simulator; zero "N5" shows
        // that a click while measuring sends nothing.
        RunFor(100);
        QCOMPARE(CountOf(head->sim().commands(), "N5"), 0);
        QCOMPARE(sink.count(), 0);
    }

    // With measuring off, the click fills the row at once from the current globals (-2.126 becomes
    // "-2.13") and then starts continuous measuring.
    void measureWithMeasuringOffStartsItAndShowsTheLastReading()
    {
        FormLabGamut w;
        gdouL_star = 0.25;
        gdou_a_star = 1.5;
        gdou_b_star = -2.126;
        ScriptedMessageSink sink;
        w.btnMeasCyan->click();
        QCOMPARE(w.TextCyan_L->text(), QString("0.25"));
        QCOMPARE(w.TextCyan_a->text(), QString("1.50"));
        QCOMPARE(w.TextCyan_b->text(), QString("-2.13"));
        // The main window measures on; the box keeps the reading from before the click.
        QTRY_VERIFY(CountOf(head->sim().commands(), "N5") >= 2);
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(w.TextCyan_a->text(), QString("1.50"));
        // Stops the measuring this test started, so that the head is not still being polled when
        // the next test begins.
        MainForm().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
    }

    void holdStopsMeasuring()
    {
        FormLabGamut w;
        ScriptedMessageSink sink;
        // Measuring is started from the main window here, not from this window, so that Hold is
        // seen stopping measuring it did not start.
        MainForm().btnMeasure->click();
        QTRY_VERIFY(CountOf(head->sim().commands(), "N5") >= 2);
        QVERIFY(gbooContinuousMeasure);
        w.btnHold->click();
        // Hold clears the flag at once. The final command to the head only goes out through the
        // event loop, hence the QTRY wait below.
        QVERIFY(!gbooContinuousMeasure);
        QTRY_COMPARE(head->sim().commands().last(), QByteArray("X"));
        QCOMPARE(sink.count(), 0);
    }

    void clearEmptiesTheTenBoxes()
    {
        FormLabGamut w;
        Type(w, {"1", "2", "3", "4", "5", "6"});
        w.Text_ab_Area->setText("a*b* GamutArea = 7");
        w.btnClear->click();
        for (QLineEdit* t : w.findChildren<QLineEdit*>())
            QVERIFY2(t->text().isEmpty(), qPrintable(t->objectName()));
        // The count keeps the loop above honest: a box added to or removed from the form changes
        // it.
        QCOMPARE(w.findChildren<QLineEdit*>().size(), 10);
    }

    void opensModallyWithTheMainWindowsIcon()
    {
        QPixmap icon(16, 16);
        icon.fill(Qt::green);
        MainForm().setWindowIcon(QIcon(icon));
        bool seen = false;
        // The callback runs once the modal window is up. Closing it there lets ShowModal return.
        OnNextModal([&](QWidget* w) {
            auto* x = qobject_cast<FormLabGamut*>(w);
            QVERIFY(x);
            QCOMPARE(FormLabGamut::Instance(), x);
            QVERIFY(x->isModal());
            QVERIFY(!x->windowIcon().isNull());
            seen = true;
            x->close();
        });
        FormLabGamut::ShowModal();
        QVERIFY(seen);
        // Instance() is only set while the window is open. After close it is null again.
        QCOMPARE(FormLabGamut::Instance(), nullptr);
    }

    void triangleAtTwiceThePensWidth()
    {
        QImage chart(100, 100, QImage::Format_RGB32);
        chart.fill(Qt::white);
        QPainter p(&chart);
        p.setPen(QPen(Qt::blue, 1));
        // The corners are cyan (10, 20), magenta (80, 20) and yellow (10, 90), in picture
        // coordinates.
        DrawLabGamutTriangle(p, {10, 20}, {80, 20}, {10, 90});
        // The drawing call must leave the caller's pen as it was (blue, width 1), even though it
        // draws the edges twice as thick.
        QCOMPARE(p.pen().width(), 1);
        QCOMPARE(p.pen().color(), QColor(Qt::blue));
        p.end();
        auto blue = [&](int x, int y) { return chart.pixelColor(x, y) == QColor(Qt::blue); };
        // Cyan to magenta along b* = 20: two pixels thick.
        int thick = 0;
        // Column x = 45 crosses only the horizontal edge at y = 20 within y 15..25, so every blue
        // pixel counted belongs to that edge.
        for (int y = 15; y <= 25; ++y)
            thick += blue(45, y);
        QCOMPARE(thick, 2);
        QVERIFY(blue(10, 55));       // yellow to cyan
        // (45, 55) lies on x + y = 100, the line from (80, 20) to (10, 90).
        QVERIFY(blue(45, 55));       // magenta to yellow, across the middle
        // (30, 40) has x > 10, y > 20 and x + y = 70 < 100, so it lies strictly inside the
        // triangle.
        QVERIFY(!blue(30, 40));      // inside: lines only
    }
};

QTEST_MAIN(TstLabGamut)
#include "tst_labgamut.moc"
