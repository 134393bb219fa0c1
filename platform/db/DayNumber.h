#pragma once
// Dates as day numbers counted from 30/12/1899 (midnight is a whole number, the time a fraction), the
// form dates take inside the embedded database so date arithmetic in days works as in Oracle.
#include <QDateTime>

namespace db {

double toDayNumber(const QDateTime& dt);   // local wall-clock time, no time zone shift
QDateTime fromDayNumber(double days);      // rounded to the millisecond
// fromDayNumber through a cache of recent conversions: building a local QDateTime asks the C library for
// the zone's offset, and the dates of a result repeat a lot.
QDateTime cachedFromDayNumber(double days);
// "dd/mm/yyyy", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy hh:mm:ss" (dates kept as text); invalid otherwise.
QDateTime parseDayMonthYear(const QString& text);

} // namespace db
