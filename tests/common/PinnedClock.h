#pragma once
// A test's own day: while a PinnedClock lives, the process clock (and so SYSDATE of connections without a
// pin of their own) and every command the test starts see that day at noon, whatever day the test runs.
#include "platform/db/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

class PinnedClock {
public:
    explicit PinnedClock(const QDate& day) : moment_(day, QTime(12, 0))
    {
        db::pinClock(moment_);
        qputenv(db::kClockVariable, text().toUtf8());
    }
    ~PinnedClock()
    {
        db::pinClock(QDateTime());
        qunsetenv(db::kClockVariable);
    }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    QDate day() const { return moment_.date(); }
    // As a connection's PINNED CLOCK parameter takes it.
    QString text() const { return moment_.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

private:
    QDateTime moment_;
};
