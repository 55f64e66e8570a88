// The placement rule on its own: where a frame goes centred over another, and what a window
// larger than the screen becomes as it shows: a laid-out one shrinks, a fixed one scrolls,
// and a fixed one that grows later is held to the screen.
#include "platform/ScrolledContent.h"
#include "platform/WindowPlacement.h"
#include "support/OffscreenScreens.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QRect kScreen(0, 0, 1366, 768);

// A window that lays its controls out itself as it resizes: its button at the bottom.
class SelfLaidOut : public QDialog {
public:
    QPushButton* button = new QPushButton("Close", this);

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QDialog::resizeEvent(e);
        button->setGeometry(10, height() - 40, 100, 30);
    }
};
} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    // Worked by hand: centred is over.x + (over.w - w) / 2, then held inside the area.
    void centredInside_data()
    {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("room all round") << QRect(100, 100, 800, 600) << QSize(400, 200) << QPoint(300, 300);
        QTest::newRow("past the right edge") << QRect(1000, 100, 600, 300) << QSize(400, 200) << QPoint(966, 150);
        QTest::newRow("past the top") << QRect(10, -300, 400, 400) << QSize(200, 300) << QPoint(110, 0);
        QTest::newRow("larger than the area: top left wins") << QRect(0, 0, 100, 100) << QSize(1500, 900) << QPoint(0, 0);
    }
    void centredInside()
    {
        QFETCH(QRect, over);
        QFETCH(QSize, frame);
        QFETCH(QPoint, at);
        QCOMPARE(CentredInside(over, frame, kScreen), at);
    }

    // A window with a layout shrinks as far as its content allows, without scrolling.
    void laidOutWindowShrinks()
    {
        QDialog d;
        auto* layout = new QVBoxLayout(&d);
        layout->addWidget(new QLabel("content"));
        d.resize(1200, 1000);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY2(kScreen.contains(d.frameGeometry()), qPrintable(QStringLiteral("%1").arg(d.frameGeometry().height())));
        QVERIFY(!ContentScrollArea(d));
    }

    // A window that lays itself out is only shrunk: its controls follow, nothing scrolls.
    void selfLaidOutWindowShrinks()
    {
        SelfLaidOut d;
        d.resize(1012, 900);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(kScreen.contains(d.frameGeometry()));
        QVERIFY(!ContentScrollArea(d));
        QVERIFY(d.rect().contains(d.button->geometry()));
    }

    // A window of fixed places holding its content in a scroll area keeps them: its content
    // scrolls below the menu bar, which stays on the window, every control reachable, and
    // only down: the scroll bar's width is given back. Each control stands where the form
    // put it in the window, a backdrop under the controls on it.
    void fixedWindowScrolls()
    {
        QDialog d;
        auto* menu = new QMenuBar(&d);
        menu->addMenu("File");
        const int menuHeight = menu->sizeHint().height();
        menu->setGeometry(0, 0, 1012, menuHeight);
        auto* onBackdrop = new QPushButton("Measure", &d);
        onBackdrop->setGeometry(200, menuHeight + 200, 100, 30);
        auto* backdrop = new QLabel(&d);
        backdrop->setGeometry(100, menuHeight + 100, 800, 400);
        backdrop->lower();
        auto* top = new QLabel("First", &d);
        top->setGeometry(10, menuHeight + 4, 100, 20);
        auto* bottom = new QPushButton("Close", &d);
        bottom->setGeometry(900, 940, 100, 30);
        d.setFixedSize(1012, 980);
        HoldContentInScrollArea(d);
        d.move(0, -66);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(kScreen.contains(d.frameGeometry()));
        QScrollArea* scroll = ContentScrollArea(d);
        QVERIFY(scroll);
        QCOMPARE(menu->parentWidget(), &d);
        QCOMPARE(menu->geometry().top(), 0);
        QCOMPARE(scroll->widget()->size(), QSize(1012, 980 - menuHeight));
        QCOMPARE(bottom->parentWidget(), scroll->widget());
        QCOMPARE(top->mapTo(&d, QPoint()), QPoint(10, menuHeight + 4));
        QCOMPARE(bottom->geometry(), QRect(900, 940 - menuHeight, 100, 30));
        QCOMPARE(d.childAt(onBackdrop->mapTo(&d, onBackdrop->rect().center())), onBackdrop);
        QVERIFY(bottom->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        scroll->ensureWidgetVisible(bottom);
        QVERIFY(scroll->viewport()->rect().contains(QRect(bottom->mapTo(scroll->viewport(), QPoint()), bottom->size())));
    }

    // A window that grows past the screen while shown is held to it, its content scrolling;
    // shrunk again, it shows whole.
    void growingWindowIsHeld()
    {
        QDialog d;
        auto* ok = new QPushButton("OK", &d);
        ok->setGeometry(500, 350, 80, 30);
        d.setFixedSize(600, 400);
        QScrollArea* scroll = HoldContentInScrollArea(d);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        // Grown, with its button moved to the new bottom corner.
        ok->move(1180, 850);
        d.setFixedSize(1286, 900);
        QVERIFY(kScreen.contains(d.frameGeometry()));
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(scroll->widget()->size(), QSize(1286, 900));
        d.setFixedSize(600, 400);
        QCOMPARE(d.size(), QSize(600, 400));
        QCOMPARE(scroll->widget()->size(), QSize(600, 400));
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!UseOffscreenScreens(dir, {kScreen}))
        return 2;
    QApplication app(argc, argv);
    TestWindowPlacement t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_windowplacement.moc"
