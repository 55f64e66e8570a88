// The message window: button sets, answers, placement, stacking and the scripted sink.
#include "link/FormMyMessageBox.h"
#include "platform/MessageSink.h"
#include "platform/ScreenText.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <stdexcept>

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporaryEnvironment(); }

    void buttonLayout_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("visible");   // left to right
        QTest::addColumn<QList<int>>("lefts");      // twips
        QTest::newRow("OK") << 0 << QStringList{"btnOK"} << QList<int>{2280};
        QTest::newRow("OK Cancel") << 1 << QStringList{"btnOK", "btnCancel"} << QList<int>{1680, 3000};
        QTest::newRow("Yes No Cancel") << 3 << QStringList{"btnYes", "btnNo", "btnCancel"} << QList<int>{960, 2280, 3600};
        // No at its own place: at the left of XX it would cover most of Yes.
        QTest::newRow("Yes No") << 4 << QStringList{"btnYes", "btnNo"} << QList<int>{2280, 3600};
        QTest::newRow("other code shows none") << 2 << QStringList{} << QList<int>{};
    }
    void buttonLayout()
    {
        QFETCH(int, code);
        QFETCH(QStringList, visible);
        QFETCH(QList<int>, lefts);
        gintMyMsgBoxButtons = code;
        gstrMyMsgBoxText = "Some text";
        FormMyMessageBox box;
        box.Form_Load();
        QStringList shown;
        QList<int> shownLefts;
        QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        for (QPushButton* b : buttons) {
            if (!b->isHidden()) {
                shown << b->objectName();
                shownLefts << b->x() * 15;
            }
        }
        QCOMPARE(shown, visible);
        QCOMPARE(shownLefts, lefts);
        QVERIFY(box.btnXX->isHidden());
        QCOMPARE(box.windowTitle(), QString("Some text"));
        QCOMPARE(box.Label1->text(), QString("Some text"));
    }

    // Worked by hand in twips: left = round((W - 1 - 5745) / 8), top = round((H - 1 - 3135) / 12).
    void placementIsUpperLeftOfWorkArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("position");
        // 12000 x 9000 twips: left 781.75 -> 782 tw (52 px), top 488.67 -> 489 tw (33 px)
        QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << QPoint(52, 33);
        // 28800 x 15600 twips: 2881.75 -> 2882 tw (192 px), 1038.67 -> 1039 tw (69 px)
        QTest::newRow("1920 x 1040") << QRect(0, 0, 1920, 1040) << QPoint(192, 69);
        // a taskbar above: 19200 x 14760 twips: 1682 tw (112 px), 969 tw (65 px), then the offset
        QTest::newRow("1280 x 984 below a 40 px bar") << QRect(0, 40, 1280, 984) << QPoint(112, 105);
    }
    void placementIsUpperLeftOfWorkArea()
    {
        QFETCH(QRect, area);
        QFETCH(QPoint, position);
        gintMyMsgBoxButtons = 0;
        FormMyMessageBox box;
        QCOMPARE(box.size(), QSize(383, 209));
        QCOMPARE(FormMyMessageBox::PlaceOnWorkArea(area, box.size()), position);
    }

    void theWindowIsPlacedOnTheScreensWorkArea()
    {
        FormMyMessageBox box;
        box.Form_Load();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(box.pos(), FormMyMessageBox::PlaceOnWorkArea(area, box.size()));
        QVERIFY(box.x() > area.left() && box.x() < area.center().x());
        QVERIFY(box.y() > area.top() && box.y() < area.center().y());
    }

    // The real window, answered by clicking its buttons.
    void answersThroughTheWindow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << 0 << "btnOK" << 1;
        QTest::newRow("Cancel") << 1 << "btnCancel" << 2;
        QTest::newRow("Yes") << 3 << "btnYes" << 6;
        QTest::newRow("No") << 4 << "btnNo" << 7;
    }
    void answersThroughTheWindow()
    {
        QFETCH(int, code);
        QFETCH(QString, button);
        QFETCH(int, answer);
        OnNextModal([button](QWidget* w) { w->findChild<QPushButton*>(button)->click(); });
        QCOMPARE(ShowText("Question", code), answer);
        QCOMPARE(gintMyMsgBoxAnswer, answer);
    }

    // Enter answers with the button in focus: the set's first as the window opens, the
    // next one after Tab.
    void enterAnswersWithTheButtonInFocus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << 0 << 0 << 1;
        QTest::newRow("OK Cancel") << 1 << 0 << 1;
        QTest::newRow("OK Cancel, Tab") << 1 << 1 << 2;
        QTest::newRow("Yes No Cancel") << 3 << 0 << 6;
        QTest::newRow("Yes No") << 4 << 0 << 6;
        QTest::newRow("Yes No, Tab") << 4 << 1 << 7;
    }
    void enterAnswersWithTheButtonInFocus()
    {
        QFETCH(int, code);
        QFETCH(int, tabs);
        QFETCH(int, answer);
        OnNextModal([tabs](QWidget* w) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            for (int i = 0; i < tabs; ++i) {
                QTest::keyClick(at, Qt::Key_Tab);
                at = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            }
            QTest::keyClick(at, Qt::Key_Return);
        });
        QCOMPARE(ShowText("Enter", code), answer);
    }

    void closingWithoutAButtonGivesADefinedAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK only") << 0 << 1;
        QTest::newRow("OK Cancel") << 1 << 2;
        QTest::newRow("Yes No Cancel") << 3 << 2;
        QTest::newRow("Yes No") << 4 << 7;
    }
    void closingWithoutAButtonGivesADefinedAnswer()
    {
        QFETCH(int, code);
        QFETCH(int, answer);
        OnNextModal([](QWidget* w) { w->close(); });
        QCOMPARE(ShowText("Close me", code), answer);
    }

    // A timer may show a second box while the first is up; each gets its own answer.
    void stackedBoxes()
    {
        int inner = 0;
        OnNextModal([&inner](QWidget* outer) {
            QTimer::singleShot(0, [&inner] {
                OnNextModal([](QWidget* w) { w->findChild<QPushButton*>("btnYes")->click(); });
                inner = ShowText("Inner", vbYesNo);
            });
            QTimer::singleShot(300, outer, [outer] { outer->findChild<QPushButton*>("btnCancel")->click(); });
        });
        QCOMPARE(ShowText("Outer", vbOKCancel), int(vbCancel));
        QCOMPARE(inner, int(vbYes));
    }

    void scriptedSinkRecordsAndAnswers()
    {
        ScriptedMessageSink sink;
        sink.queue(vbNo);
        QCOMPARE(ShowText("First", vbYesNo), int(vbNo));
        QCOMPARE(ShowText("Second", vbOKCancel), int(vbCancel));  // unscripted: the default
        QCOMPARE(sink.texts(), (QStringList{"First", "Second"}));
        QCOMPARE(sink.shown().at(1).buttons, 1);
    }

    // A lone carriage return, as the program's texts carry them, and a CR LF pair are one
    // line break each in the window: "... but" CR "the Colorimeter" is not "butthe".
    void lineBreaksOfTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone CR") << "is communicating,\rbut its serial" << "is communicating,\nbut its serial";
        QTest::newRow("CR LF") << "one\r\ntwo" << "one\ntwo";
        QTest::newRow("CR CR") << "one\r\rtwo" << "one\n\ntwo";
        QTest::newRow("LF") << "one\ntwo" << "one\ntwo";
        QTest::newRow("LF CR") << "one\n\rtwo" << "one\n\ntwo";
    }
    void lineBreaksOfTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        gintMyMsgBoxButtons = vbOKOnly;
        gstrMyMsgBoxText = text;
        gstrMyMsgBoxTitle.clear();
        FormMyMessageBox box;
        box.Form_Load();
        QCOMPARE(box.Label1->text(), shown);
        QVERIFY(!box.windowTitle().contains('\r') && !box.windowTitle().contains('\n'));
        QCOMPARE(ScreenText(text), shown);
    }

    // A title given with the text is the window's title; without one the text still is.
    void titleOfTheWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("windowTitle");
        QTest::newRow("given") << "FFT array From Probe Load Error" << "FFT array From Probe Load Error";
        QTest::newRow("none") << QString() << "The report";
    }
    void titleOfTheWindow()
    {
        QFETCH(QString, title);
        QFETCH(QString, windowTitle);
        QString seen;
        OnNextModal([&seen](QWidget* w) {
            seen = w->windowTitle();
            w->findChild<QPushButton*>("btnOK")->click();
        });
        QCOMPARE(ShowText("The report", vbOKOnly, title), int(vbOK));
        QCOMPARE(seen, windowTitle);
        ScriptedMessageSink sink;
        ShowText("The report", vbOKOnly, title);
        QCOMPARE(sink.shown().at(0).title, windowTitle);
    }

    // The window grows with its text until the work area is full; beyond that the text
    // scrolls. No line of it lies under the buttons or outside the window.
    void longTextsGrowTheWindowThenScroll_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two lines") << 2 << 0 << false << false;
        QTest::newRow("twelve lines") << 12 << 3 << true << false;
        QTest::newRow("two hundred lines") << 200 << 1 << true << true;
    }
    void longTextsGrowTheWindowThenScroll()
    {
        QFETCH(int, lines);
        QFETCH(int, buttons);
        QFETCH(bool, grows);
        QFETCH(bool, scrolls);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Line %1 of the report").arg(i);
        gintMyMsgBoxButtons = buttons;
        gstrMyMsgBoxText = text.join('\r');
        gstrMyMsgBoxTitle.clear();
        FormMyMessageBox box;
        box.Form_Load();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(box.height() > 209, grows);
        QVERIFY(box.height() <= area.height());
        QVERIFY(area.contains(box.geometry()));
        auto* scroll = box.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        const QRect textArea(scroll->mapTo(&box, QPoint(0, 0)), scroll->size());
        int buttonsTop = box.height();
        for (QPushButton* b : box.findChildren<QPushButton*>()) {
            if (b->isHidden())
                continue;
            QVERIFY2(box.rect().contains(b->geometry()), qPrintable(b->objectName()));
            buttonsTop = qMin(buttonsTop, b->y());
        }
        QVERIFY(buttonsTop < box.height());
        QVERIFY2(textArea.bottom() < buttonsTop, qPrintable(QStringLiteral("text to %1, buttons from %2")
                                                                .arg(textArea.bottom()).arg(buttonsTop)));
        // All of the text is in the window, or reachable by scrolling from its first line.
        const int needed = box.Label1->heightForWidth(scroll->viewport()->width());
        if (!scrolls)
            QVERIFY(scroll->viewport()->height() >= needed);
        else
            QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(box.Label1->height(), qMax(needed, scroll->viewport()->height()));
        box.close();
    }

    // A failing handler is reported by its name (one built at run time included) and
    // nothing escapes; a handler that succeeds says nothing.
    void trappedHandlersReportTheirFailures()
    {
        ScriptedMessageSink sink;
        int runs = 0;
        std::function<void()> handler;
        {
            const QString built = QStringLiteral("btnOne") + "_Click";
            handler = Trapped(built, [&runs] { ++runs; throw std::runtime_error("fault"); });
        }
        handler();
        TrapFailures("error in subroutine btnClose", [] { throw 1; })();
        Trapped("fine", [&runs] { ++runs; })();
        QCOMPARE(runs, 2);
        QCOMPARE(sink.texts(), (QStringList{"error in sub btnOne_Click\rfault", "error in subroutine btnClose"}));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
