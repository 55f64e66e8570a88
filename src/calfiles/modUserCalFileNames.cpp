/*
 * Checks the head's "D7" name-list reply and repairs it into gstr96UserNames. It locates the echo,
 * drops bytes before it, and pads fields lost in transit with fillers. It then turns single
 * 20-character fields into list row text, including the rows shown before the head's list arrives.
 */
#include "calfiles/modUserCalFileNames.h"

#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"

namespace {
constexpr int kMaxEchoPos = 42;    // an echo further in means the reply is lost
constexpr int kMinLength = 1882;   // the echo and 94 whole fields
const QString kFiller = QStringLiteral("Missed Name_________");
} // namespace

NameListCheck CheckAndRepairUserCalFileNames(const QByteArray& reply)
{
    const QString text = QString::fromLatin1(reply);
    // indexOf gives -1 when there is no echo, so p is the 1-based echo position or 0.
    const qsizetype p = text.indexOf(QLatin1String("D7")) + 1;
    if (p == 0)
        return NameListCheck::NoEcho;
    // With the echo at the very start, the text is taken whole, with no length check.
    if (p == 1) {
        gstr96UserNames = text;
        return NameListCheck::Accepted;
    }
    // An echo beyond position 42 leaves the text empty, which counts as Garbled.
    QString names = p <= kMaxEchoPos ? text.mid(p - 1, kNameListReplyLen) : QString();
    if (names.size() < kMinLength)
        return NameListCheck::Garbled;
    // A field lost in transit shows as a filler, appended where the text ends.
    if (names.size() < kMinLength + kNameFieldLen)
        names += kFiller + kFiller;
    if (names.size() < kMinLength + 2 * kNameFieldLen)
        names += kFiller;
    gstr96UserNames = names;
    return NameListCheck::Accepted;
}

QString NameFieldOfFile(int fileNo)
{
    // File n's field starts at 0-based index (n - 1) x 20 + 2, just after the echo.
    return gstr96UserNames.mid((fileNo - 1) * kNameFieldLen + 2, kNameFieldLen).leftJustified(kNameFieldLen, ' ');
}

QString NameFieldText(const QString& field)
{
    const QString full = field.leftJustified(kNameFieldLen, ' ');
    const QString name = full.left(16), multiSpec = full.mid(16, 4);
    // A first character of code 255 marks an erased slot.
    if (name.at(0).unicode() == 255)
        return QStringLiteral("Blank");
    return multiSpec == QLatin1String("    ") ? name : name + "-" + multiSpec;
}

QString ListRowText(int row, const QString& text, int gap)
{
    // Example: row 3 with gap 1 gives "3  name", and row 10 gives "10 name".
    return QString::number(row) + QString(gap + (row < 10 ? 1 : 0), ' ') + text;
}

QStringList PreliminaryNameListRows()
{
    if (gstrFactoryCalFileName.isEmpty())
        return {};
    QStringList rows{ListRowText(0, gstrFactoryCalFileName, 1)};
    for (int n = 1; n <= 10; ++n)
        rows << ListRowText(n, NameFieldText(gstrTenUserColorMatrixNames.mid((n - 1) * kNameFieldLen, kNameFieldLen)), 1);
    return rows << QStringLiteral("11") << QStringLiteral("12");
}
