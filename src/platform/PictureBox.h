#pragma once
// Picture drawing surfaces. Coordinates are in picture units (twips, 15 to a screen pixel),
// growing right and down; line widths are in device pixels. A picture keeps a background
// image under its drawing: Cls erases the drawing back to the background, KeepDrawing
// makes the current image the background. The same drawing code runs on a picture box on
// the screen, on an image and on the printer.
#include <QFont>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

class PictureSurface {
public:
    virtual ~PictureSurface();

    long ForeColor = 0;        // Windows RGB (R + 256 G + 65536 B)
    int DrawWidth = 1;         // pixels, at least 1
    long FillColor = 0;
    int FillStyle = 1;         // 0 solid, 1 transparent
    double CurrentX = 0;       // print position, picture units
    double CurrentY = 0;

    double FontSize() const { return m_font.pointSizeF(); }
    void SetFontSize(double points);
    bool FontBold() const { return m_font.bold(); }
    void SetFontBold(bool bold);
    void SetFont(const QFont& font) { m_font = font; }
    const QFont& Font() const { return m_font; }

    virtual double ScaleWidth() const = 0;   // picture units
    virtual double ScaleHeight() const = 0;

    // A line in the foreground colour, or in its own colour.
    void Line(double x1, double y1, double x2, double y2);
    void Line(double x1, double y1, double x2, double y2, long colour);
    // Outline in the foreground colour; filled with the fill colour when the style is solid.
    void Circle(double x, double y, double radius);
    // Writes the text with its top-left corner at the print position, then moves the
    // position to the start of the next text line.
    void Print(const QString& text);
    // Width of the text and height of a text line in the current font, picture units.
    double TextWidth(const QString& text);
    double TextHeight();
    // Any painting the calls above do not cover, on a painter in picture units whose pen
    // carries the foreground colour and the draw width.
    void Paint(const std::function<void(QPainter&)>& draw);

    // Erases the drawing back to the background image (a printer page is not erased).
    virtual void Cls() {}
    // The current image becomes the background image.
    virtual void KeepDrawing() {}
    // Empties the background image (the back colour alone).
    virtual void ClearBackground() {}

protected:
    virtual QPaintDevice* Device() = 0;
    virtual double PixelsPerUnit() const = 0;
    virtual void Changed() {}
    // Makes the device writable in place before the painter opens on it.
    virtual void BeforePainting() {}
    // Told before a text line of the given height (picture units) is put at the print
    // position; a paged device may move the position to a new page.
    virtual void BeforeTextLine(double lineHeight) { (void)lineHeight; }
    // The painter stays open across calls; it ends before the image is copied or shown.
    QPainter& Painter();
    void EndPainting();

private:
    QPen ForePen(long colour) const;
    QFont m_font;
    QPainter m_painter;
};

// An image with a background: the picture box's store, a bitmap export, a test's target.
class PictureImage : public PictureSurface {
public:
    explicit PictureImage(int widthPx = 1, int heightPx = 1, long backColor = 0xFFFFFF);
    ~PictureImage() override;

    double ScaleWidth() const override { return m_image.width() * kUnitsPerPixel; }
    double ScaleHeight() const override { return m_image.height() * kUnitsPerPixel; }
    void Cls() override;
    void KeepDrawing() override;
    void ClearBackground() override;
    // The image (of this picture's size) becomes the background, and the current image.
    void SetBackground(const QImage& background);
    // The background image; null when it is the back colour alone.
    const QImage& Background() const { return m_background; }

    // A new size drops both images.
    void Resize(int widthPx, int heightPx);
    QSize SizePx() const { return m_image.size(); }
    // The current image, drawing included.
    const QImage& Image();
    // Told after every change of the current image.
    std::function<void()> onChanged;

    static constexpr double kUnitsPerPixel = 15;

protected:
    QPaintDevice* Device() override { return &m_image; }
    double PixelsPerUnit() const override { return 1.0 / kUnitsPerPixel; }
    void Changed() override;
    void BeforePainting() override;

private:
    // Redrawing at one size reuses the pixels it already has: a fresh 8 MB image costs
    // thousands of page faults, more than drawing the whole graph page.
    void Replace(QImage next);
    QImage Writable();
    // A background about to be given up becomes the spare when no one else holds it.
    void SpareBackground();
    QImage m_image;
    QImage m_background;   // null: the back colour alone
    QImage m_spare;        // a former image of this size that no one else holds
    long m_back;
};

// The picture box control: a frame showing a PictureImage the size of its inside.
class PictureBox : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE SetAutoRedraw)
public:
    explicit PictureBox(QWidget* parent = nullptr);
    // No picture is made larger than this from now on (an invalid size: no limit).
    // Headless runs that draw but never look keep every picture a few pixels large.
    static void LimitPictureSize(QSize most);
    // The picture, sized to the box's inside first (a hidden box gets its resize late).
    PictureImage& Pic()
    {
        FitImage();
        return m_pic;
    }
    int BorderStyle() const { return frameShape() == QFrame::NoFrame ? 0 : 1; }
    void SetBorderStyle(int style);
    // Drawing always persists here; the flag is kept for the callers that set it.
    bool AutoRedraw() const { return m_autoRedraw; }
    void SetAutoRedraw(bool on) { m_autoRedraw = on; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void FitImage();
    PictureImage m_pic;
    bool m_autoRedraw = true;
};
