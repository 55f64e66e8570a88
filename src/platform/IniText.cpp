#include "platform/IniText.h"

#include <QStringDecoder>
#include <QUrl>

#include <optional>

namespace {

int HexValue(QChar c)
{
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    if (c >= 'a' && c <= 'f')
        return c.unicode() - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// A value as the settings library of another program marks it: a text starting with "@" has
// it doubled, bytes are "@ByteArray(...)" (here text in UTF-8, else Latin-1), a text holding
// a NUL is "@String(...)". Anything else is the text as it stands.
QString PlainValue(const QString& v)
{
    if (!v.startsWith('@'))
        return v;
    if (v.startsWith(QLatin1String("@@")))
        return v.mid(1);
    const auto inside = [&v](QLatin1String mark) -> std::optional<QString> {
        if (v.startsWith(mark) && v.endsWith(')'))
            return v.mid(mark.size(), v.size() - mark.size() - 1);
        return std::nullopt;
    };
    if (const auto bytes = inside(QLatin1String("@ByteArray("))) {
        // Each byte is one character below 256: as the library wrote them.
        for (QChar c : *bytes)
            if (c.unicode() > 0xff)
                return *bytes;
        const QByteArray raw = bytes->toLatin1();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(raw);
        return utf8.hasError() ? *bytes : text;
    }
    if (const auto text = inside(QLatin1String("@String(")))
        return *text;
    if (v == QLatin1String("@Invalid()"))
        return {};
    return v;
}

// A value as the store escapes it; false when a quote or an escape is left open.
bool UnescapeValue(const QString& raw, QString* out)
{
    QString v;
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = raw.size();
    while (i < n) {
        const QChar c = raw.at(i++);
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            break;  // a comment follows
        } else if (c == '\\') {
            if (i >= n)
                return false;
            const QChar e = raw.at(i++);
            switch (e.unicode()) {
            case 'a': v += QChar(7); break;
            case 'b': v += QChar(8); break;
            case 'f': v += QChar(12); break;
            case 'n': v += QChar(10); break;
            case 'r': v += QChar(13); break;
            case 't': v += QChar(9); break;
            case 'v': v += QChar(11); break;
            case 'x': {
                uint code = 0;
                int digits = 0;
                while (i < n && digits < 4 && HexValue(raw.at(i)) >= 0) {
                    code = code * 16 + uint(HexValue(raw.at(i++)));
                    ++digits;
                }
                if (digits == 0)
                    return false;
                v += QChar(char16_t(code));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint code = uint(e.unicode() - '0');
                    for (int digits = 1; digits < 3 && i < n && raw.at(i) >= '0' && raw.at(i) <= '7'; ++digits)
                        code = code * 8 + uint(raw.at(i++).unicode() - '0');
                    v += QChar(char16_t(code));
                } else {
                    v += e;  // \" \' \? \\ and any other: the character itself
                }
            }
        } else {
            v += c;
        }
    }
    if (quoted)
        return false;
    *out = PlainValue(v);
    return true;
}

QString DecodeName(const QString& text) { return QUrl::fromPercentEncoding(text.trimmed().toUtf8()); }

} // namespace

IniReading ReadIniText(const QByteArray& text)
{
    IniReading reading;
    const QString all = QString::fromUtf8(text);
    const QStringList lines = all.split('\n');
    QString section = QStringLiteral("General");  // keys before any section header
    bool skipping = false;  // below a damaged section header: its keys have no section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int number = int(i) + 1;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            skipping = end < 0;
            if (skipping)
                reading.damagedLines.append(number);
            else
                section = DecodeName(line.mid(1, end - 1));
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        QString value;
        if (eq <= 0 || !UnescapeValue(line.mid(eq + 1).trimmed(), &value)) {
            reading.damagedLines.append(number);
            continue;
        }
        if (!skipping)
            reading.entries.append({section, DecodeName(line.left(eq)), value});
    }
    return reading;
}
