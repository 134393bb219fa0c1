// db::Transaction: joined or owned, committed, failed or left without commit, on the file and (as
// "pg.Transaction.*") on the run's PostgreSQL server.
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/common/PgTestServer.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs units of work on one connection, base, and reads table t back through a second one, other,
// so that only committed rows show. SetUp chooses a PostgreSQL server or a temporary SQLite file,
// gives both connections the same parameters and creates t. A db::Transaction joins a transaction
// already open on its database or else starts its own, and undoes its own work when it ends
// without commit. The tests go through these outcomes for single and nested units.
class Transaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList params;
        if (qEnvironmentVariableIsSet("FOLLOWUP_TEST_SERVER_URL_FILE")) {
            qputenv("FOLLOWUP_TEST_PG_URL_FILE", qgetenv("FOLLOWUP_TEST_SERVER_URL_FILE"));
            server = std::make_unique<pgtest::Database>();
            PGTEST_REQUIRE_SERVER(*server);
            // On the server the table is made here, before base and other connect; for the file it
            // has to wait until base has created the database.
            server->exec(QStringLiteral("CREATE TABLE t (n integer NOT NULL)"));
            params << QStringLiteral("SERVER NAME=") + server->url();
        } else {
            ASSERT_TRUE(dir.isValid());
            // The folder is new and holds no file yet, so the first open needs CREATE=TRUE.
            params << QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db")) << QStringLiteral("CREATE=TRUE");
        }
        params << QStringLiteral("USER NAME=tester");
        base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        base->setParams(params);
        base->open();
        other = std::make_unique<db::Database>(QStringLiteral("Other"));
        other->setParams(params);
        other->open();
        if (!server)
            base->execute(QStringLiteral("CREATE TABLE t (n INTEGER NOT NULL)"));
    }

    // A null value breaks the NOT NULL rule of t and throws; the tests use this as their failing
    // step.
    void insert(const QVariant& n) { base->execute(QStringLiteral("INSERT INTO t VALUES (:n)"), {{QStringLiteral("n"), n}}); }

    // The rows another connection sees, in order, as "1,10".
    QString seen() const
    {
        // A new query for each call reads the current committed state. With no rows the result is
        // an empty string.
        db::Query q(QStringLiteral("Other"));
        q.setSql(QStringLiteral("SELECT n FROM t ORDER BY n"));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out.join(u',');
    }

    // Members are destroyed in reverse order: both connections close before the server database
    // object goes, and the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<pgtest::Database> server;
    std::unique_ptr<db::Database> base, other;
};

TEST_F(Transaction, JoinsOrOwnsAndUndoesOnlyItsOwnWorkUnlessCommitted)
{
    enum class End { Commit, Throw, Leave };
    struct Case {
        // Trace of "joined, failed": the caller adds 1, the unit adds 10 and fails on null, so 10
        // is undone. The caller then adds 2 and commits, and the other connection sees "1,2".
        const char* what;
        bool callerOpen;
        End end;
        const char* seenAfterUnit;   // by another connection
        const char* seenAtEnd;       // after the caller, if any, added 2 and committed
    };
    const Case cases[] = {
        {"own, committed", false, End::Commit, "10", "10"},
        {"own, failed", false, End::Throw, "", ""},
        {"own, left without commit", false, End::Leave, "", ""},
        {"joined, committed: the caller commits it", true, End::Commit, "", "1,2,10"},
        {"joined, failed: the caller's work stays", true, End::Throw, "", "1,2"},
        {"joined, left without commit", true, End::Leave, "", "1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs outside any transaction, so it takes effect at once and each case starts with an
        // empty table.
        base->execute(QStringLiteral("DELETE FROM t"));
        if (c.callerOpen) {
            base->startTransaction();
            insert(1);
        }
        try {
            // Lives inside the try block: on a failure its destructor has finished undoing before
            // the handler and the checks below run.
            db::Transaction tx(*base);
            EXPECT_EQ(tx.joined(), c.callerOpen);
            insert(10);
            if (c.end == End::Throw)
                insert(QVariant());   // NOT NULL
            if (c.end == End::Commit)
                tx.commit();
        } catch (const db::DatabaseError&) {
            EXPECT_EQ(c.end, End::Throw);
        }
        // An owned transaction is over by now, while a joined one must still be open for the
        // caller.
        EXPECT_EQ(base->inTransaction(), c.callerOpen);
        // For a joined unit this is empty even after tx.commit(), since nothing shows until the
        // caller commits.
        EXPECT_EQ(seen(), QLatin1String(c.seenAfterUnit));
        if (c.callerOpen) {
            // The caller's transaction goes on after the unit.
            insert(2);
            base->commit();
        }
        EXPECT_EQ(seen(), QLatin1String(c.seenAtEnd));
    }
}

// Units inside units: an inner failure undoes the inner work only; the outer owner's rollback undoes all.
TEST_F(Transaction, NestedUnitsAndAnOuterRollback)
{
    {
        db::Transaction outer(*base);
        insert(1);
        try {
            db::Transaction inner(*base);
            // The null insert that follows undoes this 2, but leaves the outer unit's 1 in place.
            insert(2);
            insert(QVariant());
        } catch (const db::DatabaseError&) {
        }
        {
            db::Transaction inner(*base);
            insert(3);
            inner.commit();
        }
        EXPECT_EQ(seen(), QString());
        outer.commit();
    }
    EXPECT_EQ(seen(), QStringLiteral("1,3"));
    {
        db::Transaction outer(*base);
        // The inner commit of 4 is only provisional: the outer rollback takes it away, so the
        // table still holds 1 and 3.
        db::Transaction inner(*base);
        insert(4);
        inner.commit();
        outer.rollback();
        EXPECT_FALSE(base->inTransaction());
    }
    EXPECT_EQ(seen(), QStringLiteral("1,3"));
}

} // namespace
