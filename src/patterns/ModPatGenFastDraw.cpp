// The pattern pictures' pixel access and drawing primitives.
#include "patterns/ModPatGenFastDraw.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <latch>
#include <thread>

double PatGenNearest(double x) { return std::nearbyint(x); }

QRgb PatGenRGB(long r, long g, long b)
{
    // Each channel is clamped before packing, so a level of -3 becomes 0 and 300 becomes 255. qRgb
    // always sets the alpha byte to 0xFF.
    auto c = [](long v) { return int(std::clamp(v, 0L, 255L)); };
    return qRgb(c(r), c(g), c(b));
}

long ChannelAt(long black, long gun, double f)
{
    // Straight-line mixing from black to gun. With black 16, gun 235 and f 0.5 this gives 16 + 219
    // * 0.5 = 125.5, which rounds to the even 126. f may lie outside 0..1 (the -2 % PLUGE step),
    // so the result is limited here.
    const double v = PatGenNearest(double(black) + double(gun - black) * f);
    if (!(v >= 0))   // below 0, or not a number
        return 0;
    return v > 255 ? 255 : long(v);
}

QRgb GreyAt(const PatGenLevels& lv, double f)
{
    return PatGenRGB(ChannelAt(lv.br, lv.Lr, f), ChannelAt(lv.bg, lv.Lg, f), ChannelAt(lv.bb, lv.Lb, f));
}

QRgb GunColour(const PatGenLevels& lv) { return PatGenRGB(lv.Lr, lv.Lg, lv.Lb); }
QRgb BlackColour(const PatGenLevels& lv) { return PatGenRGB(lv.br, lv.bg, lv.bb); }

PatGenLevels CurrentPatGenLevels()
{
    // Copies the shared globals into one value, so a drawing reads a single set of levels from
    // start to end.
    PatGenLevels lv;
    lv.Lr = glngPatGenRedLevel;
    lv.Lg = glngPatGenGreenLevel;
    lv.Lb = glngPatGenBlueLevel;
    lv.br = glngPatGenRedBlack;
    lv.bg = glngPatGenGreenBlack;
    lv.bb = glngPatGenBlueBlack;
    lv.levels255 = gbooPatGenVidLevels255_NotBroadcast;
    return lv;
}

void PatGenParallelRows(int height, qsizetype pixels, const std::function<void(int, int)>& fn)
{
    // Below about half a million pixels a single core is done before helpers would start.
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    // 2^19 is 524288 pixels, and smaller jobs run on the calling thread alone. Bands never
    // outnumber rows, so each band gets at least one row.
    const int bands = pixels < (qsizetype(1) << 19) ? 1 : std::min(cores, height);
    if (bands <= 1) {
        if (height > 0)
            fn(0, height);
        return;
    }
    // Only the helper bands count down; band 0 runs on this thread. The helpers capture fn and
    // done by reference, so this function must not return before done.wait().
    std::latch done(bands - 1);
    // Band i starts at floor(height * i / bands), worked in 64 bits. For 1080 rows in 16 bands,
    // band 1 starts at row 67 and band 2 at row 135.
    auto bandStart = [&](int i) { return int(qint64(height) * i / bands); };
    for (int i = 1; i < bands; ++i) {
        const int y0 = bandStart(i), y1 = bandStart(i + 1);
        QThreadPool::globalInstance()->start([&fn, &done, y0, y1] {
            fn(y0, y1);
            done.count_down();
        });
    }
    fn(0, bandStart(1));
    done.wait();
}

PatGenCanvas::PatGenCanvas(QImage& image, PatGenPen& pen) : m_image(image), m_pen(pen)
{
    // Row() assumes 4 bytes per pixel, so any other format is converted. m_image is a reference,
    // so the caller's image itself is replaced by the converted one.
    if (m_image.format() != QImage::Format_RGB32 && !m_image.isNull())
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_w = m_image.width();
    m_h = m_image.height();
    // A null image leaves m_bits null, but W and H are then 0, so every bounds check skips the
    // write.
    if (!m_image.isNull()) {
        m_bits = m_image.bits();
        m_bpl = m_image.bytesPerLine();
    }
}

void PatGenCanvas::FilledBox(double x1, double y1, double x2, double y2, QRgb colour)
{
    // Rounds the corners, orders them and clips them to the picture. Both corners are inclusive,
    // so (0, 0, W-1, H-1) covers every pixel, and a box wholly outside is dropped.
    long a = long(PatGenNearest(x1)), b = long(PatGenNearest(y1));
    long c = long(PatGenNearest(x2)), e = long(PatGenNearest(y2));
    if (a > c)
        std::swap(a, c);
    if (b > e)
        std::swap(b, e);
    a = std::max(a, 0L);
    b = std::max(b, 0L);
    c = std::min(c, long(m_w) - 1);
    e = std::min(e, long(m_h) - 1);
    if (a > c || b > e)
        return;
    // The box is only recorded here. Nothing reaches the image until Flush, which the destructor
    // and the other drawing primitives call first.
    m_boxes.push_back({int(a), int(b), int(c), int(e), colour});
}

void PatGenCanvas::Flush()
{
    if (m_boxes.empty())
        return;
    // The union of the boxes' rows bounds the pass. The summed area, with overlaps counted twice,
    // decides whether the rows are split across threads.
    int top = m_h, bottom = -1;
    qsizetype pixels = 0;
    for (const Box& box : m_boxes) {
        top = std::min(top, box.y1);
        bottom = std::max(bottom, box.y2);
        pixels += qsizetype(box.x2 - box.x1 + 1) * (box.y2 - box.y1 + 1);
    }
    // Each row takes every box over it in order while it is in the cache.
    PatGenParallelRows(bottom - top + 1, pixels, [&](int r0, int r1) {
        // Boxes are applied in the order they were added, so a later box wins over an earlier one,
        // just as with immediate drawing. Each band writes only its own rows, so threads never
        // share a pixel.
        for (int y = top + r0; y < top + r1; ++y) {
            QRgb* row = Row(y);
            for (const Box& box : m_boxes)
                if (y >= box.y1 && y <= box.y2)
                    std::fill(row + box.x1, row + box.x2 + 1, box.colour);
        }
    });
    m_boxes.clear();
}

void PatGenCanvas::Pixel(long x, long y, QRgb c)
{
    if (x >= 0 && y >= 0 && x < m_w && y < m_h)
        Row(int(y))[x] = c;
}

void PatGenCanvas::LineOfPixels(long x1, long y1, long x2, long y2, QRgb c)
{
    // Pending boxes are drawn first, so a line drawn after a box lands on top of it.
    Flush();
    if (m_w <= 0 || m_h <= 0)
        return;
    if (y1 == y2) {   // the hatch and the frames: straight rows
        if (y1 < 0 || y1 >= m_h)
            return;
        // A horizontal run is ordered and clipped to the row once, then filled in one go.
        const long a = std::max(std::min(x1, x2), 0L), b = std::min(std::max(x1, x2), long(m_w) - 1);
        if (a <= b)
            std::fill(Row(int(y1)) + a, Row(int(y1)) + b + 1, c);
        return;
    }
    if (x1 == x2) {
        if (x1 < 0 || x1 >= m_w)
            return;
        const long a = std::max(std::min(y1, y2), 0L), b = std::min(std::max(y1, y2), long(m_h) - 1);
        for (long y = a; y <= b; ++y)
            Row(int(y))[x1] = c;
        return;
    }
    // Bresenham, both ends included.
    const long dx = std::labs(x2 - x1), dy = -std::labs(y2 - y1);
    const long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // dy is kept negative, so err balances the two steps. From (0,0) to (3,1): dx 3, dy -1, err 2,
    // plotting (0,0), (1,0), (2,1), (3,1). Pixel() clips each point, so a line partly outside is
    // drawn where it is visible.
    long err = dx + dy, x = x1, y = y1;
    for (;;) {
        Pixel(x, y, c);
        if (x == x2 && y == y2)
            break;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void PatGenCanvas::OutlineBox(double x1, double y1, double x2, double y2, QRgb colour)
{
    const long a = long(PatGenNearest(x1)), b = long(PatGenNearest(y1));
    const long c = long(PatGenNearest(x2)), e = long(PatGenNearest(y2));
    // Uses LineOfPixels rather than Line, so the pen's current point is left unchanged. Each
    // corner pixel is written twice in the same colour.
    LineOfPixels(a, b, c, b, colour);
    LineOfPixels(c, b, c, e, colour);
    LineOfPixels(c, e, a, e, colour);
    LineOfPixels(a, e, a, b, colour);
}

void PatGenCanvas::Line(double x1, double y1, double x2, double y2)
{
    LineOfPixels(long(PatGenNearest(x1)), long(PatGenNearest(y1)), long(PatGenNearest(x2)), long(PatGenNearest(y2)),
                 m_pen.fore);
    // The current point keeps the unrounded end, so a following LineTo starts from the exact
    // coordinate.
    m_pen.currentX = x2;
    m_pen.currentY = y2;
}

void PatGenCanvas::LineTo(double x2, double y2) { Line(m_pen.currentX, m_pen.currentY, x2, y2); }

void PatGenCanvas::Circle(double x, double y, double r)
{
    const long cx = long(PatGenNearest(x)), cy = long(PatGenNearest(y));
    // A negative or NaN radius draws nothing. A radius of 0 sets just the centre pixel, eight
    // times over.
    if (!(r >= 0))   // below 0, or not a number
        return;
    const double rr = PatGenNearest(r);
    Flush();
    // Midpoint circle: one pixel wide, every octant mirrored.
    long px = long(rr), py = 0, err = 1 - px;
    while (px >= py) {
        for (const auto& [u, v] : {std::pair{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}})
            Pixel(cx + u, cy + v, m_pen.fore);
        ++py;
        if (err < 0) {
            err += 2 * py + 1;
        } else {
            --px;
            err += 2 * (py - px) + 1;
        }
    }
}

void PatGenCanvas::SetFontSize(double points)
{
    // A size of zero, below zero or NaN keeps the previous size.
    if (points > 0)
        m_pen.fontSize = points;
}

void PatGenCanvas::Print(const QString& text)
{
    if (m_image.isNull())
        return;
    Flush();
    // The font strategy and the painter hint both turn smoothing off, so glyph pixels are drawn
    // without blending.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(m_pen.fontSize);
    font.setStyleStrategy(QFont::NoAntialias);
    {
        QPainter p(&m_image);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(QColor::fromRgb(m_pen.fore));
        const QFontMetricsF fm(font, &m_image);
        // The current point is the top of the text, so the baseline is one ascent below it.
        // Afterwards the point moves down one line height and back to x 0, ready for the next
        // line.
        p.drawText(QPointF(PatGenNearest(m_pen.currentX), PatGenNearest(m_pen.currentY) + fm.ascent()), text);
        m_pen.currentY += fm.height();
    }
    m_pen.currentX = 0;
    // The cached bits pointer is read again in case painting on the image moved its data.
    m_bits = m_image.bits();
}

PatGenPictureBox::PatGenPictureBox(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills its whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PatGenPictureBox::SetPictureSize(QSize size)
{
    // Keeping the same size keeps what has been drawn. expandedTo turns a negative size into 0,
    // which gives a null image.
    if (m_image.size() == size && !m_image.isNull())
        return;
    m_image = QImage(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    m_image.fill(m_back);
    update();
}

void PatGenPictureBox::Cls()
{
    m_image.fill(m_back);
    update();
}

void PatGenPictureBox::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // The background covers any area the image does not reach, for example when the widget is
    // larger than the picture.
    p.fillRect(e->rect(), QColor::fromRgb(m_back));
    // The picture is in device pixels: one image pixel to one screen pixel at any scale.
    QImage shown = m_image;
    // Setting the ratio on the shallow copy makes drawImage scale by 1/dpr. At ratio 2, an image
    // 2000 pixels wide covers 1000 logical pixels.
    shown.setDevicePixelRatio(devicePixelRatioF());
    p.drawImage(QPoint(0, 0), shown);
}
