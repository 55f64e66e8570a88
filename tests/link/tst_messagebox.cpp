// The message window: button sets, answers, placement, stacking and the scripted sink.
#include "link/FormMyMessageBox.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <cmath>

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
        QTest::newRow("Yes No") << 4 << QStringList{"btnYes", "btnNo"} << QList<int>{2280, 3000};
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

    void placementIsUpperLeftOfWorkArea()
    {
        gintMyMsgBoxButtons = 0;
        FormMyMessageBox box;
        box.Form_Load();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int left = int(std::lround((area.width() * 15.0 - 1 - box.width() * 15.0) / 8) / 15.0);
        const int top = int(std::lround((area.height() * 15.0 - 1 - box.height() * 15.0) / 12) / 15.0);
        QVERIFY(qAbs(box.x() - area.left() - left) <= 1);
        QVERIFY(qAbs(box.y() - area.top() - top) <= 1);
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
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
