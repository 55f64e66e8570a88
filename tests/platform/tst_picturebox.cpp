// The picture layer's image and background: clearing back to the kept background, a new
// background, and copies taken by callers, which later drawing on the picture never changes.
#include "platform/PictureBox.h"

#include <QtTest>

namespace {
constexpr long kRed = 0x0000FF, kBlue = 0xFF0000;
const QColor kBack(255, 255, 255);

// A thick line across the picture, in picture units.
void Stroke(PictureSurface& s, double y, long colour)
{
    s.DrawWidth = 5;
    s.Line(0, y, s.ScaleWidth(), y, colour);
}
QColor Pixel(PictureImage& p, int x, int y) { return p.Image().pixelColor(x, y); }
} // namespace

class TestPictureBox : public QObject {
    Q_OBJECT
private slots:
    void clearingBringsBackTheKeptBackground()
    {
        PictureImage p(40, 30);
        Stroke(p, 10 * 15, kRed);
        p.KeepDrawing();
        const QImage background = p.Image().copy();
        for (int round = 0; round < 3; ++round) {   // the drawing reuses its pixels each time
            Stroke(p, 20 * 15, kBlue);
            QCOMPARE(Pixel(p, 5, 20), QColor(0, 0, 255));
            QCOMPARE(Pixel(p, 5, 10), QColor(255, 0, 0));
            p.Cls();
            QCOMPARE(p.Image(), background);
            QCOMPARE(p.Background(), background);
        }
        p.ClearBackground();
        p.Cls();
        QCOMPARE(Pixel(p, 5, 10), kBack);
        QVERIFY(p.Background().isNull());
        Stroke(p, 5 * 15, kRed);
        p.Cls();   // no background: the back colour alone
        QCOMPARE(Pixel(p, 5, 5), kBack);
    }

    void copiesTakenByCallersStayAsTheyWere_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(40, 30);
        QTest::newRow("big, its memory passed on when given up") << QSize(800, 600);
    }
    void copiesTakenByCallersStayAsTheyWere()
    {
        QFETCH(QSize, size);
        PictureImage p(size.width(), size.height());
        Stroke(p, 10 * 15, kRed);
        const QImage first = p.Image();   // shares the pixels until the picture draws again
        const QImage firstCopy = first.copy();
        p.KeepDrawing();
        Stroke(p, 20 * 15, kBlue);
        const QImage second = p.Image();
        p.Cls();
        Stroke(p, 25 * 15, kBlue);
        p.ClearBackground();
        p.Cls();
        Stroke(p, 15 * 15, kRed);
        QCOMPARE(first, firstCopy);
        QCOMPARE(second.pixelColor(5, 20), QColor(0, 0, 255));
        QCOMPARE(second.pixelColor(5, 25), kBack);
        QCOMPARE(Pixel(p, 5, 15), QColor(255, 0, 0));
        QCOMPARE(Pixel(p, 5, 10), kBack);
        // A resize drag: new sizes, each drawn on, while the copies are still held.
        const QImage third = p.Image();
        for (int step = 0; step < 6; ++step) {
            p.Resize(size.width() - 2 * (step % 2), size.height() - (step % 3));
            QCOMPARE(Pixel(p, 5, 15), kBack);
            Stroke(p, 10 * 15, kBlue);
        }
        QCOMPARE(first, firstCopy);
        QCOMPARE(third.pixelColor(5, 15), QColor(255, 0, 0));
        QCOMPARE(third.pixelColor(5, 10), kBack);
    }

    void aGivenBackgroundOfThePicturesSize()
    {
        PictureImage p(40, 30);
        QImage given(40, 30, QImage::Format_RGB32);
        given.fill(QColor(0, 128, 0));
        Stroke(p, 10 * 15, kRed);
        p.SetBackground(given);
        QCOMPARE(p.Image(), given);
        Stroke(p, 20 * 15, kBlue);
        QCOMPARE(given.pixelColor(5, 20), QColor(0, 128, 0));   // the giver's image is not drawn on
        p.Cls();
        QCOMPARE(p.Image(), given);
        p.SetBackground(QImage(10, 10, QImage::Format_RGB32));   // another size: ignored
        QCOMPARE(p.Background(), given);
        p.Resize(20, 20);   // a new size drops the background
        QVERIFY(p.Background().isNull());
        QCOMPARE(Pixel(p, 5, 5), kBack);
    }
};

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
