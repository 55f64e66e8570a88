// The zone plates: a grey level per pixel from a sine of the squared distance to the
// centre. Integer arithmetic throughout: only r2 k modulo 65536 decides a pixel, so a row
// is the sum of a column table and the row's part, looked up in one table of 65536 pixels.
#include "link/FormMyMessageBox.h"
#include "patterns/ModPatGenFastDraw.h"
#include "platform/CaughtReason.h"

#include <cmath>
#include <exception>
#include <numbers>

const std::array<long, 256>& lngSineTab256()
{
    static const std::array<long, 256> table = [] {
        std::array<long, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = long(PatGenNearest(std::sin((i - 127.5) * std::numbers::pi / 127.5) * 127.5 + 127.5));
        return t;
    }();
    return table;
}

void MakeSineTab256_ForZonePlatePictureOnceAtFormLoad() { lngSineTab256(); }

namespace {
// Index into the sine table of nearest(q / 256) modulo 256, halves to even; q modulo
// 65536 keeps the parity of q / 256, so the wrapped sum serves.
inline int SineIndex(quint32 q)
{
    q &= 0xFFFF;
    quint32 v = q >> 8;
    const quint32 rest = q & 0xFF;
    if (rest > 128 || (rest == 128 && (v & 1)))
        ++v;
    return int(v & 0xFF);
}

std::vector<quint32> SquaresTimesK(int n, long centre, int k)
{
    std::vector<quint32> part(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const qint64 d = i - centre;
        part[size_t(i)] = quint32((quint64(d * d) * quint64(k)) & 0xFFFF);
    }
    return part;
}
} // namespace

int ZonePlateData::value(int x, int y) const
{
    return int(lngSineTab256()[size_t(SineIndex(colPart[size_t(x)] + rowPart[size_t(y)]))]);
}

ZonePlateData MakeZonePlateData(int W, int H, int k)
{
    ZonePlateData z;
    z.W = std::max(W, 0);
    z.H = std::max(H, 0);
    z.k = k;
    z.colPart = SquaresTimesK(z.W, long(PatGenNearest(z.W / 2.0)), k);
    z.rowPart = SquaresTimesK(z.H, long(PatGenNearest(z.H / 2.0)), k);
    return z;
}

void CreateZonePlateDataForThisResolution(QSize size, int k)
{
    try {
        bytZonePlateData = MakeZonePlateData(size.width(), size.height(), k);
        gbooZonePlateDataCreated = true;
    } catch (const std::exception&) {
        bytZonePlateData = ZonePlateData{};
        ShowText(WithCaughtReason("error in CreateZonePlateDataForThisResolution"), vbOKOnly);
    }
}

void DrawZonePlateFromData(PatGenCanvas& pic, const PatGenLevels& lv)
{
    const ZonePlateData& z = bytZonePlateData;
    if (z.W != pic.W() || z.H != pic.H() || z.W == 0 || z.H == 0)
        return;
    // Each table value mixed once into its pixel, then each wrapped r2 k into its pixel.
    QRgb byValue[256];
    for (int v = 0; v < 256; ++v) {
        const double f = v / 255.0;
        byValue[v] = PatGenRGB(ChannelAt(lv.br, lv.Lr, f), ChannelAt(lv.bg, lv.Lg, f), ChannelAt(lv.bb, lv.Lb, f));
    }
    std::vector<QRgb> byPhase(65536);
    const auto& sine = lngSineTab256();
    for (quint32 q = 0; q < 65536; ++q)
        byPhase[q] = byValue[sine[size_t(SineIndex(q))]];
    const QRgb* lut = byPhase.data();
    const quint32* col = z.colPart.data();
    const int W = z.W, H = z.H;
    // Rows at the same distance above and below the centre are equal: the lower ones (and
    // any upper one without a twin) are worked out, each upper twin is a copy.
    const int cy = int(PatGenNearest(H / 2.0));
    std::vector<int> rows;
    rows.reserve(size_t(H));
    for (int y = 0; y < H; ++y)
        if (y >= cy || 2 * cy - y >= H)
            rows.push_back(y);
    pic.Flush();
    PatGenParallelRows(int(rows.size()), qsizetype(W) * H, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const int y = rows[size_t(i)];
            const quint32 r = z.rowPart[size_t(y)];
            QRgb* row = pic.Row(y);
            for (int x = 0; x < W; ++x)
                row[x] = lut[(col[x] + r) & 0xFFFF];
            const int twin = 2 * cy - y;
            if (twin < y && twin >= 0)
                std::copy_n(row, W, pic.Row(twin));
        }
    });
}

namespace {
void DrawZonePlate(PatGenDraw& d, int k, const char* routine)
{
    try {
        CreateZonePlateDataForThisResolution(QSize(d.pic.W(), d.pic.H()), k);
        DrawZonePlateFromData(d.pic, d.in.lv);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason(QStringLiteral("error in subroutine ") + routine), vbOKOnly);
    }
}
} // namespace

void DrawPic17(PatGenDraw& d) { DrawZonePlate(d, 60, "DrawPic17"); }

void DrawPic18(PatGenDraw& d) { DrawZonePlate(d, 100, "DrawPic18"); }
