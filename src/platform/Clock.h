#pragma once
// The wall clock the program stamps its files with; tests fix it.
#include <QDateTime>

QDateTime CurrentDateTime();
// Fixes the clock at the given moment; an invalid moment lets it run again.
void SetFixedClock(const QDateTime& moment);

// A steady reading in milliseconds for spans of time, which a change of the wall clock
// does not upset (the time seam's clock). Tests fix it; a negative value lets it run again.
qint64 MonotonicMs();
void SetFixedMonotonicMs(qint64 ms);

// Named formats of the data files, in English whatever the host's language:
// "medium date" (03-Apr-93) and "medium time" (05:34 PM).
QString MediumDate(const QDateTime& moment);
QString MediumTime(const QDateTime& moment);

// The locale's forms for a file's date and time columns: the short date ("3/5/24") and the
// time with seconds and without a zone ("9:07:03 AM"), in single-byte blanks.
QString LocaleDateText(const QDateTime& moment);
QString LocaleTimeText(const QDateTime& moment);

// The desktop's date with the month's name and without the weekday ("December 14, 2026",
// "14. Dezember 2026") and its time with seconds ("2:43:19 PM", "14:43:19"): for the moments
// the program shows on its pages and in its messages; files keep their own formats.
QString DesktopMomentText(const QDateTime& moment);
