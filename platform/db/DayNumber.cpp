#include "platform/db/DayNumber.h"
#include <cmath>

namespace db {

static const QDate kEpoch(1899, 12, 30);

double toDayNumber(const QDateTime& dt)
{
    const double days = double(kEpoch.daysTo(dt.date()));
    const double ms = double(dt.time().msecsSinceStartOfDay());
    return days + ms / 86400000.0;
}

QDateTime fromDayNumber(double days)
{
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    QDate date = kEpoch.addDays(qint64(whole));
    if (ms >= 86400000) { date = date.addDays(1); ms -= 86400000; }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace db
