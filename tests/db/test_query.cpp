// Reading through Query: parameters, binding, field types, on-demand fetching, navigation, master-detail.
#include "DbFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

using namespace db;

// Reads data through Query, from finding parameter names in the SQL text to telling a DataSource
// about each move. Setting the SQL collects its parameters, open() binds them and makes the
// fields, and rows are then fetched as navigation or a count asks for them. Fields added
// beforehand keep their type and settings, while the others take theirs from the result. A
// DataSource links the query to its listeners and to a detail query, which is opened again when
// its master's key changes. Most tests build small tables of their own and compare values worked
// out by hand.
TEST(ParameterNames, SkipsLiteralsCommentsAndAssignments)
{
    struct Case {
        const char* sql;
        // Expected names, in order of first appearance and in the spelling first met. A repeat in
        // other letter case adds nothing, := is an assignment, and a doubled quote does not end
        // its literal, so :x in 'it''s :x' is skipped. An unclosed comment hides the rest of the
        // text.
        QStringList names;
    } cases[] = {
        {"select :a, :B, :a from t where x = ':no' and y = \":q\" -- :c\n /* :d */ and z = :1",
         {"a", "B", "1"}},
        {"SELECT :Valor_Conversao * :VALOR_CONVERSAO FROM DUAL", {"Valor_Conversao"}},
        {"BEGIN x := :v; P(:w); END;", {"v", "w"}},
        {"select 'it''s :x' || :y, \"a\"\"b:z\" from t", {"y"}},
        {"select '10:30' from t /* unterminated :c", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parameterNamesOf(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST_F(DbTest, RepeatedParametersBindOnceAndSqlChangesKeepValues)
{
    Query q;
    // :a and :A are one parameter used in two places, so setting it once to 1 gives 1 + 1 + 2 = 4.
    q.setSql(QStringLiteral("SELECT :a + :A + :b AS total FROM (SELECT 1 AS one) x"));
    ASSERT_EQ(q.params().count(), 2);
    q.paramByName(QStringLiteral("A")).setAsFloat(1);
    q.paramByName(QStringLiteral("b")).setAsInteger(2);
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("TOTAL")).asFloat(), 4.0);

    // New SQL closes the query and matches parameters by name: a keeps its 1, b is dropped, and c
    // arrives without a value, which open() refuses rather than binding null.
    q.setSql(QStringLiteral("SELECT :a * 10 AS v, :c AS w FROM (SELECT 1 AS one) x"));
    EXPECT_FALSE(q.active());
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_DOUBLE_EQ(q.paramByName(QStringLiteral("a")).asFloat(), 1.0);
    EXPECT_EQ(q.params().find(QStringLiteral("b")), nullptr);
    EXPECT_THROW(q.open(), DatabaseError);   // :c has no value yet
    q.paramByName(QStringLiteral("c")).setAsString(QStringLiteral("x"));
    q.open();
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 10.0);
}

TEST_F(DbTest, BindingFollowsOracleRules)
{
    exec(QStringLiteral("CREATE TABLE b (s TEXT, d DATE, f REAL, i INTEGER)"));
    Query ins;
    ins.setSql(QStringLiteral("INSERT INTO b VALUES (:s, :d, :f, :i)"));
    // Empty but not a null QString: it must still be stored as NULL, as Oracle treats empty text.
    ins.paramByName(QStringLiteral("s")).setAsString(QString(""));
    // Dates are bound as day numbers, with the time as a fraction: 18:00 is 0.75 of a day. The
    // fraction matters to the typeof check, since SQLite would store a whole number in this DATE
    // column as an integer.
    ins.paramByName(QStringLiteral("d")).setAsDateTime(QDateTime(QDate(2024, 2, 5), QTime(18, 0)));
    ins.paramByName(QStringLiteral("f")).setAsFloat(2.5);
    ins.paramByName(QStringLiteral("i")).setAsInteger(3);
    EXPECT_EQ(ins.execSql(), 1);

    Query q;
    // typeof shows how the engine stored each value, which reading the fields alone would hide
    // behind their conversions.
    q.setSql(QStringLiteral("SELECT typeof(s) ts, typeof(d) td, d, typeof(f) tf, typeof(i) ti FROM b"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ts")).asString(), QStringLiteral("null"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("td")).asString(), QStringLiteral("real"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("d")).asDateTime(), QDateTime(QDate(2024, 2, 5), QTime(18, 0)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("tf")).asString(), QStringLiteral("real"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("ti")).asString(), QStringLiteral("integer"));
}

TEST_F(DbTest, FieldTypesComeFromDeclarationsOrStoredValues)
{
    // Column x has no declared type, so its field type has to come from the stored 2.5.
    exec(QStringLiteral("CREATE TABLE ty (d DATE, i INTEGER, r REAL, n NUMBER(10,2), t TEXT, v VARCHAR2(20), "
                        "c CHAR(3), m CLOB, b BLOB, x)"));
    rawExec("INSERT INTO ty VALUES (45327.5, 7, 1.5, 2.25, 'a', 'b', 'c', 'memo', x'0102', 2.5)");
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM ty"));
    q.open();
    // In column order. NUMBER(10,2) becomes Float, CLOB is told apart from ordinary text as Memo,
    // and the untyped last column is Float.
    const FieldType expected[] = {FieldType::DateTime, FieldType::Integer, FieldType::Float, FieldType::Float,
                                  FieldType::String,   FieldType::String,  FieldType::String, FieldType::Memo,
                                  FieldType::Blob,     FieldType::Float};
    ASSERT_EQ(q.fieldCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q.field(i).dataType(), expected[i]) << q.field(i).fieldName().toStdString();
    // 45327 is 5 February 2024, and the half day makes it noon.
    EXPECT_EQ(q.field(0).value().toDateTime(), QDateTime(QDate(2024, 2, 5), QTime(12, 0)));
    // Integers are held in 64 bits, so large keys are not cut short.
    EXPECT_EQ(q.field(1).value().typeId(), QMetaType::LongLong);
    EXPECT_EQ(q.field(8).asBytes(), QByteArray("\x01\x02", 2));
}

TEST_F(DbTest, PersistentFieldsKeepTypeAndSettingsAcrossReopen)
{
    exec(QStringLiteral("CREATE TABLE p (d DATE, n REAL)"));
    rawExec("INSERT INTO p VALUES (45327.0, 1234.5), (45300.25, 10)");
    Query q;
    // MIN and SUM give columns without a declared type, so the added field is what makes first_day
    // a date instead of a number.
    q.setSql(QStringLiteral("SELECT MIN(d) AS first_day, SUM(n) AS total FROM p"));
    Field& first = q.addField(QStringLiteral("FIRST_DAY"), FieldType::DateTime);
    Field& total = q.addField(QStringLiteral("TOTAL"));
    total.displayFormat = QStringLiteral(",0.00");
    total.displayLabel = QStringLiteral("Total");
    // The second round shows that close() keeps the added fields: the references taken above still
    // point to the live fields, with format and label intact.
    for (int round = 0; round < 2; ++round) {
        q.open();
        EXPECT_EQ(&q.fieldByName(QStringLiteral("first_day")), &first);
        // The smaller day number, 45300.25, lies 27 days before 5 February 2024, and its quarter
        // day is 06:00.
        EXPECT_EQ(first.asDateTime(), QDateTime(QDate(2024, 1, 9), QTime(6, 0)));
        // The sum is 1234.5 + 10 = 1244.5. In the format the comma asks for grouping and the point
        // marks the decimals, but the text shows them with Brazilian separators.
        EXPECT_EQ(total.displayText(), QStringLiteral("1.244,50"));
        EXPECT_EQ(total.label(), QStringLiteral("Total"));
        q.close();
    }
    q.open();
    EXPECT_THROW(q.addField(QStringLiteral("LATE")), DatabaseError) << "only while closed";

    Query bad;
    bad.setSql(QStringLiteral("SELECT n FROM p"));
    // An added field must find its column in the result; otherwise open() fails and leaves the
    // query closed.
    bad.addField(QStringLiteral("NOT_THERE"));
    EXPECT_THROW(bad.open(), DatabaseError);
    EXPECT_FALSE(bad.active());
}

TEST_F(DbTest, RowsAreFetchedOnDemand)
{
    exec(QStringLiteral("CREATE TABLE big (n INTEGER PRIMARY KEY, label TEXT)"));
    rawExec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 100000) "
            "INSERT INTO big SELECT n, 'row ' || n FROM c");
    Query q;
    q.setSql(QStringLiteral("SELECT n, label FROM big ORDER BY n"));
    q.open();
    // The limits here allow one row beyond the current one, enough to know whether more follow.
    // After ten moves the current row is 11, so at most 12 have been read.
    EXPECT_LE(q.fetchedCount(), 2);
    for (int i = 0; i < 10; ++i)
        q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 11);
    EXPECT_LE(q.fetchedCount(), 12);
    // valueAt counts rows from 0, so 499 is row 500; it fetches that far while the current record
    // stays put.
    EXPECT_EQ(q.valueAt(499, 1).toString(), QStringLiteral("row 500"));
    EXPECT_LE(q.fetchedCount(), 501);
    EXPECT_EQ(q.recNo(), 11) << "valueAt does not move";
    // Counting has to read the result to its end, so asking for recordCount gives up on-demand
    // fetching.
    EXPECT_EQ(q.recordCount(), 100000);
    EXPECT_TRUE(q.fetchedAll());
    q.last();
    EXPECT_EQ(q.field(0).asInteger(), 100000);
}

TEST_F(DbTest, NavigationLocateAndRefresh)
{
    exec(QStringLiteral("CREATE TABLE s (id INTEGER, name TEXT, day DATE)"));
    rawExec("INSERT INTO s VALUES (1, 'Ana', 45000), (2, 'bruno', 45001), (3, 'Carla', 45002)");
    Query q;
    q.setSql(QStringLiteral("SELECT * FROM s ORDER BY id"));
    q.open();
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    int visited = 0;
    for (q.first(); !q.eof(); q.next())
        ++visited;
    EXPECT_EQ(visited, 3);
    // The next() that reaches the end sets eof but stays on the last record, so prior() then goes
    // to 2 and clears it.
    EXPECT_EQ(q.recNo(), 3);
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.eof());
    // Returns the distance really moved: from record 2 only one step back is possible.
    EXPECT_EQ(q.moveBy(-5), -1);
    EXPECT_TRUE(q.bof());

    // The last argument makes the comparison ignore letter case; without it BRUNO does not match
    // bruno.
    EXPECT_TRUE(q.locate({QStringLiteral("NAME")}, {QStringLiteral("BRUNO")}, true));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.locate({QStringLiteral("NAME")}, {QStringLiteral("BRUNO")}, false));
    EXPECT_EQ(q.recNo(), 2) << "position unchanged when not found";
    // One string can name several fields, separated by semicolons, with values in the same order.
    // Values match across types: 3.0 finds the integer 3, and the date finds day number 45002.
    EXPECT_TRUE(q.locate({QStringLiteral("ID;DAY")}, {3.0, QDate(2023, 3, 17)}));
    EXPECT_EQ(q.recNo(), 3);

    exec(QStringLiteral("UPDATE s SET name = 'Carla M' WHERE id = 3"));
    // Runs the SELECT again and returns to the same record, which now shows the new name.
    q.refresh();
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Carla M"));

    Query empty;
    empty.setSql(QStringLiteral("SELECT * FROM s WHERE id < 0"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    // With no rows both ends are reached at once, and fields read as null instead of failing.
    EXPECT_TRUE(empty.bof() && empty.eof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.field(0).isNull());
}

TEST_F(DbTest, DetailFollowsItsMaster)
{
    exec(QStringLiteral("CREATE TABLE orders (id INTEGER)"));
    exec(QStringLiteral("CREATE TABLE items (order_id INTEGER, item TEXT)"));
    rawExec("INSERT INTO orders VALUES (1), (2);"
            "INSERT INTO items VALUES (1, 'a'), (1, 'b'), (2, 'c')");
    Query master, detail;
    master.setSql(QStringLiteral("SELECT id FROM orders ORDER BY id"));
    // No value is set for :ID; it is taken from the master's field of that name, so the names must
    // agree.
    detail.setSql(QStringLiteral("SELECT item FROM items WHERE order_id = :ID ORDER BY item"));
    DataSource ds(&master);
    detail.setMasterSource(&ds);
    master.open();
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    int opens = 0;
    // Attached after the first open, so it counts just the reopenings caused by the master.
    detail.afterOpen = [&](Query&) { ++opens; };
    master.next();
    EXPECT_EQ(opens, 1);
    // Order 2 has a single item, so one row shows that the detail was read again with the new key.
    ASSERT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.field(0).asString(), QStringLiteral("c"));
    master.refresh();   // same key: the detail is left alone
    EXPECT_EQ(opens, 1);
}

TEST_F(DbTest, DetailLetsGoOfAMasterSourceDestroyedFirst)
{
    Query master, detail;
    {
        DataSource ds(&master);
        detail.setMasterSource(&ds);
        EXPECT_EQ(detail.masterSource(), &ds);
    }
    // The detail outlives its source here, so it must drop the pointer when the source is
    // destroyed.
    EXPECT_EQ(detail.masterSource(), nullptr);
    detail.setMasterSource(nullptr);   // must not reach the destroyed source
}

TEST_F(DbTest, DataSourcesHearChangesUnlessControlsAreDisabled)
{
    exec(QStringLiteral("CREATE TABLE s (id INTEGER)"));
    rawExec("INSERT INTO s VALUES (1), (2), (3)");
    Query q;
    q.setSql(QStringLiteral("SELECT id FROM s"));
    DataSource ds(&q);
    int records = 0, states = 0;
    // A null field means that the record as a whole changed; changes of a single field are left
    // out of the count.
    ds.onDataChange([&](const Field* f) { records += f == nullptr; });
    ds.onStateChange([&] { ++states; });
    q.open();
    EXPECT_GE(records, 1);
    EXPECT_GE(states, 1);
    records = states = 0;
    q.disableControls();
    // Calls nest: after two disables the first enable stays silent, and the second sends one
    // notice for both moves.
    q.disableControls();
    q.next();
    q.next();
    q.enableControls();
    EXPECT_EQ(records, 0);
    q.enableControls();
    EXPECT_EQ(records, 1);
    ds.enabled = false;
    // The query still moves, but a disabled source does not pass the change on.
    q.first();
    EXPECT_EQ(records, 1);
}
