// The process-wide clock: a pin from the environment (read once), from the program, or from a database
// that keeps its day; the machine's local time otherwise.
#include "platform/db/Clock.h"

#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"

#include <mutex>

namespace db {

namespace {

enum class PinSource { None, Environment, Program, Database };

struct ClockState {
    std::mutex lock;
    QDateTime pinned;
    PinSource source = PinSource::None;
    bool environmentRead = false;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

// A day without a time is pinned at noon: far from midnight, so "today" holds in any zone change.
QDateTime parsePin(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = parseDayMonthYear(t);
    if (dt.isValid() && t.size() <= 10)
        dt.setTime(QTime(12, 0));
    return dt;
}

void readEnvironmentLocked(ClockState& s)
{
    if (s.environmentRead)
        return;
    const QString text = qEnvironmentVariable(kClockVariable);
    if (text.trimmed().isEmpty()) {
        s.environmentRead = true;
        return;
    }
    // A wrong value fails every reading of the clock: a process must not quietly fall back to the real day.
    const QDateTime dt = parsePin(text);
    if (!dt.isValid())
        throw DatabaseError(QStringLiteral("%1 inválido: '%2' (use dd/mm/aaaa ou dd/mm/aaaa hh:mm:ss)")
                                .arg(QLatin1String(kClockVariable), text));
    s.environmentRead = true;
    s.pinned = dt;
    s.source = PinSource::Environment;
}

} // namespace

QDateTime now()
{
    ClockState& s = state();
    std::lock_guard g(s.lock);
    readEnvironmentLocked(s);
    if (s.source != PinSource::None)
        return s.pinned;
    return QDateTime::currentDateTime();
}

QDate today() { return now().date(); }

bool clockPinned()
{
    ClockState& s = state();
    std::lock_guard g(s.lock);
    readEnvironmentLocked(s);
    return s.source != PinSource::None;
}

void pinClock(const QDateTime& moment)
{
    ClockState& s = state();
    std::lock_guard g(s.lock);
    s.environmentRead = true;   // a program's pin overrides the environment
    s.pinned = moment;
    s.source = moment.isValid() ? PinSource::Program : PinSource::None;
}

void pinClockFromDatabase(const QDateTime& moment)
{
    ClockState& s = state();
    std::lock_guard g(s.lock);
    readEnvironmentLocked(s);
    if (!moment.isValid() || s.source == PinSource::Environment || s.source == PinSource::Program)
        return;
    s.pinned = moment;
    s.source = PinSource::Database;
}

QString pinnedClockText()
{
    ClockState& s = state();
    std::lock_guard g(s.lock);
    readEnvironmentLocked(s);
    if (s.source == PinSource::None)
        return {};
    return s.pinned.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace db
