#pragma once
// The PC test patterns: the drawing state the control window holds, the picture the
// patterns are drawn into, and the 22 pattern routines. Every pattern is drawn straight
// into a 32-bit image, in pixels and without smoothing, so a pattern is a pure function of
// its number, the picture's size and the levels; the windows only show the images.
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Drawing state shared by the control window, the pattern window and the drawing.
inline bool gbooFormPatGenPictureInitialized = false;   // the big picture is sized and measured
inline bool gbooPatGenVidLevels255_NotBroadcast = true; // levels 0-255, else 16-235
inline long glngPatGenRedLevel = 255;                   // each gun's drawing level: on or black
inline long glngPatGenGreenLevel = 255;
inline long glngPatGenBlueLevel = 255;
inline long glngPatGenRedBlack = 0;                     // each channel's black level
inline long glngPatGenGreenBlack = 0;
inline long glngPatGenBlueBlack = 0;
inline std::array<long, 2> glngPatGenPicWidth{};        // pixels: 0 the big picture, 1 the preview
inline std::array<long, 2> glngPatGenPicHeight{};
inline double gdouSmBoxSize = 0.5;                      // pattern 21's box, fraction of each side
inline bool varFlop = false;                            // pattern 20's phase: true shows black only
inline bool gbooZonePlateDataCreated = false;

// Levels of the three channels.
struct PatGenLevels {
    long Lr = 255, Lg = 255, Lb = 255;   // gun levels
    long br = 0, bg = 0, bb = 0;         // black levels
    bool levels255 = true;               // 0-255 mode: the -2 % box is plain 0
};

// Everything a pattern depends on besides its picture's size. A routine that asks a window
// for something leaves the wish here; the caller passes it on.
struct PatGenDrawInput {
    PatGenLevels lv;
    double smBoxSize = 0.5;        // pattern 21; stored back when the routine limits it
    bool flop = false;             // pattern 20's phase
    bool bigInitialized = false;   // pattern 20 draws nothing before the big picture is measured
    QSize bigSize;                 // pattern 20 is laid out on the big picture
    long slider1Value = -1;        // pattern 9: the slider's value to show
    bool startFlopTimer = false;   // pattern 20: blink on
};

// What a picture keeps between drawing calls, as the routines leave it.
struct PatGenPen {
    QRgb fore = 0xFFFF0000;   // red, as the preview starts
    int drawWidth = 1;
    double currentX = 0, currentY = 0;
    double fontSize = 8.25;
};

// The drawing primitives of a pattern picture, on a 32-bit image in pixels. Coordinates
// may be fractional; each is rounded to the nearest pixel, halves to even.
class PatGenCanvas {
public:
    PatGenCanvas(QImage& image, PatGenPen& pen);
    ~PatGenCanvas() { Flush(); }
    int W() const { return m_w; }
    int H() const { return m_h; }
    PatGenPen& pen() { return m_pen; }
    QImage& image() { return m_image; }

    // Both corners included. Boxes are gathered and filled row by row at the next other
    // drawing call, so overlapping boxes cost one pass over the picture's memory.
    void FilledBox(double x1, double y1, double x2, double y2, QRgb colour);
    void OutlineBox(double x1, double y1, double x2, double y2, QRgb colour);
    // One pixel wide in the fore colour, both ends drawn; the end becomes the current point.
    void Line(double x1, double y1, double x2, double y2);
    void LineTo(double x2, double y2);
    void Circle(double x, double y, double r);
    // Text with its top-left corner at the current point, in the fore colour.
    void Print(const QString& text);
    void SetFontSize(double points);
    double FontSize() const { return m_pen.fontSize; }

    // Direct row access for the patterns that fill whole rows; Flush first.
    QRgb* Row(int y) { return reinterpret_cast<QRgb*>(m_bits + qsizetype(y) * m_bpl); }
    void Flush();

private:
    struct Box {
        int x1, y1, x2, y2;
        QRgb colour;
    };
    std::vector<Box> m_boxes;
    void Pixel(long x, long y, QRgb c);
    void LineOfPixels(long x1, long y1, long x2, long y2, QRgb c);
    QImage& m_image;
    PatGenPen& m_pen;
    int m_w, m_h;
    uchar* m_bits = nullptr;
    qsizetype m_bpl = 0;
};

// The pattern pictures on screen (the preview and the big picture): an image shown as it
// is, one pixel to one pixel, with the pen the routines draw with.
class PatGenPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PatGenPictureBox(QWidget* parent = nullptr);
    QImage& Image() { return m_image; }
    PatGenPen& Pen() { return m_pen; }
    // A new size gives a picture in the back colour.
    void SetPictureSize(QSize size);
    QRgb BackColor() const { return m_back; }
    void SetBackColor(QRgb colour) { m_back = colour; }
    // Back to the back colour.
    void Cls();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_image;
    PatGenPen m_pen;
    QRgb m_back = 0xFF000000;
};

// Pixel access: runs fn(y0, y1) over bands of rows, on the machine's cores when the
// picture is big enough for that to pay.
void PatGenParallelRows(int height, qsizetype pixels, const std::function<void(int, int)>& fn);

// The levels as the control window holds them.
PatGenLevels CurrentPatGenLevels();
// a channel at fraction f: its black level plus f of the way to its gun level, to the nearest.
long ChannelAt(long black, long gun, double f);
QRgb GreyAt(const PatGenLevels& lv, double f);
QRgb PatGenRGB(long r, long g, long b);   // each channel limited to 0..255
QRgb GunColour(const PatGenLevels& lv);
QRgb BlackColour(const PatGenLevels& lv);
// nearest(x): halves go to the even neighbour.
double PatGenNearest(double x);

// Draws pattern 0..21 into the image at its size; a number outside draws nothing.
void DrawPatGenPattern(QImage& image, long pattern, PatGenDrawInput& in);
void DrawPatGenPattern(QImage& image, PatGenPen& pen, long pattern, PatGenDrawInput& in);

// The control window's entry: pattern into the picture of that index (0 the big picture,
// 1 the preview), at the size the index stands for, with the levels of the control window.
void DrawThePicture(long pattern, PatGenPictureBox& picture, int index);

// One drawing: the picture and what the pattern is drawn from.
struct PatGenDraw {
    PatGenCanvas& pic;
    PatGenDrawInput& in;
};

void DrawPic0(PatGenDraw& d);
void DrawPic1(PatGenDraw& d);
void DrawPic2(PatGenDraw& d);
void DrawPic3(PatGenDraw& d);
void DrawPic4(PatGenDraw& d);
void DrawPic5(PatGenDraw& d);
void DrawPic6(PatGenDraw& d);
void DrawPic7(PatGenDraw& d);
void DrawPic8(PatGenDraw& d);
void DrawPic9(PatGenDraw& d);
void DrawPic10(PatGenDraw& d);
void DrawPic11(PatGenDraw& d);
void DrawPic12(PatGenDraw& d);
void DrawPic13(PatGenDraw& d);
void DrawPic14(PatGenDraw& d);
void DrawPic15(PatGenDraw& d);
void DrawPic16(PatGenDraw& d);
void DrawPic17(PatGenDraw& d);
void DrawPic18(PatGenDraw& d);
void DrawPic19(PatGenDraw& d);
void DrawPic20(PatGenDraw& d);
void DrawPic21(PatGenDraw& d);

void DrawWhiteFrame(PatGenDraw& d);
void DrawBox(PatGenDraw& d, double a, double b, double c, double e);
void DrawWhite_X(PatGenDraw& d, double x1, double y1, double x2, double y2);
void DrawHatch(PatGenDraw& d, int n);
void DrawH_Lines(PatGenDraw& d, int gap);
void DrawV_Lines(PatGenDraw& d, int gap);
void DrawBigCircle(PatGenDraw& d);
void DrawOld_SMPTE(PatGenDraw& d);
void DrawHD_SMPTE(PatGenDraw& d);
void DrawSixBoxes(PatGenDraw& d);
void DrawTheFlopBoxes(PatGenDraw& d);

// Zone plates. The sine table: one period over 256 entries, values 0..255.
const std::array<long, 256>& lngSineTab256();
void MakeSineTab256_ForZonePlatePictureOnceAtFormLoad();

// A zone plate's values for one picture size. value(y, x) = sine(nearest(r2 k / 256) mod 256)
// with r2 the squared distance to the centre; since only r2 k modulo 65536 matters, the
// table keeps the column and the row parts of r2 k modulo 65536 instead of every pixel.
struct ZonePlateData {
    int W = 0, H = 0, k = 0;
    std::vector<quint32> colPart;   // (x - cx)^2 k mod 65536
    std::vector<quint32> rowPart;   // (y - cy)^2 k mod 65536
    int value(int x, int y) const;  // 0..255
};
inline ZonePlateData bytZonePlateData;

ZonePlateData MakeZonePlateData(int W, int H, int k);
void CreateZonePlateDataForThisResolution(QSize size, int k);
void DrawZonePlateFromData(PatGenCanvas& pic, const PatGenLevels& lv);
