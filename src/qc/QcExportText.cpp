#include "qc/QcExportText.h"

#include "platform/FileWrites.h"
#include "qc/QcGridModel.h"

#include <QTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {
// A text in UTF-8; the usual ASCII text is copied as it is.
void Append(std::string& out, const QString& text)
{
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    qsizetype i = 0;
    while (i < n && c[i].unicode() < 0x80)
        ++i;
    if (i == n) {
        const size_t at = out.size();
        out.resize(at + n);
        for (qsizetype k = 0; k < n; ++k)
            out[at + k] = char(c[k].unicode());
        return;
    }
    const QByteArray utf8 = FileBytes(text);
    out.append(utf8.constData(), utf8.size());
}

const double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
} // namespace

QcExportText::QcExportText(const QLocale& locale)
    : m_locale(locale)
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_point = FileBytes(m_locale.decimalPoint());
    m_minus = FileBytes(m_locale.negativeSign());
    m_shortRoad = m_locale.zeroDigit() == QStringLiteral("0") && !m_point.isEmpty() && !m_minus.isEmpty();
}

// QLocale's 'g' with 15 digits is the 15-digit correct rounding, trailing zeros dropped,
// written plainly for decimal exponents -4 to 14. Any decimal of at most 15 significant
// digits that reads back as the double is that rounding (15 digits are finer than half a
// step of 15-digit decimals, so nothing lies halfway). Such a decimal is sought first as
// k / 10^m with small m (table values such as 0.1978, 6504 or -0.0031), then as the
// shortest digits that read back. With 16 or 17 of those the rounding to 15 is taken from
// the exact value; only a value of exactly 16 digits ending in 5 lies halfway, and that
// one, like the exponential form, is left to QLocale.
void QcExportText::AppendNumber(std::string& out, double v) const
{
    if (!m_shortRoad || !std::isfinite(v)) {
        Append(out, m_locale.toString(v, 'g', 15));
        return;
    }
    if (v == 0) {
        out += '0';   // QLocale writes -0 as 0 too
        return;
    }
    const double a = std::fabs(v);
    char buf[40];
    char digits[24];
    int n = 0, exponent = 0;
    bool found = false;
    if (a >= 1e-4 && a < 1e15) {
        for (int m = 0; m < int(std::size(kTens)); ++m) {
            const double k = std::nearbyint(a * kTens[m]);
            if (k >= 1e15)
                break;
            if (k / kTens[m] == a) {
                const auto r = std::to_chars(digits, digits + sizeof digits, quint64(k));
                n = int(r.ptr - digits);
                exponent = n - 1 - m;
                while (n > 1 && digits[n - 1] == '0')
                    --n;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        auto take = [&](std::to_chars_result r) {
            const char* e = static_cast<const char*>(memchr(buf, 'e', r.ptr - buf));
            n = 0;
            for (const char* p = buf; p < e; ++p)
                if (*p != '.')
                    digits[n++] = *p;
            // The exponent as to_chars writes it: a sign and at least two digits.
            int x = 0;
            for (const char* p = e + 2; p < r.ptr; ++p)
                x = 10 * x + (*p - '0');
            exponent = e[1] == '-' ? -x : x;
        };
        take(std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific));
        if (n > 15) {
            if (n == 16 && digits[15] == '5') {
                Append(out, m_locale.toString(v, 'g', 15));
                return;
            }
            take(std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14));
            while (n > 1 && digits[n - 1] == '0')
                --n;
        }
    }
    if (exponent < -4 || exponent > 14) {
        Append(out, m_locale.toString(v, 'g', 15));
        return;
    }
    if (v < 0)
        out.append(m_minus.constData(), m_minus.size());
    const int point = exponent + 1;   // digits before the decimal separator
    if (point <= 0) {
        out += '0';
        out.append(m_point.constData(), m_point.size());
        out.append(-point, '0');
        out.append(digits, n);
    } else if (point < n) {
        out.append(digits, point);
        out.append(m_point.constData(), m_point.size());
        out.append(digits + point, n - point);
    } else {
        out.append(digits, n);
        out.append(point - n, '0');
    }
}

void QcExportText::AppendNumber(std::string& out, qint64 v) const
{
    if (!m_shortRoad) {
        Append(out, m_locale.toString(v));
        return;
    }
    char buf[24];
    if (v < 0)
        out.append(m_minus.constData(), m_minus.size());
    // The magnitude as unsigned, so that the lowest value has one too.
    const quint64 magnitude = v < 0 ? 0 - quint64(v) : quint64(v);
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    out.append(buf, r.ptr - buf);
}

void QcExportText::AppendValue(std::string& out, const QVariant& v) const
{
    if (v.isNull())
        return;
    switch (v.typeId()) {
    case QMetaType::Double:
        AppendNumber(out, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
        AppendNumber(out, v.toLongLong());
        return;
    default:
        Append(out, v.toString());
    }
}

void QcExportText::AppendDate(std::string& out, const QVariant& v)
{
    if (v.isNull())
        return;
    const QString iso = v.toString();
    if (iso != m_lastDate || m_lastDateText.isNull()) {
        const QString day = QcShortDate(iso);
        const QTime t = iso.size() > 10 ? QTime::fromString(iso.mid(11), Qt::ISODate) : QTime();
        m_lastDateText =
            FileBytes(t.isValid() && t != QTime(0, 0) ? day + " " + QLocale().toString(t, QLocale::ShortFormat) : day);
        m_lastDate = iso;
    }
    out.append(m_lastDateText.constData(), m_lastDateText.size());
}
