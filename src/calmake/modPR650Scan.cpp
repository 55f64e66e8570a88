// The PR-650's spectral scan data: reply parse, 1 nm spectrum, peaks, colour figures, file.
#include "calmake/modPR650Scan.h"

#include "calmake/modCommRefClmtr.h"
#include "colour/ModLoadXYZforPR650.h"
#include "colour/ModuleCurveSmoothing.h"
#include "link/modQfloat.h"
#include "platform/FileWrites.h"

#include <QStringList>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

// The reply's 17-character header comes before the first record. Each record is 17 characters,
// with its number in the 9 characters that start at offset 6.
constexpr int kHeader = 17;
constexpr int kRecord = 17;

// The cubic through S at nm, nm + 4, nm + 8, nm + 12, over nm + 4 .. nm + 8 in n steps.
// Fitted in steps of 4 nm from nm (the same cubic): on raw wavelengths the sums of x^6
// reach 1e17 and round-off alone would make ripples, and so peaks, of a flat spectrum.
bool SegmentCubic(const PR650Scan1nm& s, int nm, std::span<double> out, long n)
{
    const double x[4] = {0, 1, 2, 3};
    // Offsets 4, 8 and 12 nm from nm are the neighbouring 4 nm points. For nm = 768 this reads up
    // to 780 nm, the array's last index, 400.
    const double y[4] = {s[size_t(nm - 380)], s[size_t(nm - 376)], s[size_t(nm - 372)], s[size_t(nm - 368)]};
    return SmoothCurveThroughFourPoints(x, y, out, n);
}

// Formats v in 'g' style with at most digits significant digits.
QString Num(double v, int digits) { return QString::number(v, 'g', digits); }

} // namespace

QString ParsePR650ScanReply(const QByteArray& reply, PR650ScanPoints& points)
{
    // The header's first two characters are the instrument's code: anything but "00" is a
    // refused scan, whose points are not the display's.
    const QByteArray code = reply.left(2);
    if (code != "00") {
        // Two digits are an instrument code other than "00". Anything else, such as a short or
        // garbled reply, gets its header quoted instead.
        if (code.size() == 2 && std::isdigit(quint8(code[0])) && std::isdigit(quint8(code[1])))
            return "The PR-650 reported code " + QString::fromLatin1(code) + " with its scan; the scan was not used.";
        return "The PR-650's scan could not be read (its header: '" + RefClmtrReplyForMessage(reply.left(kHeader))
            + "'); the scan was not used.";
    }
    QString text = QString::fromLatin1(reply).mid(kHeader);
    PR650ScanPoints read{};
    int count = 0;
    // A record needs only 16 characters, so the last one may arrive without its 17th. A 102nd
    // record is refused before it is read.
    while (text.size() >= 16) {
        if (count == 101)
            return QStringLiteral("PR650 sent back too long a data string, exiting routine.");
        const QString field = text.mid(6, 9);
        const std::optional<double> number = RefClmtrReadingNumber(field);
        if (!number)
            return "The PR-650's scan could not be read (point " + QString::number(count + 1) + ": '"
                + RefClmtrReplyForMessage(reply.mid(kHeader + count * kRecord + 6, 9)) + "'); the scan was not used.";
        // Kept in single precision, as the scan's points are.
        const float value = float(*number * 100000.0);
        if (!std::isfinite(value))
            return QStringLiteral("PR650 sent back a spectral value too large to use, exiting routine.");
        // The pre-increment stores the first record at index 1, so index 0 stays 0.
        read[size_t(++count)] = value;
        text.remove(0, kRecord);
    }
    // A reply that ends early, for example after 100 records, is refused whole.
    if (count != 101)
        return QStringLiteral("PR650 did not acquire 101 points, exiting routine.");
    // points changes only here, so after any refusal the caller keeps its previous scan.
    points = read;
    return {};
}

PR650Scan1nm MakePR650Scan1nm(const PR650ScanPoints& points)
{
    PR650Scan1nm s{};
    // Each pass places point (nm - 380) / 4 + 1, so 384 nm comes from points[2]. It then fills the
    // three nanometres below on a straight line from the previous point: 10 at 380 and 14 at 384
    // give 11, 12 and 13.
    for (int nm = 380; nm <= 780; nm += 4) {
        s[size_t(nm - 380)] = points[size_t((nm - 380) / 4 + 1)];
        if (nm >= 384)
            for (int m = 1; m <= 3; ++m)
                s[size_t(nm - 384 + m)] = s[size_t(nm - 384)] + m * (s[size_t(nm - 380)] - s[size_t(nm - 384)]) / 4;
    }
    // The fits read only the 4 nm points, which stay as they are.
    for (int nm = 380; nm <= 768; nm += 4) {
        std::array<double, 5> out{};
        // out[0] and out[4] are the 4 nm points themselves, so only out[1..3] are copied.
        if (SegmentCubic(s, nm, out, 4))
            for (int m = 1; m <= 3; ++m)
                s[size_t(nm + 4 + m - 380)] = out[size_t(m)];
    }
    return s;
}

long FindPR650ScanPeaks(const PR650Scan1nm& s, std::array<double, 101>& peaks)
{
    long count = 0;
    // Both values carry over from one segment to the next, so a peak at a segment boundary is
    // still found.
    double previous = 1.0, before = 2.0;
    for (int nm = 380; nm <= 768; nm += 4) {
        std::array<double, 9> out{};
        if (!SegmentCubic(s, nm, out, 8))
            continue;
        // out[8] is skipped because it is the next segment's out[0], the same wavelength.
        for (int m = 0; m <= 7; ++m) {
            const double value = out[size_t(m)];
            if (value < previous && previous > before) {
                // The peak is the previous sample, half a nanometre before out[m]. With m = 0 that
                // is the prior segment's out[7], and nm + 3.5 gives that same wavelength.
                peaks[size_t(count++)] = nm + 4 + (m - 1) * 0.5;
                // Stops once index 100 is written, so the 101-entry array is never overrun.
                if (count > 100)
                    return count;
            }
            before = previous;
            previous = value;
        }
    }
    return count;
}

ScanColour PR650ScanColourFigures(const PR650ScanPoints& points)
{
    double X = 0, Y = 0, Z = 0;
    for (size_t i = 1; i <= 101; ++i) {
        // After loading, each table column sums to 1, so X, Y and Z are weighted means of the
        // points.
        X += double(gsinCIE_XYZ_4nm[1][i]) * points[i];
        Y += double(gsinCIE_XYZ_4nm[2][i]) * points[i];
        Z += double(gsinCIE_XYZ_4nm[3][i]) * points[i];
    }
    const double sum = X + Y + Z;
    ScanColour c;
    // A zero or non-finite total leaves x and y at 0, while Y is set regardless.
    if (sum != 0 && std::isfinite(sum)) {
        c.x = X / sum;
        c.y = Y / sum;
    }
    c.Y = 73041.0 * Y;
    return c;
}

int PR650ScanColumn(long step)
{
    // Steps 0 and 1 both fill column 0, so a one-colour scan lands where a four-colour scan's
    // white does.
    switch (step) {
    case 0:
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return -1;
    }
}

long NextPR650ScanStep(long step)
{
    // A four-colour scan runs 1, 2, 3, 4, 5 and a one-colour scan goes from 0 to 5. Step 5, or any
    // other value, stays as it is.
    switch (step) {
    case 0:
    case 4: return 5;
    case 1:
    case 2:
    case 3: return step + 1;
    default: return step;
    }
}

// Reads the globals rather than arguments. It writes 5 summary rows, a heading row, 101 rows of
// the 4 nm table beside the four colour columns, and 401 rows of the 1 nm spectrum.
bool StorePR650Scan(const QString& path, QString* reason)
{
    QStringList lines;
    const QString nine(9, QLatin1Char('\t'));
    auto row = [](const std::array<double, 5>& v) {
        // Element 0 of each summary array is unused; elements 1..4 print at 15 significant digits.
        return Num(v[1], 15) + '\t' + Num(v[2], 15) + '\t' + Num(v[3], 15) + '\t' + Num(v[4], 15);
    };
    lines << nine + "PR-650 Scan file";
    // The extra tab sets each colour heading over its value, past the label column.
    lines << nine + "\tWhite\tRed\tGreen\tBlue";
    lines << nine + "x\t" + row(gdouPR650Scan_x);
    lines << nine + "y\t" + row(gdouPR650Scan_y);
    lines << nine + "Y\t" + row(gdouPR650Scan_Y);
    lines << "nm\tX\tY\tZ\tnm\tWhite\tRed\tGreen\tBlue";
    for (size_t i = 1; i <= 101; ++i) {
        // Row i is 380 + 4 (i - 1) nm, so row 1 is 380 and row 101 is 780.
        const QString nm = QString::number(380 + 4 * (int(i) - 1));
        QString line = nm;
        for (int c = 1; c <= 3; ++c)
            line += '\t' + Num(gsinCIE_XYZ_4nm[size_t(c)][i], 7);
        line += '\t' + nm;
        for (size_t k = 0; k < 4; ++k)
            line += '\t' + Num(gsinPR650ScanByColour[k][i], 7);
        lines << line;
    }
    for (int n = 380; n <= 780; ++n)
        lines << QString::number(n) + '\t' + Num(gdouPR650Scan1nm[size_t(n - 380)], 15);
    // Lines end in CRLF, the last one included.
    return WriteWholeText(path, lines.join("\r\n") + "\r\n", reason);
}
