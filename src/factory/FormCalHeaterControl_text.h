#pragma once
// Small helpers the heater window's files share.
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"

#include <QLineEdit>
#include <optional>

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <stdexcept>
#include <functional>

namespace heater_window {

inline const QString kHeatMayBeOn = QStringLiteral("Heat may be ON");
inline const QString kNoHeaterOffConfirmed = QStringLiteral("Heater did not confirm OFF. Switch it off by hand.");

// Runs a procedure's body; a failure shows the report and ends only that procedure.
inline void Trap(const QString& report, const std::function<void()>& body) { TrapFailures(report, body)(); }

// A number in a line of the window's own program or an instrument's reply: leading blanks
// skipped, read up to the first character that is not part of a number; none gives 0. "."
// is the decimal point whatever the locale.
inline double LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// A number the user typed into a box: "." or the desktop's mark. A text the reader refuses
// (a group separator, no number) is said, naming the box, and nothing is returned.
inline std::optional<double> TypedBoxNumber(const QLineEdit* box, const QString& name)
{
    const std::optional<double> v = TypedNumber(box->text());
    if (!v)
        ShowText(RefusedNumberMessage(name, box->text()), vbOKOnly);
    return v;
}

// A number rounded to a whole one, halves to even; one beyond the 32-bit range is a fault
// of the procedure, as the original's overflow was.
inline long RoundToLong(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw std::overflow_error("overflow");
    return long(r);
}

} // namespace heater_window
