// The one clock: pinned by the environment for a whole process (a day alone is noon), by the program, or by
// a connection of its own; SYSDATE follows it; a wrong pin fails instead of falling back to the real day.
#include "DbFixture.h"
#include "platform/db/Clock.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Query.h"

#include <cstdlib>

using namespace db;

namespace {

QDateTime sysdate(const QString& dbName = QStringLiteral("Data_Base"))
{
    Query q(dbName);
    q.setSql(QStringLiteral("SELECT SYSDATE D FROM DUAL"));
    q.open();
    const QVariant v = q.field(0).value();
    return v.typeId() == QMetaType::Double ? fromDayNumber(v.toDouble()) : v.toDateTime();
}

} // namespace

// Each case runs in a process of its own (ctest), so the environment is read fresh.
TEST(Clock, TheEnvironmentPinsTheProcessAndAProgramPinWins)
{
    qputenv(kClockVariable, "29/02/2028");
    EXPECT_TRUE(clockPinned());
    EXPECT_EQ(now(), QDateTime(QDate(2028, 2, 29), QTime(12, 0)));
    EXPECT_EQ(today(), QDate(2028, 2, 29));
    EXPECT_EQ(pinnedClockText(), QStringLiteral("29/02/2028 12:00:00"));

    // A database that keeps its own day does not override a process that was told its day.
    pinClockFromDatabase(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
    EXPECT_EQ(today(), QDate(2028, 2, 29));

    pinClock(QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(now(), QDateTime(QDate(2027, 12, 31), QTime(23, 59, 59)));
    pinClock(QDateTime());
    EXPECT_FALSE(clockPinned());
    EXPECT_LE(std::abs(now().secsTo(QDateTime::currentDateTime())), 60);
    qunsetenv(kClockVariable);
}

TEST(Clock, AWrongPinFailsEveryReading)
{
    qputenv(kClockVariable, "31/02/2027");
    EXPECT_THROW(now(), DatabaseError);
    EXPECT_THROW(today(), DatabaseError);
    qunsetenv(kClockVariable);
}

TEST_F(DbTest, SysdateFollowsTheProcessClockUnlessTheConnectionHasItsOwn)
{
    rawExec("CREATE TABLE DUAL (DUMMY TEXT); INSERT INTO DUAL VALUES ('X');");
    pinClock(QDateTime(QDate(2028, 2, 29), QTime(8, 15)));
    EXPECT_EQ(sysdate(), QDateTime(QDate(2028, 2, 29), QTime(8, 15)));
    pinClockFromDatabase(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));   // the program's pin stays
    EXPECT_EQ(sysdate(), QDateTime(QDate(2028, 2, 29), QTime(8, 15)));

    Database own(QStringLiteral("Own"));
    own.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=tester"),
                   QStringLiteral("PINNED CLOCK=01/03/2028 00:00:00")});
    own.open();
    EXPECT_EQ(sysdate(QStringLiteral("Own")), QDateTime(QDate(2028, 3, 1), QTime(0, 0)));
    own.close();
    pinClock(QDateTime());
}
