// Sessions, handles, opening connections and attaching databases to them.
#include "DbFixture.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QFile>
#include <sqlite3.h>

using namespace db;

namespace {

// Exercises how connections are opened, shared, refused and configured, and how statements, blocks
// and transactions behave on them. The fixture supplies one SQLite file and a Database on it named
// Data_Base. Handles come from a Session: a Database can borrow one through attach, while a test
// that opens one itself gives it back with closeConnection. Values are read back through a Query
// bound to a database name, so a check can run on a different connection from the one that wrote,
// and then sees committed rows only.
QVariant scalar(const QString& sql, const QString& dbName = QStringLiteral("Data_Base"))
{
    // The value comes from the row the query stands on right after opening, so the statement
    // passed in has to return at least one row.
    Query q(dbName);
    q.setSql(sql);
    q.open();
    return q.field(0).value();
}

} // namespace

TEST_F(DbTest, AttachedDatabaseSharesTheHostConnectionAndNeverClosesIt)
{
    // The user name is given in lower case and read back below as HOST: it is folded to upper case
    // when the connection opens.
    const Handle h = openConnection({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=host")});
    ASSERT_NE(h, 0);
    // Started before the attach, so the module finds a transaction it did not begin.
    Session::defaultSession().connection(h).startTransaction();
    {
        Database module(QStringLiteral("Module_Base"));
        bool afterConnectRan = false;
        // Attaching opens nothing, so the hook for a new connection must stay silent.
        module.afterConnect = [&](Database&) { afterConnectRan = true; };
        module.attach(h);
        EXPECT_FALSE(afterConnectRan);
        EXPECT_EQ(module.handle(), h);
        // the same transaction: the module sees what the host wrote but has not committed
        module.execute(QStringLiteral("CREATE TABLE t (n INTEGER)"));
        module.execute(QStringLiteral("INSERT INTO t VALUES (7)"));
        // The module never called startTransaction; it reports the state of the host's connection.
        EXPECT_TRUE(module.inTransaction());
        EXPECT_EQ(module.connection().userName(), QStringLiteral("HOST"));
        module.detach();
        EXPECT_EQ(module.handle(), 0);
        // Attached again so that the destructor runs with the handle still held. The host's open
        // transaction afterwards shows that destruction neither closed the connection nor ended
        // its work.
        module.attach(h);
    }   // destroyed while attached
    Connection& host = Session::defaultSession().connection(h);
    EXPECT_TRUE(host.inTransaction());
    host.commit();
    // Read through Data_Base, which is another connection, so the 7 can appear only because the
    // host committed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT n FROM t")).toInt(), 7);
    closeConnection(h);
    EXPECT_FALSE(Session::defaultSession().owns(h));
}

TEST_F(DbTest, UnknownAndForeignHandlesAreRefused)
{
    Session other(QStringLiteral("Other"));
    // This handle is valid in its own session, so refusing it below is a matter of ownership, not
    // of a dead connection.
    const Handle foreign = other.openConnection({QStringLiteral("SERVER NAME=") + path});
    const Handle unknown = 0x7ffffff0;
    // Zero is what handle() reports when nothing is attached, and it is refused as an argument
    // too.
    for (Handle h : {foreign, unknown, Handle(0)}) {
        Database module(QStringLiteral("Module_Base"));
        EXPECT_THROW(module.attach(h), DatabaseError) << h;
        EXPECT_EQ(module.handle(), 0);
    }
    EXPECT_THROW(Session::defaultSession().connection(foreign), DatabaseError);
    EXPECT_NO_THROW(other.connection(foreign));
    // a refused attach leaves an existing connection alone
    EXPECT_THROW(db->attach(foreign), DatabaseError);
    EXPECT_TRUE(db->connected());
}

TEST_F(DbTest, OpeningRefusesMissingOrForeignFilesWithoutCreatingThem)
{
    // SQLite creates a missing file by default, so the open has to rule that out; the check on the
    // next lines fails if an empty file appears.
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_THROW(openConnection({QStringLiteral("SERVER NAME=") + missing}), DatabaseError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_THROW(openConnection({QStringLiteral("USER NAME=x")}), DatabaseError);
    EXPECT_THROW(openConnection({QStringLiteral("SERVER NAME=") + path, QStringLiteral("DRIVER NAME=NOPE")}),
                 DatabaseError);

    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and can be read but has no SQLite header. SQLite reads a file lazily, so
    // refusing it at open needs a real access to its content.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(openConnection({QStringLiteral("SERVER NAME=") + junk}), DatabaseError);
}

TEST_F(DbTest, ConnectionSettingsAndHooks)
{
    // WAL, foreign keys and case-sensitive LIKE are on for every connection
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    // SQLite's own LIKE ignores ASCII case and would give 1 here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 'ABC' LIKE 'abc'")).toInt(), 0);

    // Static because a lambda without captures can reach them, and because they stay valid if the
    // hook runs after this test has ended.
    static int hookRuns = 0;
    static QString seenUser;
    static std::optional<double> seenClock;
    // The initializer runs once per process, so repeating the test does not register the hook
    // again. The comma expression turns the call into a value that a static can hold.
    static const bool added = (sqlite::addConnectionHook([](sqlite3* h, const QStringList& params) {
        ++hookRuns;
        // The user and the pinned clock must already be in the connection's state when hooks run.
        seenUser = sqlite::state(h).user;
        seenClock = sqlite::state(h).pinnedNow;
        if (params.contains(QStringLiteral("REFUSE=1")))
            throw DatabaseError(QStringLiteral("refused by hook"));
    }), true);
    ASSERT_TRUE(added);
    // Clears runs from earlier opens, such as the fixture's own when the test is repeated.
    hookRuns = 0;
    const Handle h = openConnection({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=maria"),
                                     QStringLiteral("PINNED CLOCK=05/02/2024 13:30:00")});
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(seenUser, QStringLiteral("MARIA"));
    ASSERT_TRUE(seenClock.has_value());
    // Day comes first: 05/02/2024 is 5 February, not 2 May.
    EXPECT_EQ(fromDayNumber(*seenClock), QDateTime(QDate(2024, 2, 5), QTime(13, 30)));
    closeConnection(h);

    try {
        openConnection({QStringLiteral("SERVER NAME=") + path, QStringLiteral("REFUSE=1")});
        FAIL() << "a refusing hook must fail the open";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("refused by hook"));
    }
    EXPECT_THROW(openConnection({QStringLiteral("SERVER NAME=") + path, QStringLiteral("PINNED CLOCK=yesterday")}),
                 DatabaseError);
}

TEST_F(DbTest, DatabaseNamesParamsAndEngineErrors)
{
    // Lookup by name ignores case, and an unknown name gives null instead of an exception.
    EXPECT_EQ(Database::find(QStringLiteral("data_base")), db.get());
    EXPECT_EQ(Database::find(QStringLiteral("DATA_BASE")), db.get());
    EXPECT_EQ(Database::find(QStringLiteral("nothing")), nullptr);
    EXPECT_THROW(db->setParams({}), DatabaseError);   // connected

    Database other(QStringLiteral("Other"));
    // With LANGUAGE=2 and language=3 the first entry wins, as names match without regard to case.
    // An entry splits at its first equals sign, so X=a=b yields a=b.
    other.setParams({QStringLiteral("LANGUAGE=2"), QStringLiteral("language=3"), QStringLiteral("X=a=b")});
    EXPECT_EQ(other.paramValue(QStringLiteral("Language")), QStringLiteral("2"));
    EXPECT_EQ(other.paramValue(QStringLiteral("X")), QStringLiteral("a=b"));
    EXPECT_EQ(other.paramValue(QStringLiteral("DEFAULT COMPANY")), QString());

    try {
        exec(QStringLiteral("SELECT * FROM no_such_table"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.what();
        // The code is SQLite's own result code, passed on with the message.
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    EXPECT_THROW(exec(QStringLiteral("CREATE TABLE a (x INTEGER); CREATE TABLE b (y INTEGER)")), DatabaseError);
    EXPECT_THROW(exec(QStringLiteral("SELECT :missing")), DatabaseError);
}

TEST_F(DbTest, TransactionsCommitAndRollBack)
{
    exec(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    db->startTransaction();
    // The refused second start leaves the first transaction open, which the rollback below relies
    // on.
    EXPECT_THROW(db->startTransaction(), DatabaseError);
    exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    db->rollback();
    db->startTransaction();
    exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    db->commit();
    EXPECT_FALSE(db->inTransaction());
    // The rolled-back 1 must be missing; had it stayed, the sum would be 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(n) FROM t")).toInt(), 2);
}

TEST_F(DbTest, BlocksRunStepByStepAndAFailureUndoesBackToTheLastCommit)
{
    exec(QStringLiteral("CREATE TABLE t (n INTEGER NOT NULL)"));
    // With a = 1 the block stores 1 and commits, stores 2, then fails on the null b. Only the 2 is
    // undone, leaving one row with sum 1, hence "1:1".
    const QString block = QStringLiteral(
        "BEGIN INSERT INTO t VALUES (:a); COMMIT; INSERT INTO t VALUES (:a + 1); INSERT INTO t VALUES (:b); END;");
    EXPECT_THROW(exec(block, {{QStringLiteral("a"), 1}, {QStringLiteral("B"), QVariant()}}), DatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) || ':' || SUM(n) FROM t")).toString(), QStringLiteral("1:1"));
    EXPECT_FALSE(db->inTransaction());

    // inside the caller's transaction only the block's own work is undone
    db->startTransaction();
    exec(QStringLiteral("INSERT INTO t VALUES (10)"));
    Query q;
    // The block stores 20 and fails on the NULL. The caller's 10 survives, so the sum after its
    // commit is 1 + 10 = 11.
    q.setSql(QStringLiteral("BEGIN INSERT INTO t VALUES (:x); INSERT INTO t VALUES (NULL); END;"));
    q.paramByName(QStringLiteral("x")).setAsInteger(20);
    EXPECT_THROW(q.execSql(), DatabaseError);
    EXPECT_TRUE(db->inTransaction());
    db->commit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(n) FROM t")).toInt(), 11);

    // The new text uses the same parameter name and x is not set again: it keeps 20, and 11 + 20 =
    // 31.
    q.setSql(QStringLiteral("BEGIN INSERT INTO t VALUES (:x); END;"));
    q.execSql();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(n) FROM t")).toInt(), 31);
}

TEST_F(DbTest, TextTheTranslatorRefusesIsADatabaseError)
{
    // Both tables exist, so the failure below cannot come from a missing one.
    exec(QStringLiteral("CREATE TABLE a (x INTEGER)"));
    exec(QStringLiteral("CREATE TABLE b (y INTEGER)"));
    Query q;
    q.setSql(QStringLiteral("SELECT x FROM a, b WHERE a.x = b.y(+)"));
    try {
        q.open();
        FAIL() << "an outer join written with (+) must be refused";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("(+)"))) << e.what();
    }
    EXPECT_FALSE(q.active());
}

TEST_F(DbTest, PageCacheAndMappedReadsAreSizedPerConnection)
{
    // Defaults: a 64 MB page cache and 1 GB of memory-mapped reads.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -64 * 1024);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong(), 1024LL * 1024 * 1024);

    Database small(QStringLiteral("Small"));
    // The cache size is given in megabytes. SQLite takes a negative cache_size as KiB, so 8 reads
    // back as -8192. An MMAP SIZE of 0 turns mapped reads off for this connection.
    small.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("CACHE SIZE=8"),
                     QStringLiteral("MMAP SIZE=0")});
    small.open();
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size"), QStringLiteral("Small")).toLongLong(), -8 * 1024);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA mmap_size"), QStringLiteral("Small")).toLongLong(), 0);
}
