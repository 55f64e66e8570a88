#pragma once
// Numbers the user types into a box. A text the reader refuses (a group separator, no
// number at all) is said, naming the box, and the box keeps its last good value: it is never
// taken as 0 without a word.
#include <QString>
#include <optional>

class QLineEdit;

// The message for a refused text in the box of that name.
QString RefusedNumberMessage(const QString& boxName, const QString& text);
// The message for a typed text that is no date, in the box of that name.
QString RefusedDateMessage(const QString& boxName, const QString& text);
// The box's number into value. On a refused text shows message (RefusedNumberMessage when
// empty), puts value back into the box (ungrouped, the desktop's mark, shortest form) and
// returns false with value unchanged.
bool ReadTypedBox(QLineEdit* box, const QString& boxName, double& value, const QString& message = {});
// A typed text that is a number and nothing else (blanks aside): "." or the desktop's
// decimal mark, no group separator. For boxes the window also fills in the desktop's mark.
std::optional<double> WholeTypedNumber(const QString& text);
// A value as an editable box shows it: the desktop's mark, no group separator, as few
// digits as give the value back.
QString EditableText(double value);
