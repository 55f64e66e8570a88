#include "link/TypedBox.h"

#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>

QString RefusedNumberMessage(const QString& boxName, const QString& text)
{
    return "\"" + text + "\" in " + boxName + " is not a number (type it without group separators). "
           + boxName + " keeps its last value.";
}

std::optional<double> WholeTypedNumber(const QString& text)
{
    const QString t = text.trimmed();
    for (QLocale locale : {QLocale::c(), QLocale()}) {
        locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = locale.toDouble(t, &ok);
        if (ok && std::isfinite(v))
            return v;
    }
    return std::nullopt;
}

QString EditableText(double value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

bool ReadTypedBox(QLineEdit* box, const QString& boxName, double& value, const QString& message)
{
    const QString text = box->text();
    if (const std::optional<double> v = TypedNumber(text)) {
        value = *v;
        return true;
    }
    box->setText(EditableText(value));
    ShowText(message.isEmpty() ? RefusedNumberMessage(boxName, text) : message, vbOKOnly);
    return false;
}
