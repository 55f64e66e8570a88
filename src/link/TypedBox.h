#pragma once
// Numbers the user types into a box. A text the reader refuses (a group separator, no
// number at all) is said, naming the box, and the box keeps its last good value: it is never
// taken as 0 without a word.
#include <QList>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;

// The message for a refused text in the box of that name.
QString RefusedNumberMessage(const QString& boxName, const QString& text);
// The message for a typed text that is no date, in the box of that name.
QString RefusedDateMessage(const QString& boxName, const QString& text);
// The box's number into value. On a refused text shows message (RefusedNumberMessage when
// empty), puts value back into the box (ungrouped, the desktop's mark, shortest form) and
// returns false with value unchanged.
bool ReadTypedBox(QLineEdit* box, const QString& boxName, double& value, const QString& message = {});
// As ReadTypedBox, for an editable combo box.
bool ReadTypedBox(QComboBox* box, const QString& boxName, double& value, const QString& message = {});
// As ReadTypedBox, for a box whose empty text stands for 0.
bool ReadTypedBoxOrZero(QLineEdit* box, const QString& boxName, double& value);
// A typed text that stands for 0 when empty: its number, or nothing after saying that the box
// of that name refuses it (the caller puts its last good value back).
std::optional<double> TypedNumberOrZeroOrSay(const QString& text, const QString& boxName);
// A typed text's number, or nothing after saying that the box of that name refuses it.
std::optional<double> TypedNumberOrSay(const QString& text, const QString& boxName);
// A typed text that is a number and nothing else (blanks aside): "." or the desktop's
// decimal mark, no group separator ("1.500" where "." groups digits is refused). For boxes
// the window also fills in the desktop's mark.
std::optional<double> WholeTypedNumber(const QString& text);
// Keeps each box's last good text: what the program last put in it, or a typed text last
// read from it as a number.
void KeepGoodTexts(const QList<QLineEdit*>& boxes);
// The box's number (an empty box is 0), or nothing after saying that the box of that name
// refuses the text typed in it and showing its last good text again (KeepGoodTexts). A text
// the program put in reads as Safe_CDbl reads it.
std::optional<double> EditedBoxNumber(QLineEdit* box, const QString& boxName);
// For a box read at every keystroke: the value it held before the user's current edit began
// (from the edit's first keystroke until Enter, leaving the box or a text the program puts
// in), else current.
double ValueBeforeEdit(QLineEdit* box, double current);
// As ReadTypedBox (ReadTypedBoxOrZero with emptyIsZero) for a box read at every keystroke: on
// a refusal value becomes, and the box shows again, ValueBeforeEdit, never a prefix read a
// keystroke earlier ("7" of "7'5").
bool ReadKeystrokeBox(QLineEdit* box, const QString& boxName, double& value, bool emptyIsZero = false);
// A value as an editable box shows it: the desktop's mark, no group separator, as few
// digits as give the value back.
QString EditableText(double value);
