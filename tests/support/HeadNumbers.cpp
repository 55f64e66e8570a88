/*
 * Packs and unpacks the head's 3-byte numbers, and builds a user record of them after its fixed
 * text fields. UserRecordValue reads one value back by its place.
 */
#include "support/HeadNumbers.h"

#include <cmath>

QByteArray HeadFloat3Bytes(double v)
{
    if (v == 0)
        return QByteArray(3, '\0');
    const double a = std::fabs(v);
    // e makes a / 2^e fall in [0.5, 1), and the mantissa is rounded to 15 bits. When rounding
    // reaches 32768 it is halved and the exponent raised. Example: 1.0 gives e = 1 and t = 16384,
    // so the bytes are 0x40, 0x00, 0x01.
    int e = int(std::floor(std::log(a) / std::log(2.0))) + 1;
    double t = std::floor(a / std::ldexp(1.0, e) * 32768 + 0.5);
    if (t >= 32768) {
        t /= 2;
        ++e;
    }
    const int m = int(t);
    QByteArray b;
    b.append(char(m / 256 + (v < 0 ? 128 : 0)));
    b.append(char(m % 256));
    // A negative exponent is stored as e + 256.
    b.append(char(e >= 0 ? e : e + 256));
    return b;
}

double HeadFloat3Value(const QByteArray& bytes)
{
    int hi = quint8(bytes.at(0));
    const bool negative = hi >= 128;
    if (negative)
        hi -= 128;
    const int eb = quint8(bytes.at(2));
    // An exponent byte above 128 is read back as negative.
    const double v = (hi * 256 + quint8(bytes.at(1))) / 32768.0 * std::ldexp(1.0, eb <= 128 ? eb : eb - 256);
    return negative ? -v : v;
}

QByteArray UserRecordBytes(const UserRecordValues& r)
{
    QByteArray out = r.name.toLatin1().left(16).leftJustified(16, ' ');
    out += r.multiSpecName.toLatin1().left(4).leftJustified(4, ' ');
    out += "//";
    out.append(char(2 * r.multiSpecCount + (r.uvTolerance ? 1 : 0)));
    for (double v : r.measured)
        out += HeadFloat3Bytes(v);
    for (double v : r.spec)
        out += HeadFloat3Bytes(v);
    for (double v : r.rgb)
        out += HeadFloat3Bytes(v);
    for (double v : r.correction)
        out += HeadFloat3Bytes(v);
    return out;
}

// Values start after 16 + 4 + 2 + 1 = 23 header bytes, three bytes each, with k counted from 1. So
// value 1 is bytes 23 to 25, and value 2 starts at 26.
double UserRecordValue(const QByteArray& record, int k) { return HeadFloat3Value(record.mid(23 + 3 * (k - 1), 3)); }
