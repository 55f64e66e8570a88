#include "platform/PictureBox.h"

#include "platform/Shape.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <algorithm>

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
    p.save();
    p.resetTransform();   // text at its point size on the device
    p.setFont(QFont(m_font, Device()));
    p.setPen(Shape::ToQColor(ForeColor));
    const QFontMetricsF fm(p.font(), Device());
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

QImage PictureImage::Blank() const
{
    QImage img(m_image.size(), QImage::Format_RGB32);
    img.fill(Shape::ToQColor(m_back));
    return img;
}

void PictureImage::Resize(int widthPx, int heightPx)
{
    EndPainting();
    m_image = QImage(std::max(widthPx, 1), std::max(heightPx, 1), QImage::Format_RGB32);
    m_image.fill(Shape::ToQColor(m_back));
    m_background = QImage();
    Changed();
}

void PictureImage::Cls()
{
    EndPainting();
    // Shared until the next drawing detaches it, so a clear costs no copy.
    m_image = m_background.isNull() ? Blank() : m_background;
    CurrentX = CurrentY = 0;
    Changed();
}

void PictureImage::KeepDrawing()
{
    EndPainting();
    m_background = m_image;
}

void PictureImage::ClearBackground()
{
    EndPainting();
    m_background = QImage();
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

void PictureBox::FitImage()
{
    const QSize s = contentsRect().size();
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
