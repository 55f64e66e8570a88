#include "platform/PictureBox.h"

#include "platform/Shape.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// Pixel memory of big images that went out of use, handed to the next image of about that
// size: fresh memory costs a page fault per 4 kB when first drawn on, and a resize drag
// asks for a new image at every step.
class PixelPool {
public:
    static PixelPool& Instance()
    {
        static auto* pool = new PixelPool;   // lives as long as any image may give memory back
        return *pool;
    }

    QImage Take(QSize size)
    {
        const qsizetype bpl = qsizetype(size.width()) * 4;
        const size_t bytes = size_t(bpl) * size_t(size.height());
        if (bytes < kSmallest)
            return QImage(size, QImage::Format_RGB32);
        Block* block = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            // The smallest block that holds the image without wasting more than a quarter.
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it)
                if ((*it)->capacity >= bytes && (*it)->capacity <= bytes + bytes / 4
                    && (best == m_free.end() || (*it)->capacity < (*best)->capacity))
                    best = it;
            if (best != m_free.end()) {
                block = *best;
                m_held -= block->capacity;
                m_free.erase(best);
            }
        }
        if (!block) {
            // Room to grow by an eighth, as a drag that widens the window asks.
            const size_t capacity = bytes + bytes / 8;
            void* memory = std::malloc(capacity);
            if (!memory)
                return QImage(size, QImage::Format_RGB32);
            block = new Block{memory, capacity};
        }
        return QImage(static_cast<uchar*>(block->memory), size.width(), size.height(), bpl, QImage::Format_RGB32,
                      &PixelPool::GiveBack, block);
    }

private:
    struct Block {
        void* memory;
        size_t capacity;
    };
    static constexpr size_t kSmallest = 1 << 20;    // smaller images come and go cheaply
    static constexpr size_t kMostHeld = 48 << 20;   // a few full-screen pictures
    static constexpr size_t kMostBlocks = 4;

    static void GiveBack(void* info) { Instance().Keep(static_cast<Block*>(info)); }

    void Keep(Block* block)
    {
        std::vector<Block*> dropped;
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(block);
            m_held += block->capacity;
            while (m_held > kMostHeld || m_free.size() > kMostBlocks) {   // the oldest go
                dropped.push_back(m_free.front());
                m_held -= m_free.front()->capacity;
                m_free.erase(m_free.begin());
            }
        }
        for (Block* b : dropped) {
            std::free(b->memory);
            delete b;
        }
    }

    std::mutex m_mutex;
    std::vector<Block*> m_free;
    size_t m_held = 0;
};
} // namespace

PictureSurface::~PictureSurface() = default;

void PictureSurface::SetFontSize(double points)
{
    if (points > 0)
        m_font.setPointSizeF(points);
}

void PictureSurface::SetFontBold(bool bold) { m_font.setBold(bold); }

QPainter& PictureSurface::Painter()
{
    if (!m_painter.isActive()) {
        BeforePainting();
        m_painter.begin(Device());
        const double k = PixelsPerUnit();
        m_painter.setTransform(QTransform::fromScale(k, k));
    }
    return m_painter;
}

void PictureSurface::EndPainting()
{
    if (m_painter.isActive())
        m_painter.end();
}

QPen PictureSurface::ForePen(long colour) const
{
    QPen pen(Shape::ToQColor(colour), std::max(DrawWidth, 1));
    pen.setCosmetic(true);   // widths are pixels, whatever the scale
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void PictureSurface::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, ForeColor); }

void PictureSurface::Line(double x1, double y1, double x2, double y2, long colour)
{
    QPainter& p = Painter();
    p.setPen(ForePen(colour));
    p.drawLine(QLineF(x1, y1, x2, y2));
    Changed();
}

void PictureSurface::Circle(double x, double y, double radius)
{
    QPainter& p = Painter();
    p.setPen(ForePen(ForeColor));
    p.setBrush(FillStyle == 0 ? QBrush(Shape::ToQColor(FillColor)) : QBrush(Qt::NoBrush));
    p.drawEllipse(QPointF(x, y), radius, radius);
    p.setBrush(Qt::NoBrush);
    Changed();
}

void PictureSurface::Print(const QString& text)
{
    QPainter& p = Painter();
    const double k = PixelsPerUnit();
    const QFontMetricsF fm(QFont(m_font, Device()), Device());
    BeforeTextLine(fm.height() / k);
    p.save();
    p.resetTransform();   // text at its point size on the device
    p.setFont(QFont(m_font, Device()));
    p.setPen(Shape::ToQColor(ForeColor));
    p.drawText(QPointF(CurrentX * k, CurrentY * k + fm.ascent()), text);
    p.restore();
    CurrentX = 0;
    CurrentY += fm.height() / k;
    Changed();
}

double PictureSurface::TextWidth(const QString& text)
{
    return QFontMetricsF(QFont(m_font, Device()), Device()).horizontalAdvance(text) / PixelsPerUnit();
}

double PictureSurface::TextHeight()
{
    return QFontMetricsF(QFont(m_font, Device()), Device()).height() / PixelsPerUnit();
}

void PictureSurface::Paint(const std::function<void(QPainter&)>& draw)
{
    QPainter& p = Painter();
    p.save();
    p.setPen(ForePen(ForeColor));
    draw(p);
    p.restore();
    Changed();
}

PictureImage::PictureImage(int widthPx, int heightPx, long backColor) : m_back(backColor)
{
    Resize(widthPx, heightPx);
}

PictureImage::~PictureImage() { EndPainting(); }

void PictureImage::Resize(int widthPx, int heightPx)
{
    EndPainting();
    m_spare = QImage();
    m_background = QImage();
    m_image = PixelPool::Instance().Take(QSize(std::max(widthPx, 1), std::max(heightPx, 1)));
    m_image.fill(Shape::ToQColor(m_back));
    Changed();
}

void PictureImage::Replace(QImage next)
{
    // The old pixels are kept for the next drawing when no other image shares them.
    if (m_image.isDetached())
        m_spare = std::move(m_image);
    m_image = std::move(next);
}

void PictureImage::SpareBackground()
{
    if (m_background.isDetached() && m_background.size() == SizePx())
        m_spare = std::move(m_background);
}

QImage PictureImage::Writable()
{
    if (m_spare.isDetached() && m_spare.size() == SizePx() && m_spare.format() == QImage::Format_RGB32)
        return std::exchange(m_spare, QImage());
    m_spare = QImage();
    return PixelPool::Instance().Take(SizePx());
}

void PictureImage::BeforePainting()
{
    if (m_image.isDetached())
        return;
    // Shared with the background (or a caller's copy): draw on own pixels, not a new copy.
    QImage own = Writable();
    if (own.bytesPerLine() == m_image.bytesPerLine() && m_image.format() == QImage::Format_RGB32)
        std::memcpy(own.bits(), m_image.constBits(), size_t(m_image.sizeInBytes()));
    else
        own = m_image.convertToFormat(QImage::Format_RGB32);
    m_image = std::move(own);
}

void PictureImage::Cls()
{
    EndPainting();
    if (!m_background.isNull()) {
        // Shared until the next drawing, which copies it into pixels the picture owns.
        Replace(m_background);
    } else if (m_image.isDetached()) {
        m_image.fill(Shape::ToQColor(m_back));
    } else {
        Replace(Writable());
        m_image.fill(Shape::ToQColor(m_back));
    }
    CurrentX = CurrentY = 0;
    Changed();
}

void PictureImage::KeepDrawing()
{
    EndPainting();
    SpareBackground();
    m_background = m_image;
}

void PictureImage::ClearBackground()
{
    EndPainting();
    SpareBackground();
    m_background = QImage();
}

void PictureImage::SetBackground(const QImage& background)
{
    EndPainting();
    if (background.size() != SizePx())
        return;
    SpareBackground();
    m_background = background;
    Replace(m_background);
    CurrentX = CurrentY = 0;
    Changed();
}

const QImage& PictureImage::Image()
{
    EndPainting();
    return m_image;
}

void PictureImage::Changed()
{
    if (onChanged)
        onChanged();
}

PictureBox::PictureBox(QWidget* parent) : QFrame(parent)
{
    m_pic.SetFont(font());
    m_pic.onChanged = [this] { update(); };
}

void PictureBox::SetBorderStyle(int style)
{
    setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::Box);
    FitImage();
}

namespace {
QSize g_mostPictureSize;
} // namespace

void PictureBox::LimitPictureSize(QSize most) { g_mostPictureSize = most; }

void PictureBox::FitImage()
{
    QSize s = contentsRect().size();
    if (g_mostPictureSize.isValid())
        s = s.boundedTo(g_mostPictureSize);
    // The size alone: reading the image would end the drawing under way.
    if (s != m_pic.SizePx())
        m_pic.Resize(s.width(), s.height());
}

void PictureBox::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), Pic().Image());
}

void PictureBox::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    FitImage();
}

void PictureBox::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        m_pic.SetFont(font());
}
