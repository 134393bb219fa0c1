#include "platform/db/DayNumber.h"
#include <array>
#include <cmath>
#include <cstring>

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

QDateTime cachedFromDayNumber(double days)
{
    struct Slot {
        quint64 bits = ~quint64(0);
        QDateTime value;
    };
    thread_local std::array<Slot, 16384> cache;
    quint64 bits;
    std::memcpy(&bits, &days, sizeof bits);
    Slot& slot = cache[size_t((bits * 0x9E3779B97F4A7C15ull) >> 50)];   // 2^14 slots
    if (slot.bits != bits) {
        slot.value = fromDayNumber(days);
        slot.bits = bits;
    }
    return slot.value;
}

QDateTime parseDayMonthYear(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* fmt : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
        QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

} // namespace db
