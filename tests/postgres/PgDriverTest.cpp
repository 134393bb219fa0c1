// The server driver's own behaviour: results read as they are needed, one command at a time on a
// connection, interruptions, the server's time limit, a lost connection, passwords and typed values.
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/StatementWatch.h"
#include "tests/common/PgTestServer.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises the server driver through the database layer's own interface, with SQL in upper case
// and Oracle style where the tables were made in lower case. SetUp creates the tables through the
// test server's direct access, then opens conn through the driver registered as POSTGRESQL. The
// tests work on conn with the scalar and exec helpers, and use server.exec for what must happen
// outside that connection, such as altering a table or ending its session. Extra connections come
// from open, when a test needs other parameters or a session that is still alive.
class PgDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the tables and the connection below both need the server.
        PGTEST_REQUIRE_SERVER(server);
        // Each texto is 'n' followed by its own number, so row 10 holds 'n10'. The tests count on
        // this pattern and on the 5000 rows, both to check values and to notice a write that
        // should not have happened.
        server.exec(QStringLiteral("CREATE SCHEMA orvik_mat;"
                                   "CREATE TABLE orvik_mat.numeros(n integer PRIMARY KEY, texto varchar(20));"
                                   "INSERT INTO orvik_mat.numeros SELECT g, 'n' || g FROM generate_series(1, 5000) g;"
                                   "CREATE TABLE orvik_mat.anexo(id integer PRIMARY KEY, dados bytea, quando timestamp(3), valor numeric);"));
        conn = open();
    }
    // The extra parameters are NAME=value strings appended after the server's address. The caller
    // owns the connection returned, which is separate from conn.
    std::unique_ptr<db::Connection> open(const QStringList& extra = {})
    {
        return db::findDriver(QStringLiteral("POSTGRESQL"))->open(QStringList{QStringLiteral("SERVER NAME=") + server.url()} + extra);
    }
    // Gives the first column of the first row, or a null QVariant when there is no row, which
    // toInt turns into 0. The statement is destroyed on return without being read to its end.
    static QVariant scalar(db::Connection& c, const QString& sql)
    {
        auto st = c.prepare(sql);
        return st->step() ? st->value(0, db::FieldType::Unknown) : QVariant();
    }
    // Binds by position from 0, then steps until no row is left, so a statement that returns rows
    // is also run to its end. Failures reach the caller as exceptions.
    static void exec(db::Connection& c, const QString& sql, const QVariantList& binds = {})
    {
        auto st = c.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            st->bind(i, binds[i], db::FieldType::Unknown);
        while (st->step()) {
        }
    }

    // Declared before conn because members are destroyed in reverse order: the connection goes
    // away before the database it is connected to.
    pgtest::Database server;
    std::unique_ptr<db::Connection> conn;
};

TEST_F(PgDriver, AResultBeingReadSurvivesOtherStatementsOnTheConnection)
{
    auto grid = conn->prepare(QStringLiteral("SELECT N, TEXTO FROM ORVIK_MAT.NUMEROS ORDER BY N"));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(grid->step());
        ASSERT_EQ(grid->value(0, db::FieldType::Unknown).toInt(), i);
    }
    // Other statements run while the grid is open, including a write inside a transaction.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.NUMEROS")).toInt(), 5000);
    conn->startTransaction();
    // Row 4000 lies far ahead of the grid, which has read only 10 rows, so the write and its
    // commit fall in the middle of a result still being read.
    exec(*conn, QStringLiteral("UPDATE ORVIK_MAT.NUMEROS SET TEXTO = 'x' WHERE N = 4000"));
    conn->commit();
    EXPECT_EQ(grid->value(1, db::FieldType::String).toString(), QStringLiteral("n10"));   // still on its row
    // Starts at the 10 rows already read and grows by one per row; ending at 5000 with each N
    // equal to the count shows that no row was lost, repeated or moved.
    int n = 10;
    while (grid->step()) {
        ++n;
        ASSERT_EQ(grid->value(0, db::FieldType::Integer).toInt(), n);
    }
    EXPECT_EQ(n, 5000);
    // Stepping again past the end must go on answering false, without running the query anew.
    EXPECT_FALSE(grid->step());

    // Run again after a reset, with a statement closed half-read in between.
    {
        // Leaves the scope after a single row, so its destructor has to give up the other 4999
        // without harming the grid.
        auto other = conn->prepare(QStringLiteral("SELECT N FROM ORVIK_MAT.NUMEROS"));
        ASSERT_TRUE(other->step());
    }
    grid->reset();
    ASSERT_TRUE(grid->step());
    EXPECT_EQ(grid->value(0, db::FieldType::Unknown).toInt(), 1);
}

// A large result closed after a few rows: the server stops making it (the rows it made draw on a sequence,
// which no rollback resets) instead of sending it all, and the connection and its transaction go on.
TEST_F(PgDriver, AResultClosedHalfReadStopsOnTheServer)
{
    server.exec(QStringLiteral("CREATE SEQUENCE orvik_mat.sq_linha; "
                               "CREATE TABLE orvik_mat.cem AS SELECT g AS n FROM generate_series(1, 100) g"));
    // The triple cross join makes 100 x 100 x 100 = 1,000,000 rows, and each one made takes a
    // value from the sequence. The sequence therefore counts the rows the server produced, not the
    // rows the client read.
    const QString million = QStringLiteral("SELECT ORVIK_MAT.SQ_LINHA.NEXTVAL, A.N FROM ORVIK_MAT.CEM A, ORVIK_MAT.CEM B, ORVIK_MAT.CEM C");
    conn->startTransaction();
    // An uncommitted mark: if stopping the large query rolled the transaction back, the 'antes'
    // read further down would be gone.
    exec(*conn, QStringLiteral("UPDATE ORVIK_MAT.NUMEROS SET TEXTO = 'antes' WHERE N = 1"));
    {
        auto big = conn->prepare(million);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(big->step());
        // A reset stops it too, and it runs again from its first row.
        big->reset();
        ASSERT_TRUE(big->step());
        EXPECT_EQ(big->value(1, db::FieldType::Integer).toInt(), 1);
    }
    // CURRVAL belongs to the session, so it has to be read on conn itself. It covers both runs,
    // before and after the reset; had either gone to its end, the value would have reached
    // 1,000,000.
    EXPECT_LT(scalar(*conn, QStringLiteral("SELECT ORVIK_MAT.SQ_LINHA.CURRVAL FROM DUAL")).toLongLong(), 1000000);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT TEXTO FROM ORVIK_MAT.NUMEROS WHERE N = 1")).toString(), QStringLiteral("antes"));
    conn->commit();
    // Outside a transaction as well; a small result read to its end is not disturbed.
    {
        auto big = conn->prepare(million);
        ASSERT_TRUE(big->step());
    }
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.NUMEROS WHERE TEXTO = 'antes'")).toInt(), 1);
    // The sequence was not restarted, so this limit holds for the three runs together.
    EXPECT_LT(scalar(*conn, QStringLiteral("SELECT ORVIK_MAT.SQ_LINHA.CURRVAL FROM DUAL")).toLongLong(), 1000000);
}

// A statement run again is neither parsed nor planned again: the server keeps one statement per text and
// parameter types, a bounded number of them per connection; a table changed under a kept plan gives its new
// columns, inside a transaction as well.
TEST_F(PgDriver, StatementsRunAgainReuseWhatTheServerPrepared)
{
    for (int n : {1, 2, 3}) {
        auto st = conn->prepare(QStringLiteral("SELECT /*reuso*/ TEXTO FROM ORVIK_MAT.NUMEROS WHERE N = :n"));
        // The value is bound, not written into the text, so the three rounds share one text and
        // one parameter type although each prepares a new statement object.
        st->bind(0, n, db::FieldType::Integer);
        ASSERT_TRUE(st->step());
        EXPECT_EQ(st->value(0, db::FieldType::String).toString(), QStringLiteral("n%1").arg(n));
    }
    // "1/3" means one prepared statement planned or reused for three executions. This query does
    // not count itself, since its own text starts with SELECT COUNT and does not match the
    // pattern.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) || '/' || SUM(GENERIC_PLANS + CUSTOM_PLANS) FROM PG_PREPARED_STATEMENTS "
                                           "WHERE STATEMENT LIKE 'SELECT /*reuso*/%'")).toString(),
              QStringLiteral("1/3"));
    // Here the number is part of the text, so these are 300 different statements, enough to go
    // past the bound on how many are kept.
    for (int n = 1; n <= 300; ++n)
        EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT N FROM ORVIK_MAT.NUMEROS WHERE N = %1").arg(n)).toInt(), n);
    const int kept = scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM PG_PREPARED_STATEMENTS")).toInt();
    EXPECT_GT(kept, 50);
    EXPECT_LT(kept, 300);

    exec(*conn, QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID, VALOR) VALUES (1, 2.5)"));
    const QString all = QStringLiteral("SELECT * FROM ORVIK_MAT.ANEXO");
    // Runs twice so that the server already holds a prepared statement for this text when the
    // table gains its column.
    for (int run = 0; run < 2; ++run) {
        auto st = conn->prepare(all);
        ASSERT_TRUE(st->step());
        EXPECT_EQ(st->columnCount(), 4);
    }
    server.exec(QStringLiteral("ALTER TABLE orvik_mat.anexo ADD COLUMN nota varchar(10) DEFAULT 'nova'"));
    conn->startTransaction();
    // PostgreSQL refuses a prepared statement whose result columns have changed, and an error
    // inside a transaction aborts it. This write comes first so that the check after the commit
    // shows the driver got the new columns without losing the transaction's work.
    exec(*conn, QStringLiteral("UPDATE ORVIK_MAT.NUMEROS SET TEXTO = 'dentro' WHERE N = 2"));
    {
        auto st = conn->prepare(all);
        ASSERT_TRUE(st->step());
        ASSERT_EQ(st->columnCount(), 5);
        EXPECT_EQ(st->columnName(4), QStringLiteral("NOTA"));
        EXPECT_EQ(st->value(4, db::FieldType::String).toString(), QStringLiteral("nova"));
    }
    conn->commit();
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT TEXTO FROM ORVIK_MAT.NUMEROS WHERE N = 2")).toString(), QStringLiteral("dentro"));
}

TEST_F(PgDriver, ValuesKeepTheirTypesBothWays)
{
    // The explicit length keeps the zero byte at the start, where a plain C string would end. The
    // quote and the backslash would show a mistake in escaping.
    const QByteArray bytes("\x00\x01\xff\x7f' \\", 7);
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7, 250));
    auto ins = conn->prepare(QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID, DADOS, QUANDO, VALOR) VALUES (:id, :dados, :quando, :valor)"));
    ins->bind(0, 1, db::FieldType::Integer);
    ins->bind(1, bytes, db::FieldType::Blob);
    ins->bind(2, when, db::FieldType::DateTime);
    ins->bind(3, 0.1, db::FieldType::Float);
    // An INSERT returns no rows, so the first step runs it and answers false; rowsAffected is read
    // after that.
    EXPECT_FALSE(ins->step());
    EXPECT_EQ(ins->rowsAffected(), 1);

    auto st = conn->prepare(QStringLiteral("SELECT DADOS, QUANDO, VALOR, VALOR * 3, ID FROM ORVIK_MAT.ANEXO WHERE VALOR = :v"));
    st->bind(0, 0.1, db::FieldType::Float);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->value(0, db::FieldType::Unknown).toByteArray(), bytes);
    EXPECT_EQ(st->value(1, db::FieldType::Unknown).toDateTime(), when);
    EXPECT_EQ(st->columnType(1), db::FieldType::DateTime);
    EXPECT_DOUBLE_EQ(st->value(2, db::FieldType::Unknown).toDouble(), 0.1);
    EXPECT_EQ(st->columnType(2), db::FieldType::Float);
    // The product is made by the server in decimal: 0.1 * 3 is exactly 0.3, while in binary
    // floating point it would print as 0.30000000000000004.
    EXPECT_EQ(st->value(3, db::FieldType::String).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(st->value(4, db::FieldType::String).toString(), QStringLiteral("1"));
    EXPECT_EQ(st->columnType(4), db::FieldType::Integer);
}

// A statement forbidden to write runs with the server refusing every change, also a sequence's next value. Inside a transaction only that statement is read-only: what the transaction
// writes before and after it stays. A read-only statement left half-read does not hold later writes back.
TEST_F(PgDriver, AStatementForbiddenToWriteChangesNothing)
{
    server.exec(QStringLiteral("CREATE SEQUENCE orvik_mat.sq_teste"));
    // The ban is set after preparing and before the first step. From then on the statement reports
    // itself as read-only, even when its text is an UPDATE.
    auto forbidden = [&](const QString& sql) {
        auto st = conn->prepare(sql);
        st->forbidWrites();
        EXPECT_TRUE(st->readOnly());
        return st;
    };
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
        // Each round has its own pair of keys, 11 and 12 or 21 and 22, so the final count can tell
        // that all four inserts stayed.
        const int first = inTransaction ? 21 : 11;
        if (inTransaction)
            conn->startTransaction();
        exec(*conn, QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID) VALUES (%1)").arg(first));
        for (const char* sql : {"UPDATE ORVIK_MAT.NUMEROS SET TEXTO = 'x'", "SELECT ORVIK_MAT.SQ_TESTE.NEXTVAL FROM DUAL"}) {
            try {
                // Preparing is inside the try as well, so the refusal may come from there or from
                // the step.
                auto st = forbidden(QString::fromLatin1(sql));
                while (st->step()) {
                }
                ADD_FAILURE() << sql << " ran";
            } catch (const db::DatabaseError& e) {
                EXPECT_EQ(e.code(), db::kWriteRefused) << sql << ": " << e.what();
            }
        }
        auto grid = forbidden(QStringLiteral("SELECT N FROM ORVIK_MAT.NUMEROS ORDER BY N"));
        ASSERT_TRUE(grid->step());
        // Written while the read-only grid is still open on its first row. In the transaction
        // round it also shows that the two refusals before it did not abort the transaction.
        exec(*conn, QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID) VALUES (%1)").arg(first + 1));
        if (inTransaction)
            conn->commit();
    }
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.NUMEROS WHERE TEXTO LIKE 'n%'")).toInt(), 5000);
    // Sequences are not rolled back, so getting 1 proves that the refused NEXTVAL never advanced
    // this one in either round.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT ORVIK_MAT.SQ_TESTE.NEXTVAL FROM DUAL")).toInt(), 1);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ANEXO WHERE ID IN (11, 12, 21, 22)")).toInt(), 4);
}

TEST_F(PgDriver, InterruptionsAndTheServersTimeLimit)
{
    // The thread's watcher stops a long statement; the connection stays usable.
    const auto previous = db::setStatementWatcher([](double seconds) { return seconds > 0.3; });
    try {
        scalar(*conn, QStringLiteral("SELECT PG_SLEEP(20) FROM DUAL"));
        ADD_FAILURE() << "the statement was not interrupted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(db::isInterruption(e)) << e.what();
    }
    db::setStatementWatcher(previous);
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT 1 FROM DUAL")).toInt(), 1);

    // The server's own limit is a failure with its message, not an interruption by the user.
    auto limited = open({QStringLiteral("STATEMENT TIMEOUT=1")});
    try {
        scalar(*limited, QStringLiteral("SELECT PG_SLEEP(20) FROM DUAL"));
        ADD_FAILURE() << "the time limit did not apply";
    } catch (const db::DatabaseError& e) {
        EXPECT_FALSE(db::isInterruption(e));
        EXPECT_TRUE(e.message().contains(QLatin1String("timeout"))) << e.what();
    }
}

TEST_F(PgDriver, ALostConnectionIsReportedAndNothingHalfWritten)
{
    conn->startTransaction();
    exec(*conn, QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID) VALUES (7)"));
    const int pid = scalar(*conn, QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL")).toInt();
    server.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    // The loss may show up in the insert or only in the commit, so both are inside the try; what
    // must not happen is for both to succeed.
    try {
        exec(*conn, QStringLiteral("INSERT INTO ORVIK_MAT.ANEXO (ID) VALUES (8)"));
        conn->commit();
        ADD_FAILURE() << "writing on a lost connection succeeded";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A conexão com o servidor de banco de dados foi perdida"))) << e.what();
    }
    auto other = open();
    // The server rolls back the open transaction of a session that ends, so neither row 7 nor row
    // 8 may be seen from the new connection.
    EXPECT_EQ(scalar(*other, QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ANEXO")).toInt(), 0);
}

TEST_F(PgDriver, PasswordsComeFromTheConnectionOrThePasswordFileNeverTheUrl)
{
    // Roles belong to the whole server and not to one database, so maria may already exist from
    // another run. The second condition covers two sessions creating her at the same moment.
    server.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE maria LOGIN PASSWORD 'senha-da-maria'; "
                               "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
    const QString url = QStringLiteral("SERVER NAME=") + pgtest::withoutUser(server.url());
    auto driver = db::findDriver(QStringLiteral("POSTGRESQL"));

    auto given = driver->open({url, QStringLiteral("USER NAME=MARIA"), QStringLiteral("PASSWORD=senha-da-maria")});
    EXPECT_EQ(given->userName(), QStringLiteral("MARIA"));

    QTemporaryDir dir;
    QFile pass(dir.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
    pass.write("*:*:*:maria:senha-da-maria\n");
    pass.close();
    // On Unix, libpq ignores a password file that the group or others can read.
    pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray before = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", pass.fileName().toLocal8Bit());
    EXPECT_NO_THROW(driver->open({url, QStringLiteral("USER NAME=MARIA")}));
    // Points to a file that does not exist, so the wrong password below cannot be made good by an
    // entry in a password file.
    qputenv("PGPASSFILE", QByteArray(dir.filePath(QStringLiteral("nenhum")).toLocal8Bit()));
    try {
        driver->open({url, QStringLiteral("USER NAME=MARIA"), QStringLiteral("PASSWORD=errada")});
        ADD_FAILURE() << "a wrong password connected";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível conectar ao servidor"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("errada")));
    }
    // The variable belongs to the whole process, so it is put back for the tests that follow.
    if (before.isEmpty())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", before);

    try {
        // Puts the user and password right after the question mark and keeps the parameters
        // already there: "?a=b" becomes "?user=maria&password=senha-da-maria&a=b". The password is
        // the right one, so only a refusal to take it from the URL makes this fail.
        driver->open({url.left(url.indexOf(u'?')) + QStringLiteral("?user=maria&password=senha-da-maria&") + url.mid(url.indexOf(u'?') + 1)});
        ADD_FAILURE() << "a password in the URL was taken";
    } catch (const db::DatabaseError& e) {
        EXPECT_FALSE(e.message().contains(QLatin1String("senha-da-maria")));
    }
}

} // namespace
