#include "platform/db/DayNumber.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <pthread.h>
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
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    const QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid())
        return dt;
    // A wall-clock time that a clock change skipped (summer time that began at midnight): read on the
    // clock from before the change, as the clock after it shows that moment, so the day stays the day.
    const int offsetBefore = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

namespace {

struct DateSlot {
    quint64 bits = ~quint64(0);
    QDateTime value;
};
// Values with a time of day are spread by a hash. Whole days (most stored dates) have slots of their own
// in day order: the dates of a result lie close together, so their slots share cache lines.
constexpr size_t kTimedSlots = 16384;
constexpr size_t kDaySlots = 8192;   // about 22 years of consecutive days
constexpr size_t kDateSlots = kTimedSlots + kDaySlots;

DateSlot& slotFor(DateSlot* cache, double days, quint64 bits)
{
    if (days > -1e9 && days < 1e9) {
        const qint64 whole = qint64(days);
        if (double(whole) == days)
            return cache[kTimedSlots + (size_t(whole) & (kDaySlots - 1))];
    }
    return cache[size_t((bits * 0x9E3779B97F4A7C15ull) >> 50)];   // 2^14 slots
}

// The cache of the first thread that converts (the user-interface thread, in practice) is a plain global,
// reached without a thread-local lookup per value; any other thread keeps its own.
std::atomic<pthread_t> cacheOwner{};
std::atomic<bool> cacheOwned{false};
DateSlot* ownerCache = nullptr;

DateSlot* cacheOfThisThread()
{
    const pthread_t self = pthread_self();
    if (cacheOwned.load(std::memory_order_acquire)) {
        if (pthread_equal(cacheOwner.load(std::memory_order_relaxed), self))
            return ownerCache;
    } else {
        static std::mutex claim;
        std::lock_guard<std::mutex> lock(claim);
        if (!cacheOwned.load(std::memory_order_relaxed)) {
            ownerCache = new DateSlot[kDateSlots];   // lives as long as the process
            cacheOwner.store(self, std::memory_order_relaxed);
            cacheOwned.store(true, std::memory_order_release);
            return ownerCache;
        }
        if (pthread_equal(cacheOwner.load(std::memory_order_relaxed), self))
            return ownerCache;
    }
    thread_local std::unique_ptr<DateSlot[]> own(new DateSlot[kDateSlots]);
    return own.get();
}

} // namespace

QDateTime cachedFromDayNumber(double days)
{
    quint64 bits;
    std::memcpy(&bits, &days, sizeof bits);
    DateSlot& slot = slotFor(cacheOfThisThread(), days, bits);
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
