#pragma once
// The reason a caught failure carries, so that a catch-all keeps a routine's words and
// adds why it failed instead of throwing the why away.
#include <QString>
#include <exception>

// The reason the failure carries (a std::exception's what()), empty when it has none.
QString ReasonOf(const std::exception_ptr& failure);
// The reason of the failure being handled; call it inside a catch block (empty elsewhere).
QString CaughtReason();
// The words, then the reason of the failure being handled on a line of its own.
QString WithCaughtReason(const QString& words);
// A failure's message led by its reason: the reason, a blank line, then the routine's words;
// the guess at a cause (with its own line breaks) follows the words only when there is no reason.
QString ReasonFirst(const QString& reason, const QString& words, const QString& guess);
