#pragma once
// The one clock of the system: every "now" (SYSDATE on both engines, dates the screens and commands bind,
// mail and report stamps) comes from here. Unpinned it is the machine's clock; a pin fixes it for the
// whole process, so a demo or a test sees the same day whatever day it runs.
#include <QDateTime>

namespace db {

// The pinned moment, or the machine's local time.
QDateTime now();
QDate today();

// Whether the clock is pinned (by FOLLOWUP_NOW, by pinClock, or by a database that keeps its day).
bool clockPinned();

// Pins the clock for the process; an invalid value unpins it. A pin made here overrides the environment.
void pinClock(const QDateTime& moment);

// A database that keeps its own day (a demo built with --keep-today) pins the clock when it is opened,
// unless the process was pinned already: the environment and pinClock win.
void pinClockFromDatabase(const QDateTime& moment);

// "dd/mm/yyyy hh:nn:ss" of the pinned moment, empty when unpinned: what a connection passes to its engine.
QString pinnedClockText();

// The environment variable that pins the clock: FOLLOWUP_NOW=dd/mm/yyyy[ hh:nn[:ss]] (a day alone is noon,
// so date arithmetic never crosses midnight by a time zone's change).
inline constexpr const char* kClockVariable = "FOLLOWUP_NOW";

} // namespace db
