#pragma once
// Dates as day numbers counted from 30/12/1899 (midnight is a whole number, the time a fraction), the
// form dates take inside the embedded database so date arithmetic in days works as in Oracle.
#include <QDateTime>

namespace db {

double toDayNumber(const QDateTime& dt);   // local wall-clock time, no time zone shift
QDateTime fromDayNumber(double days);      // rounded to the millisecond

} // namespace db
