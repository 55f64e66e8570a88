#include "platform/IniText.h"

#include <QUrl>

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
    if (v.startsWith(QLatin1String("@@")))
        v.remove(0, 1);
    *out = v;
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
