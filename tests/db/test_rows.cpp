// Fetched rows are kept compactly and turned into values only when read: every kind of stored value must
// read back as the engine holds it, in rows spread over many storage blocks, before and after edits.
#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

using namespace db;

TEST_F(DbTest, FetchedValuesReadBackAsStored)
{
    exec(QStringLiteral("CREATE TABLE kinds (k INTEGER, t TEXT, r REAL, d DATE, b BLOB, x)"));
    rawExec("INSERT INTO kinds VALUES"
            " (1, 'Ação çé 日本', 1.5, 45327.75, x'00ff00', 'livre'),"
            " (9007199254740993, 7, 2.0, NULL, x'', 9007199254740993),"   // numbers in a text column
            " (3, 2.5, 3, '05/02/2024', NULL, 1.25),"   // an integer in a REAL column, a date kept as text
            " (4, NULL, NULL, 45327, 'texto', NULL)");
    Query q;
    q.setSql(QStringLiteral("SELECT k, t, r, d, b, x FROM kinds ORDER BY rowid"));
    q.open();
    struct Case {
        int row;
        const char* field;
        QVariant expected;
    };
    const QVariant null;
    const QDateTime day(QDate(2024, 2, 5), QTime(0, 0));
    const Case cases[] = {
        {1, "t", QStringLiteral("Ação çé 日本")},
        {1, "r", 1.5},
        {1, "d", QDateTime(QDate(2024, 2, 5), QTime(18, 0))},
        {1, "b", QByteArray("\x00\xff\x00", 3)},
        {1, "x", QStringLiteral("livre")},
        {2, "t", QStringLiteral("7")},
        {2, "r", 2.0},
        {2, "d", null},
        {2, "b", QByteArray()},
        {2, "x", QStringLiteral("9007199254740993")},
        {2, "k", qint64(9007199254740993)},
        {3, "t", QStringLiteral("2.5")},
        {3, "r", 3.0},
        {3, "d", day},
        {3, "b", null},
        {3, "x", QStringLiteral("1.25")},
        {4, "t", null},
        {4, "d", day},
        {4, "b", QStringLiteral("texto")},
    };
    for (const Case& c : cases) {
        const QVariant v = q.valueAt(c.row - 1, q.fieldByName(QString::fromLatin1(c.field)).index());
        EXPECT_EQ(v, c.expected) << "row " << c.row << " field " << c.field;
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << "row " << c.row << " field " << c.field;
    }
    EXPECT_EQ(q.fieldByName(QStringLiteral("k")).value().typeId(), QMetaType::LongLong);
}

// Many rows and one text larger than a storage block: each row must keep its own values, and an edit
// followed by cancelling the cached changes must give back exactly what was read.
TEST_F(DbTest, ManyRowsKeepTheirValuesThroughEditsAndCancel)
{
    exec(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, qty REAL)"));
    rawExec("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 20000)"
            " INSERT INTO big SELECT n, 'nome ' || n || substr('..........', 1, n % 10), n * 0.5 FROM s;"
            "UPDATE big SET name = printf('%.*c', 400000, 'x') WHERE id = 10000;");
    Query q;
    q.setSql(QStringLiteral("SELECT id, name, qty FROM big ORDER BY id"));
    q.cachedUpdates = true;
    q.open();
    ASSERT_EQ(q.recordCount(), 20000);
    auto expectedName = [](int n) {
        return n == 10000 ? QString(400000, QLatin1Char('x'))
                          : QStringLiteral("nome %1").arg(n) + QString(n % 10, QLatin1Char('.'));
    };
    for (int n : {1, 2, 9999, 10000, 10001, 19999, 20000}) {
        EXPECT_EQ(q.valueAt(n - 1, 0).toLongLong(), n);
        EXPECT_EQ(q.valueAt(n - 1, 1).toString(), expectedName(n)) << n;
        EXPECT_EQ(q.valueAt(n - 1, 2).toDouble(), n * 0.5) << n;
    }

    q.setRecNo(10000);
    q.edit();
    q.fieldByName(QStringLiteral("name")).setAsString(QStringLiteral("trocado"));
    q.post();
    q.next();
    q.remove();
    EXPECT_EQ(q.valueAt(9999, 1).toString(), QStringLiteral("trocado"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asInteger(), 10002);
    q.setRecNo(10000);
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).oldValue().toString(), expectedName(10000));

    q.cancelUpdates();
    ASSERT_EQ(q.recordCount(), 20000);
    for (int n : {9999, 10000, 10001, 10002})
        EXPECT_EQ(q.valueAt(n - 1, 1).toString(), expectedName(n)) << n;
}

// Records of a large result are kept in chunks of a fixed count: inserting, deleting and restoring
// records shifts all those after them across chunk boundaries, and every record must stay in its place.
TEST_F(DbTest, EditsShiftRecordsAcrossALargeResultInOrder)
{
    const int total = 140000;   // more than one chunk of records
    exec(QStringLiteral("CREATE TABLE seq (id INTEGER PRIMARY KEY, name TEXT)"));
    rawExec("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 140000)"
            " INSERT INTO seq SELECT n, 'n' || n FROM s;");
    Query q;
    q.setSql(QStringLiteral("SELECT id, name FROM seq ORDER BY id"));
    q.cachedUpdates = true;
    q.open();
    ASSERT_EQ(q.recordCount(), total);
    auto idAt = [&](int recNo) { return q.valueAt(recNo - 1, 0).toLongLong(); };
    Field& id = q.fieldByName(QStringLiteral("id"));
    Field& name = q.fieldByName(QStringLiteral("name"));

    q.setRecNo(5);
    q.remove();   // from the first chunk: every later record moves back one place
    q.setRecNo(131072);
    q.insert();   // at the start of the second chunk
    id.setAsInteger(-1);
    q.post();
    q.append();
    id.setAsInteger(-2);
    q.post();
    q.setRecNo(135000);
    q.edit();
    name.setAsString(QStringLiteral("trocado"));
    q.post();

    ASSERT_EQ(q.recordCount(), total + 1);
    const std::pair<int, qint64> shifted[] = {{4, 4},           {5, 6},           {131071, 131072},
                                              {131072, -1},     {131073, 131073}, {140000, 140000},
                                              {total + 1, -2}};
    for (const auto& [recNo, expected] : shifted)
        EXPECT_EQ(idAt(recNo), expected) << "record " << recNo;
    EXPECT_EQ(q.valueAt(135000 - 1, 1).toString(), QStringLiteral("trocado"));
    EXPECT_EQ(name.asString(), QStringLiteral("trocado"));

    q.cancelUpdates();
    ASSERT_EQ(q.recordCount(), total);
    for (int n : {1, 4, 5, 6, 131071, 131072, 131073, 134999, 135000, 139999, 140000}) {
        EXPECT_EQ(idAt(n), n) << "record " << n;
        EXPECT_EQ(q.valueAt(n - 1, 1).toString(), QStringLiteral("n%1").arg(n)) << "record " << n;
    }
}

// A result still being read is read to its end into memory when another statement starts (so that it
// lets go of the engine's snapshot). Its later rows must read exactly as rows read straight from the
// engine, numbers in text fields included.
TEST_F(DbTest, RowsReadAheadReadAsRowsFromTheEngine)
{
    exec(QStringLiteral("CREATE TABLE mix (id INTEGER, k INTEGER, r REAL, t TEXT, d DATE, b BLOB)"));
    rawExec("INSERT INTO mix VALUES (1, 1, 1.5, 'um', 45327.75, x'01'),"
            " (2, 22, 2.25, 'Ação', 45000, NULL), (3, 333, 3.0, NULL, NULL, x'00ff'),"
            " (4, NULL, 1e20, '', 45327.5, 'texto')");
    auto open = [](Query& q) {
        q.addField(QStringLiteral("ID"), FieldType::Integer);
        q.addField(QStringLiteral("K"), FieldType::String);   // numbers read as text
        q.addField(QStringLiteral("R"), FieldType::String);
        q.setSql(QStringLiteral("SELECT id, k, r, t, d, b, k AS kn, r AS rn FROM mix ORDER BY id"));
        q.open();
    };
    Query direct, ahead;
    open(direct);
    open(ahead);
    Query other;   // starting it makes both open results read ahead; direct is read to its end first
    ASSERT_EQ(direct.recordCount(), 4);
    other.setSql(QStringLiteral("SELECT COUNT(*) FROM mix"));
    other.open();
    EXPECT_EQ(other.field(0).asInteger(), 4);
    EXPECT_EQ(ahead.fetchedCount(), 1) << "the second result must still be on its first row";
    ASSERT_EQ(ahead.recordCount(), 4);
    for (int row = 1; row <= 4; ++row) {
        direct.setRecNo(row);
        ahead.setRecNo(row);
        for (int f = 0; f < direct.fieldCount(); ++f) {
            const Field& a = ahead.field(f);
            const Field& d = direct.field(f);
            EXPECT_EQ(a.value(), d.value()) << "row " << row << " field " << d.fieldName().toStdString();
            EXPECT_EQ(a.asString(), d.asString()) << "row " << row << " field " << d.fieldName().toStdString();
        }
    }
    direct.setRecNo(2);
    EXPECT_EQ(direct.fieldByName(QStringLiteral("K")).asString(), QStringLiteral("22"));
    EXPECT_EQ(direct.fieldByName(QStringLiteral("R")).asString(), QStringLiteral("2.25"));
}

// A forward-only reader gives every row's values as a normal one does (across the batches it lets go and
// texts longer than a storage block), counts its rows, and refuses to go back to a row let go.
TEST_F(DbTest, ForwardOnlyReadsEveryRowOnceAndCannotGoBack)
{
    exec(QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, name TEXT, qty REAL, d DATE)"));
    rawExec("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000)"
            " INSERT INTO f SELECT n, CASE WHEN n = 1500 THEN printf('%.*c', 20000, 'x') ELSE 'nome ' || n END,"
            " n / 4.0, 45000 + n % 7 FROM s");
    auto read = [](Query& q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.recNo()).arg(q.field(1).asString()).arg(q.field(2).asFloat())
                       .arg(q.field(3).asDateTime().toString(Qt::ISODate)).arg(q.field(0).asInteger());
        return out;
    };
    Query normal, forward;
    for (Query* q : {&normal, &forward})
        q->setSql(QStringLiteral("SELECT id, name, qty, d FROM f ORDER BY id"));
    normal.open();
    forward.setForwardOnly(true);
    forward.open();
    const QStringList expected = read(normal);
    ASSERT_EQ(expected.size(), 3000);
    EXPECT_EQ(read(forward), expected);
    EXPECT_EQ(forward.recordCount(), 3000);
    EXPECT_THROW(forward.first(), DatabaseError);
    EXPECT_THROW(forward.prior(), DatabaseError);
    EXPECT_THROW(forward.valueAt(0, 0), DatabaseError);
    // Opened again it reads from the start.
    forward.close();
    forward.open();
    EXPECT_EQ(read(forward), expected);
}
