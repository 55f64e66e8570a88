/*
 * Turns a failure into text: a std::exception's trimmed what(), or empty for any other thrown
 * value or none, in which case the joiners fall back on the routine's own words.
 */
#include "platform/CaughtReason.h"

QString ReasonOf(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).trimmed();
    } catch (...) {
        return {};
    }
}

QString CaughtReason() { return ReasonOf(std::current_exception()); }

QString WithCaughtReason(const QString& words)
{
    const QString reason = CaughtReason();
    // A reason equal to the words is not repeated.
    return reason.isEmpty() || reason == words ? words : words + QStringLiteral("\r") + reason;
}

QString ReasonFirst(const QString& reason, const QString& words, const QString& guess)
{
    return reason.isEmpty() ? words + guess : reason + QStringLiteral("\r\r") + words;
}
