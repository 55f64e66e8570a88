#include "link/TypedBox.h"

#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "link/GroupMark.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace {
// "<text> in <box> is not <what> (<how>). <Box> keeps its last value.": the second sentence
// starts with the box's name, with a capital as a sentence does.
QString RefusedMessage(const QString& boxName, const QString& text, const QString& what, const QString& how)
{
    return "\"" + text + "\" in " + boxName + " is not " + what + " (" + how + "). " + boxName.left(1).toUpper()
           + boxName.mid(1) + " keeps its last value.";
}
} // namespace

QString RefusedNumberMessage(const QString& boxName, const QString& text)
{
    // A point that may group digits before an exponent ("1.234E-03" where "." groups): there
    // is no separator to take out, the desktop's decimal mark is what fits.
    const QString t = text.trimmed();
    if (HasPointGroupMark(t, QLocale()) && t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return RefusedMessage(boxName, text, QStringLiteral("a number"),
                              "type it with \"" + QString(QLocale().decimalPoint()) + "\" as its decimal mark");
    return RefusedMessage(boxName, text, QStringLiteral("a number"), QStringLiteral("type it without group separators"));
}

QString RefusedDateMessage(const QString& boxName, const QString& text)
{
    return RefusedMessage(boxName, text, QStringLiteral("a date"), "type it as " + QLocale().dateFormat(QLocale::ShortFormat));
}

std::optional<double> WholeTypedNumber(const QString& text)
{
    const QString t = text.trimmed();
    // "1.500" on a desktop that groups with "." is 1500 written grouped: refused, not 1.5.
    if (HasPointGroupMark(t, QLocale()))
        return std::nullopt;
    for (QLocale locale : {QLocale::c(), QLocale()}) {
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = locale.toDouble(t, &ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

bool ReadTypedBoxOrZero(QLineEdit* box, const QString& boxName, double& value)
{
    const std::optional<double> v = TypedNumberOrZeroOrSay(box->text(), boxName);
    if (!v) {
        box->setText(EditableText(value));
        return false;
    }
    value = *v;
    return true;
}

std::optional<double> TypedNumberOrZeroOrSay(const QString& text, const QString& boxName)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return TypedNumberOrSay(text, boxName);
}

std::optional<double> TypedNumberOrSay(const QString& text, const QString& boxName)
{
    const std::optional<double> v = TypedNumber(text);
    if (!v)
        ShowText(RefusedNumberMessage(boxName, text), vbOKOnly);
    return v;
}

namespace {
const char* const kGoodText = "lastGoodText";
} // namespace

void KeepGoodTexts(const QList<QLineEdit*>& boxes)
{
    for (QLineEdit* box : boxes) {
        box->setProperty(kGoodText, box->text());
        // setText clears the modified flag: a text the program puts in is a good one.
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
            if (!box->isModified())
                box->setProperty(kGoodText, text);
        });
    }
}

std::optional<double> EditedBoxNumber(QLineEdit* box, const QString& boxName)
{
    // The program's own text (" -- ", "need Yw") is no typing: it reads as it always did.
    if (!box->isModified())
        return Safe_CDbl(box->text());
    const std::optional<double> v = TypedNumberOrZeroOrSay(box->text(), boxName);
    if (v) {
        box->setProperty(kGoodText, box->text());
        box->setModified(false);
    } else {
        box->setText(box->property(kGoodText).toString());
    }
    return v;
}

namespace {
const char* const kEditStart = "valueBeforeEdit";
} // namespace

double ValueBeforeEdit(QLineEdit* box, double current)
{
    if (!box->isModified()) {
        box->setProperty(kEditStart, QVariant());   // the program's own text ends any edit
        return current;
    }
    const QVariant before = box->property(kEditStart);
    if (before.isValid())
        return before.toDouble();
    box->setProperty(kEditStart, current);
    if (!box->property("editEndWatched").toBool()) {
        box->setProperty("editEndWatched", true);
        QObject::connect(box, &QLineEdit::editingFinished, box, [box] { box->setProperty(kEditStart, QVariant()); });
    }
    return current;
}

bool ReadKeystrokeBox(QLineEdit* box, const QString& boxName, double& value, bool emptyIsZero)
{
    const double before = ValueBeforeEdit(box, value);
    const QString text = box->text();
    if (emptyIsZero && text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    if (const std::optional<double> v = TypedNumber(text)) {
        value = *v;
        return true;
    }
    value = before;
    box->setProperty(kEditStart, QVariant());   // what follows the put-back text is a new edit
    box->setText(EditableText(value));
    ShowText(RefusedNumberMessage(boxName, text), vbOKOnly);
    return false;
}

QString EditableText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

namespace {
// The text's number into value; on a refusal the box is given value back, then the message.
template <typename PutBack>
bool ReadTyped(const QString& text, const QString& boxName, double& value, const QString& message, PutBack putBack)
{
    if (const std::optional<double> v = TypedNumber(text)) {
        value = *v;
        return true;
    }
    putBack(EditableText(value));
    ShowText(message.isEmpty() ? RefusedNumberMessage(boxName, text) : message, vbOKOnly);
    return false;
}
} // namespace

bool ReadTypedBox(QLineEdit* box, const QString& boxName, double& value, const QString& message)
{
    return ReadTyped(box->text(), boxName, value, message, [box](const QString& t) { box->setText(t); });
}

bool ReadTypedBox(QComboBox* box, const QString& boxName, double& value, const QString& message)
{
    return ReadTyped(box->currentText(), boxName, value, message, [box](const QString& t) { box->setEditText(t); });
}
