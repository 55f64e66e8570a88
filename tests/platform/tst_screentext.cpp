// Line breaks on screen: a lone carriage return and a CR LF pair each break the line in
// every label, button and frame the program fills, as a line feed does.
#include "calfiles/frmCalFileRecall.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
using Make = std::function<QWidget*(const QString&)>;

QImage Picture(const Make& make, const QString& text)
{
    std::unique_ptr<QWidget> w(make(text));
    w->resize(220, 90);
    return w->grab().toImage();
}
} // namespace

class TestScreenText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        MainForm();  // the program's windows draw their captions as the main window set up
    }

    void carriageReturnsBreakLines_data()
    {
        QTest::addColumn<Make>("make");
        QTest::newRow("label") << Make([](const QString& t) { return new QLabel(t); });
        QTest::newRow("wrapping label") << Make([](const QString& t) {
            auto* l = new QLabel(t);
            l->setWordWrap(true);
            return l;
        });
        QTest::newRow("button") << Make([](const QString& t) { return new QPushButton(t); });
        QTest::newRow("check box") << Make([](const QString& t) { return new QCheckBox(t); });
        QTest::newRow("frame") << Make([](const QString& t) { return new QGroupBox(t); });
    }
    void carriageReturnsBreakLines()
    {
        QFETCH(Make, make);
        const QImage broken = Picture(make, "first\nsecond");
        QVERIFY(broken != Picture(make, "first second"));
        QCOMPARE(Picture(make, "first\rsecond"), broken);
        QCOMPARE(Picture(make, "first\r\nsecond"), broken);
    }

    // The recall window's explanation of the source readings: two paragraphs, not one run.
    void recallWindowExplanationHasItsParagraphs()
    {
        ScriptedMessageSink sink;
        frmCalFileRecall& w = frmCalFileRecallInstance();
        w.btnExamineMatrix_Click();
        const QString text = w.labelCalSourceExplain->text();
        const qsizetype cr = text.indexOf('\r');
        QVERIFY(cr > 0);
        QLabel joined(QString(text).replace('\r', ' '));
        QLabel shown(text);
        QLabel broken(QString(text).replace('\r', '\n'));
        for (QLabel* l : {&joined, &shown, &broken}) {
            l->setWordWrap(true);
            l->setFont(w.labelCalSourceExplain->font());
            l->resize(w.labelCalSourceExplain->size());
        }
        QCOMPARE(shown.grab().toImage(), broken.grab().toImage());
        QVERIFY(shown.grab().toImage() != joined.grab().toImage());
    }
};

QTEST_MAIN(TestScreenText)
#include "tst_screentext.moc"
