#include "link/modQfloat.h"

#include "link/FormMyMessageBox.h"
#include "link/GroupMark.h"

#include <QLocale>
#include <cmath>

namespace {

// Sign bit, 15-bit mantissa, exponent byte where 0..128 count up and 129..255 are
// negative: 0x80 is +128 in both 3-byte readers.
double unpack3(const QByteArray& bytes, double mantissaScale)
{
    int b1 = static_cast<unsigned char>(bytes[0]);
    const int b2 = static_cast<unsigned char>(bytes[1]);
    const int b3 = static_cast<unsigned char>(bytes[2]);
    const bool negative = b1 >= 128;
    if (negative)
        b1 -= 128;
    const int e = b3 <= 128 ? b3 : b3 - 256;
    const double v = std::ldexp((b1 * 256 + b2) / mantissaScale, e);
    return negative ? -v : v;
}

bool isNumberChar(QChar c)
{
    const ushort u = c.unicode();
    return u >= 43 && u <= 57 && u != 47;  // + , - . 0-9
}

}  // namespace

double UnpackQ_float(const QByteArray& bytes)
{
    if (bytes.size() < 3) {
        ShowText(QStringLiteral("error in function UnpackQ_float"));
        return 0.0;
    }
    return unpack3(bytes, 32768.0);
}

double UnpackQ_floatMeasurement(const QByteArray& bytes)
{
    if (bytes.size() < 3) {
        ShowText(QStringLiteral("error in function UnpackQ_float"));
        return 0.0;
    }
    return unpack3(bytes, 65536.0);
}

QByteArray PackQ_float(double x, bool* ok)
{
    if (ok)
        *ok = true;
    if (x == 0.0)
        return QByteArray(3, '\0');

    const auto refuse = [ok]() {
        ShowText(QStringLiteral("bad q_string conversion"));
        if (ok)
            *ok = false;
        return QByteArray();
    };
    if (!std::isfinite(x))
        return refuse();

    const bool negative = x < 0.0;
    const double a = std::fabs(x);
    int e = static_cast<int>(std::floor(std::log(a) / std::log(2.0))) + 1;
    double t = std::floor(std::ldexp(a, -e) * 32768.0 + 0.5);
    if (t >= 32768.0) {  // rounding reached 1.0, or the logarithm came out one too small
        t = t / 2.0;
        e = e + 1;
    }
    // Outside 2^-128 .. just below 2^128 the exponent byte would wrap and read back as
    // a wholly different number: too small is zero, too large is refused.
    if (e < -127)
        return QByteArray(3, '\0');
    if (e > 128)
        return refuse();

    int high = static_cast<int>(std::floor(t / 256.0));
    const int low = static_cast<int>(t) - high * 256;
    if (negative)
        high += 128;
    const int expByte = e >= 0 ? e : e + 256;

    QByteArray out(3, '\0');
    out[0] = static_cast<char>(high);
    out[1] = static_cast<char>(low);
    out[2] = static_cast<char>(expByte);
    return out;
}

double Convert_qfloat_String2Real(const QByteArray& text)
{
    if (text.size() < 4) {
        ShowText(QStringLiteral("error in Convert_qfloat_String2Real"));
        return 0.0;
    }
    const auto byteAt = [&text](int i) { return static_cast<int>(static_cast<unsigned char>(text[i])); };
    const int m = byteAt(2) * 256 + byteAt(3);
    int e = byteAt(1);
    if (e >= 128)
        e -= 256;
    const double v = std::ldexp(m / 65536.0, e);
    return byteAt(0) >= 1 ? -v : v;
}

namespace {

// The locale with group separators refused: a "." on a comma desktop (or a "," on a
// point desktop) never turns 95.046 into 95046.
QLocale WithoutGrouping(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

// The end of an exponent ("E-03") that follows a run of number characters ending at n.
qsizetype exponentEnd(const QString& text, qsizetype n)
{
    if (n == 0 || n >= text.size() || (text.at(n) != QLatin1Char('e') && text.at(n) != QLatin1Char('E')))
        return n;
    qsizetype k = n + 1;
    if (k < text.size() && (text.at(k) == QLatin1Char('+') || text.at(k) == QLatin1Char('-')))
        ++k;
    if (k >= text.size() || !text.at(k).isDigit())
        return n;
    while (k < text.size() && text.at(k).isDigit())
        ++k;
    return k;
}

// A mark that groups digits somewhere: a blank of any width, an apostrophe.
bool isAnyGroupMark(QChar c)
{
    return c == QChar(0x20) || c == QChar(0xA0) || c == QChar(0x202F) || c == QChar(0x2009) || c == QLatin1Char('\'')
        || c == QChar(0x2019);
}

// The locale's group separator, or a blank of any width where the locale groups with one;
// for typed text, any mark some desktop groups digits with ("1 500" is never 1).
bool isGroupMark(QChar c, const QLocale& locale, bool typed)
{
    const QString group = locale.groupSeparator();
    if (group == QString(c))
        return true;
    if (typed)
        return isAnyGroupMark(c);
    const auto blank = [](QChar b) { return b == QChar(0x20) || b == QChar(0xA0) || b == QChar(0x202F); };
    return group.size() == 1 && blank(group.at(0)) && blank(c);
}

double TryIn(const QLocale& locale, const QString& text)
{
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    // A Double read from text is always finite; "inf", "nan" and overflow are not numbers here.
    if (!ok || !std::isfinite(v)) {
        gbooCDblOK = false;
        return 0.0;
    }
    gbooCDblOK = true;
    return v;
}

// The tolerant reading: the whole text, else its first run of number characters, else
// (when the locale's mark is not ".") that run with "." read as the locale's mark.
double Tolerant(const QString& text, const QLocale& locale, bool typed)
{
    gbooCDblOK = false;
    if (text.isEmpty() || (typed && HasPointGroupMark(text, locale)))
        return 0.0;

    double v = TryIn(locale, text);
    if (gbooCDblOK)
        return v;

    QString rest = text;
    while (!rest.isEmpty() && !isNumberChar(rest.at(0)))
        rest = rest.mid(1).left(100);
    if (rest.isEmpty())
        return 0.0;

    qsizetype n = 0;
    while (n < rest.size() && isNumberChar(rest.at(n)))
        ++n;
    n = exponentEnd(rest, n);
    // A group separator between digits ("1 234,5" on a French desktop) is refused, not read as 1.
    if (n + 1 < rest.size() && isGroupMark(rest.at(n), locale, typed) && rest.at(n + 1).isDigit())
        return 0.0;
    QString run = rest.left(n);
    if (run.contains(QStringLiteral("--")))
        return 0.0;

    v = TryIn(locale, run);
    if (gbooCDblOK)
        return v;

    const QString mark = locale.decimalPoint();
    if (mark == QStringLiteral("."))
        return 0.0;
    run.replace(QLatin1Char('.'), mark);
    return TryIn(locale, run);
}

}  // namespace

double TryCDbl(const QString& text) { return TryIn(WithoutGrouping(QLocale()), text); }

double Safe_CDbl(const QString& text) { return Tolerant(text, WithoutGrouping(QLocale()), true); }

std::optional<double> TypedNumber(const QString& text)
{
    const double v = Safe_CDbl(text);
    if (!gbooCDblOK)
        return std::nullopt;
    return v;
}

double DeviceCDbl(const QString& text) { return Tolerant(text, WithoutGrouping(QLocale::c()), false); }

double FileCDbl(const QString& text)
{
    const double v = Tolerant(text, WithoutGrouping(QLocale::c()), false);
    if (gbooCDblOK)
        return v;
    return Safe_CDbl(text);
}

QByteArray ConvertReal2_qfloatString(double x, bool* ok)
{
    if (ok)
        *ok = true;
    const char sign = x < 0 ? 1 : 0;
    x = std::fabs(x);
    // Four zero bytes would read back as 0: a value too large is refused, not zeroed.
    if (!std::isfinite(x) || x > std::ldexp(1.0, 126)) {
        ShowText(QStringLiteral("error in function ConvertReal2_qfloatString"));
        if (ok)
            *ok = false;
        return QByteArray();
    }
    if (x < std::ldexp(1.0, -126))
        return QByteArray(4, '\0');
    int e = static_cast<int>(std::floor(std::log(x) / std::log(2.0))) + 1;
    double f = std::floor(x / std::exp(e * std::log(2.0)) * 65536.0 + 0.5);
    if (f >= 65536.0) {
        f = std::floor(f / 2.0);
        e = e + 1;
    }
    const int fi = static_cast<int>(f);
    QByteArray out(4, '\0');
    out[0] = sign;
    out[1] = static_cast<char>(e < 0 ? e + 256 : e);
    out[2] = static_cast<char>(fi / 256);
    out[3] = static_cast<char>(fi % 256);
    return out;
}

bool HasPointGroupMark(const QString& text, const QLocale& locale)
{
    if (locale.groupSeparator() != QStringLiteral("."))
        return false;
    const auto digit = [&text](qsizetype i) { return i >= 0 && i < text.size() && text.at(i).isDigit(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('.') || !digit(i - 1))
            continue;
        // After a lone 0 ("0.329") the point cannot group: no grouped number starts with 0.
        if (!digit(i - 2) && text.at(i - 1) == QLatin1Char('0'))
            continue;
        qsizetype end = i + 1;
        while (digit(end))
            ++end;
        if (end - i - 1 == 3)
            return true;
    }
    return false;
}
