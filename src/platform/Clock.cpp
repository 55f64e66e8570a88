#include "platform/Clock.h"

#include <QLocale>

namespace {
QDateTime g_fixed;
}

QDateTime CurrentDateTime() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void SetFixedClock(const QDateTime& moment) { g_fixed = moment; }

QString MediumDate(const QDateTime& moment) { return QLocale::c().toString(moment, QStringLiteral("dd-MMM-yy")); }

QString MediumTime(const QDateTime& moment) { return QLocale::c().toString(moment, QStringLiteral("hh:mm AP")); }
