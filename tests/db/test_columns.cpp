// How result columns become fields: their order and the type of columns without a declaration.
#include "DbFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include <ctime>

using namespace db;

namespace {

QStringList names(Query& q)
{
    QStringList out;
    for (Field* f : q.fields())
        out << f->fieldName().toUpper();
    return out;
}

} // namespace

// D is added before B, the reverse of their order in the SELECT. Opening must put them at 3 and 1
// and fill the gaps with fields for A and C, without replacing the Field objects the test holds by
// reference.
TEST_F(DbTest, PersistentFieldsTakeTheirColumnsPlaceInTheResult)
{
    exec(QStringLiteral("CREATE TABLE o (a INTEGER, b VARCHAR2(5), c REAL, d INTEGER)"));
    rawExec("INSERT INTO o VALUES (1, 'x', 2.5, 4)");
    Query q;
    q.setSql(QStringLiteral("SELECT a, b, c, d FROM o"));
    Field& d = q.addField(QStringLiteral("D"));
    Field& b = q.addField(QStringLiteral("B"));
    // The second round shows that close undoes the reordering fully and that a reopened query
    // places the same two objects again.
    for (int round = 0; round < 2; ++round) {
        q.open();
        EXPECT_EQ(names(q), QStringList({"A", "B", "C", "D"}));
        EXPECT_EQ(&q.field(1), &b);
        EXPECT_EQ(&q.field(3), &d);
        EXPECT_EQ(b.asString(), QStringLiteral("x"));
        EXPECT_EQ(d.asInteger(), 4);
        EXPECT_EQ(q.field(2).asFloat(), 2.5);
        q.close();
        // closed, only the persistent fields remain, in the order they were added
        EXPECT_EQ(names(q), QStringList({"D", "B"}));
        EXPECT_EQ(d.index(), 0);
    }

    // a persistent field the result lacks is still refused, and the declared ones survive it
    Query bad;
    bad.setSql(QStringLiteral("SELECT a, b FROM o"));
    bad.addField(QStringLiteral("B"));
    bad.addField(QStringLiteral("NOT_THERE"));
    EXPECT_THROW(bad.open(), DatabaseError);
    EXPECT_EQ(names(bad), QStringList({"B", "NOT_THERE"}));
}

// In each case the first row holds a whole number and the second a fraction: 1 then 4.4111, or 10
// * 1 = 10 then 20 * 4.4111 = 88.222. A type taken from the first row alone would be Integer and
// turn 4.4111 into 4.
TEST_F(DbTest, UndeclaredNumericColumnsKeepFractionsOfLaterRows)
{
    exec(QStringLiteral("CREATE TABLE u (k INTEGER, q INTEGER, r REAL, t VARCHAR2(5))"));
    rawExec("INSERT INTO u VALUES (1, 10, 1, 'a'), (2, 20, 4.4111, 'b')");
    struct Case {
        const char* sql;
        FieldType type;
    } cases[] = {
        {"SELECT k, 1 AS v FROM u WHERE k = 1 UNION ALL SELECT k, r FROM u WHERE k = 2", FieldType::Float},
        {"SELECT k, CASE WHEN k = 1 THEN 1 ELSE r END AS v FROM u ORDER BY k", FieldType::Float},
        {"SELECT k, q * r AS v FROM u ORDER BY k", FieldType::Float},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Query q;
        q.setSql(QString::fromLatin1(c.sql));
        q.open();
        Field& v = q.fieldByName(QStringLiteral("V"));
        EXPECT_EQ(v.dataType(), c.type);
        q.next();
        EXPECT_NE(v.asFloat(), std::round(v.asFloat())) << "the fraction of the second row was cut";
    }

    // declared integers stay integers; undeclared text stays text
    Query q;
    q.setSql(QStringLiteral("SELECT q, t || 'z' AS s, k + 0 AS n FROM u ORDER BY k"));
    q.open();
    EXPECT_EQ(q.field(0).dataType(), FieldType::Integer);
    EXPECT_EQ(q.field(1).dataType(), FieldType::String);
    // k + 0 is an expression, so it has no declared type and becomes Float although its values are
    // whole; as text it still reads "1", without a decimal part.
    EXPECT_EQ(q.field(2).dataType(), FieldType::Float);
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("1"));
}

TEST_F(DbTest, InsertWithNamedValuesRunsThroughExecSql)
{
    exec(QStringLiteral("CREATE TABLE ins (a INTEGER, b VARCHAR2(10))"));
    Query q;
    q.setSql(QStringLiteral("INSERT INTO ins (a, b) VALUES (:a, :b)"));
    q.paramByName(QStringLiteral("a")).setValue(7);
    q.paramByName(QStringLiteral("b")).setValue(QStringLiteral("seven"));
    EXPECT_EQ(q.execSql(), 1);
    Query check;
    check.setSql(QStringLiteral("SELECT a, b FROM ins"));
    check.open();
    EXPECT_EQ(check.field(0).asInteger(), 7);
    EXPECT_EQ(check.field(1).asString(), QStringLiteral("seven"));
    EXPECT_EQ(check.recordCount(), 1);
}

TEST_F(DbTest, DatesReadAsDatesThroughEveryWayToAValue)
{
    exec(QStringLiteral("CREATE TABLE dt (k INTEGER, d DATE)"));
    // Day numbers count from 30/12/1899, so 45327.75 is 05/02/2024 at 18:00 (0.75 of a day) and
    // 45000 is 15/03/2023 at midnight. Row 2 holds the same moment as row 1, but SQLite keeps it
    // as text because it doesn't parse as a number.
    rawExec("INSERT INTO dt VALUES (1, 45327.75), (2, '05/02/2024 18:00:00'), (3, 45000), (4, NULL)");
    Query q;
    q.setSql(QStringLiteral("SELECT k, d FROM dt ORDER BY k"));
    q.cachedUpdates = true;   // edits stay in memory
    q.open();
    Field& d = q.fieldByName(QStringLiteral("D"));
    const QDateTime evening(QDate(2024, 2, 5), QTime(18, 0));
    EXPECT_EQ(d.value().toDateTime(), evening);
    // valueAt counts rows from 0, so 1 is the row with k = 2.
    EXPECT_EQ(q.valueAt(1, d.index()).toDateTime(), evening) << "a date stored as text";
    EXPECT_EQ(q.valueAt(2, d.index()).toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
    EXPECT_TRUE(q.valueAt(3, d.index()).isNull());

    // The key is a plain QDate while the field yields a QDateTime; the two must match at midnight.
    ASSERT_TRUE(q.locate({QStringLiteral("D")}, {QDate(2023, 3, 15)}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("K")).asInteger(), 3);

    q.edit();
    d.setAsDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    // While the edit is pending, oldValue must give the stored date in the same type as value, not
    // the raw 45000.
    EXPECT_EQ(d.oldValue().toDateTime(), QDateTime(QDate(2023, 3, 15), QTime(0, 0)));
    q.cancel();
    EXPECT_EQ(d.value().typeId(), QMetaType::QDateTime);
    // A time of midnight is left out of the text.
    EXPECT_EQ(d.asString(), QStringLiteral("15/03/2023"));
}

TEST_F(DbTest, AStoredDateWhoseMidnightAClockChangeSkippedKeepsItsDay)
{
    // Brazil's summer time began at 00:00 on 04/11/2018 (day 43408): that midnight never showed on clocks.
    const QByteArray zone = qgetenv("TZ");
    // The zone is set before the query runs because the gap exists only in local time, and tzset
    // makes the C library reread the variable.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    exec(QStringLiteral("CREATE TABLE gap (d DATE)"));
    rawExec("INSERT INTO gap VALUES (43408)");
    Query q;
    q.setSql(QStringLiteral("SELECT d FROM gap"));
    q.open();
    const QVariant value = q.fieldByName(QStringLiteral("D")).value();
    const QString shown = q.fieldByName(QStringLiteral("D")).asString();
    // The zone goes back before the first assertion, since a failing ASSERT_FALSE would leave the
    // test with the changed zone still set. A null value means TZ was unset, which differs from
    // set but empty.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value.toDateTime().date(), QDate(2018, 11, 4));
    // Only the day is compared, as a skipped midnight may be shown with a later hour.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("04/11/2018"))) << shown.toStdString();
}
