// Editing datasets: cached updates, immediate writes, local datasets, events and refused writes.
#include "DbFixture.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

using namespace db;

namespace {

// Runs a Query through edits of a three-row table and checks both the records it holds and what
// reaches the database. SetUp fills the table, gives q the statements in upd for its writes, and
// leaves q closed so that a test can choose cachedUpdates before opening. With the cache on, post
// and remove change q's own records and the table waits for applyUpdates; with it off, they write
// at once. stored() reads the table itself, so comparing it with q shows which changes are still
// pending. The local dataset test needs no table and keeps its rows in memory.
class EditTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT, qty REAL)"));
        exec(QStringLiteral("INSERT INTO item VALUES (1, 'a', 1)"));
        exec(QStringLiteral("INSERT INTO item VALUES (2, 'b', 2)"));
        exec(QStringLiteral("INSERT INTO item VALUES (3, 'c', 3)"));
        // :ID carries the new value and :OLD_ID the one originally read, so a record whose key
        // goes from 1 to 10 is still found by WHERE id = 1. The leading space of the second part
        // keeps it apart from :QTY however the parts are joined.
        upd.modifySql = QStringList{QStringLiteral("UPDATE item SET id = :ID, name = :NAME, qty = :QTY"),
                                    QStringLiteral(" WHERE id = :OLD_ID")};
        upd.insertSql = QStringList{QStringLiteral("INSERT INTO item VALUES (:ID, :NAME, :QTY)")};
        upd.deleteSql = QStringList{QStringLiteral("DELETE FROM item WHERE id = :OLD_ID")};
        q.setSql(QStringLiteral("SELECT id, name, qty FROM item ORDER BY id"));
        q.setUpdateObject(&upd);
    }

    // The table as "id:name" pairs, read through a separate query.
    QStringList stored()
    {
        Query r;
        r.setSql(QStringLiteral("SELECT id, name FROM item ORDER BY id"));
        r.open();
        QStringList out;
        for (; !r.eof(); r.next())
            out << r.field(0).asString() + QLatin1Char(':') + r.field(1).asString();
        return out;
    }

    // The tests ask for ID while the table declares id, so this relies on field names matching
    // without regard to case.
    Field& f(const char* name) { return q.fieldByName(QString::fromLatin1(name)); }

    // Must stay declared before q: members are destroyed in reverse order, so q goes first and
    // never outlives the update object it was given.
    UpdateSql upd;
    Query q;
};

} // namespace

TEST_F(EditTest, CachedChangesWaitForApplyAndUseOriginalKeys)
{
    q.cachedUpdates = true;
    q.open();
    q.edit();
    f("ID").setAsInteger(10);
    q.post();
    q.edit();   // a second edit of the same record still updates the row read as id 1
    f("NAME").setAsString(QStringLiteral("A"));
    EXPECT_TRUE(q.modified());
    q.post();
    // Posting does not move the baseline: after two posts the record holds 10 and A, while the old
    // values are still 1 and a, which is what :OLD_ID needs.
    EXPECT_EQ(f("ID").oldValue().toInt(), 1);
    EXPECT_EQ(f("NAME").oldValue().toString(), QStringLiteral("a"));
    q.next();
    q.remove();
    // Removing record 2 makes the one after it current, so the next read is id 3.
    EXPECT_EQ(f("ID").asInteger(), 3);
    q.append();
    // An appended record was never read from the table, so it has no old values.
    EXPECT_TRUE(f("ID").oldValue().isNull());
    f("ID").setAsInteger(4);
    f("NAME").setAsString(QStringLiteral("d"));
    q.post();

    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(stored(), (QStringList{"1:a", "2:b", "3:c"}));
    q.applyUpdates();
    // One change of each kind is applied: id 1 becomes 10 with name A, id 2 goes and id 4 arrives.
    // The order here is by id, so the changed record comes last.
    EXPECT_EQ(stored(), (QStringList{"3:c", "4:d", "10:A"}));
    EXPECT_TRUE(q.updatesPending()) << "applied changes stay until committed";
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    q.first();
    // Committing makes the current values the new baseline, so a later edit would look for the row
    // under id 10.
    EXPECT_EQ(f("NAME").oldValue().toString(), QStringLiteral("A"));
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(EditTest, UpdateFailedUnlessExactlyOneRowChangesAndNothingIsWritten)
{
    // Both statements run without an SQL error, so the failure can come only from checking the
    // number of rows changed.
    const char* modify[] = {"UPDATE item SET name = :NAME WHERE id = -1",         // no row
                            "UPDATE item SET name = :NAME WHERE id <> :OLD_ID"};  // two rows
    for (const char* sql : modify) {
        SCOPED_TRACE(sql);
        upd.modifySql = QStringList{QString::fromLatin1(sql)};
        // The second pass starts with q still open from the first; closing it lets the query be
        // reopened on the unchanged table.
        q.close();
        q.cachedUpdates = true;
        q.open();
        q.append();   // applied first, then undone by the failure
        f("ID").setAsInteger(9);
        q.post();
        q.first();
        q.edit();
        f("NAME").setAsString(QStringLiteral("x"));
        q.post();
        // A try block rather than EXPECT_THROW, because the message has to be checked as well as
        // the type.
        try {
            q.applyUpdates();
            FAIL() << "expected Update failed";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Update failed"));
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(stored(), (QStringList{"1:a", "2:b", "3:c"}));
        // The failed apply keeps the cached changes, so the user could correct them and try again;
        // cancelUpdates is what drops both the appended record and the edit.
        EXPECT_TRUE(q.updatesPending());
        q.cancelUpdates();
        EXPECT_FALSE(q.updatesPending());
        EXPECT_EQ(q.recordCount(), 3);
        q.first();
        EXPECT_EQ(f("NAME").asString(), QStringLiteral("a"));
    }
}

TEST_F(EditTest, DatabaseApplyIsOneTransactionForSeveralQueries)
{
    // NOT NULL gives the second query a way to fail in the database after the first query's delete
    // has already run.
    exec(QStringLiteral("CREATE TABLE log (msg TEXT NOT NULL)"));
    UpdateSql logUpd;
    logUpd.insertSql = QStringList{QStringLiteral("INSERT INTO log VALUES (:MSG)")};
    Query log;
    log.setSql(QStringLiteral("SELECT msg FROM log"));
    log.setUpdateObject(&logUpd);
    log.cachedUpdates = true;
    q.cachedUpdates = true;
    q.open();
    log.open();

    q.remove();   // deletes id 1
    log.append();
    q.first();    // leaves the log record empty: NOT NULL fails on apply
    // Posting the empty record succeeds because the cache sends nothing yet; the constraint is
    // first met in applyUpdates.
    log.post();

    // The delete from q comes first in the list and is valid by itself, yet id 1 is still stored
    // afterwards: log's failure undoes it too, and both queries keep their changes.
    EXPECT_THROW(db->applyUpdates({&q, &log}), DatabaseError);
    EXPECT_EQ(stored(), (QStringList{"1:a", "2:b", "3:c"}));
    EXPECT_TRUE(q.updatesPending());
    EXPECT_TRUE(log.updatesPending());

    log.first();
    // logUpd has just an insert statement, so this edit of a record not yet applied must still go
    // out as an INSERT, now with the corrected MSG.
    log.edit();
    log.fieldByName(QStringLiteral("MSG")).setAsString(QStringLiteral("deleted 1"));
    log.post();
    db->applyUpdates({&q, &log});
    EXPECT_EQ(stored(), (QStringList{"2:b", "3:c"}));
    // Unlike q.applyUpdates(), the database's version also commits the caches: nothing is pending
    // although commitUpdates was not called.
    EXPECT_FALSE(q.updatesPending());
    EXPECT_FALSE(log.updatesPending());
}

TEST_F(EditTest, WithoutCacheEachPostWritesAtOnceAndAFailureKeepsTheEdit)
{
    q.open();
    q.append();
    f("ID").setAsInteger(2);   // duplicate key
    f("NAME").setAsString(QStringLiteral("dup"));
    EXPECT_THROW(q.post(), DatabaseError);
    // The refused record stays in Insert state with its typed values, so changing the key from 2
    // to 5 is enough for the next post to succeed.
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_EQ(f("NAME").asString(), QStringLiteral("dup"));
    f("ID").setAsInteger(5);
    q.post();
    EXPECT_EQ(stored(), (QStringList{"1:a", "2:b", "3:c", "5:dup"}));

    q.first();
    q.edit();
    f("NAME").setAsString(QStringLiteral("z"));
    q.post();
    q.remove();
    EXPECT_EQ(stored(), (QStringList{"2:b", "3:c", "5:dup"}));
    EXPECT_FALSE(q.updatesPending());

    // This query has no update object, hence no statements to write with, and it refuses as soon
    // as an edit or removal is asked for.
    Query readOnly;
    readOnly.setSql(QStringLiteral("SELECT * FROM item"));
    readOnly.open();
    EXPECT_THROW(readOnly.edit(), DatabaseError);
    EXPECT_THROW(readOnly.remove(), DatabaseError);
}

TEST_F(EditTest, FieldWritesAreRefusedOutsideEditingOrOnReadOnlyFields)
{
    q.open();
    // The dataset is open but merely browsing, and a field accepts values only after edit, insert
    // or append.
    EXPECT_THROW(f("NAME").setAsString(QStringLiteral("x")), DatabaseError);
    f("ID").readOnly = true;
    q.edit();
    EXPECT_THROW(f("ID").setAsInteger(7), DatabaseError);
    // The handler sees the converted value before it is stored, so throwing leaves the field at
    // its earlier 1.0.
    f("QTY").onValidate = [](Field&, const QVariant& v) {
        if (v.toDouble() < 0)
            throw DatabaseError(QStringLiteral("negative"));
    };
    EXPECT_THROW(f("QTY").setAsFloat(-1), DatabaseError);
    EXPECT_DOUBLE_EQ(f("QTY").asFloat(), 1.0);
    EXPECT_THROW(f("QTY").setAsString(QStringLiteral("abc")), DatabaseError);
    f("QTY").setAsString(QStringLiteral("1.234,5"));   // typed with Brazilian separators
    EXPECT_DOUBLE_EQ(f("QTY").asFloat(), 1234.5);
    // An empty text becomes null, which is what makes the required check below refuse the post.
    f("NAME").setAsString(QString());
    EXPECT_TRUE(f("NAME").isNull());
    f("NAME").required = true;
    EXPECT_THROW(q.post(), DatabaseError);
    // Cancelling brings back the values from before edit(), so NAME is a again and QTY's accepted
    // 1234.5 is dropped too.
    q.cancel();
    EXPECT_EQ(f("NAME").asString(), QStringLiteral("a"));
    EXPECT_FALSE(q.modified());
}

TEST_F(EditTest, EventsRunInOrderAndAbortCancelsTheOperation)
{
    QStringList log;
    // The returned handler copies the pointer, which stays valid because the names are string
    // literals, and refers to log, which must outlive the handler's use.
    auto note = [&log](const char* what) { return [&log, what](Query&) { log << QString::fromLatin1(what); }; };
    q.beforeInsert = note("beforeInsert");
    q.afterInsert = note("afterInsert");
    // Runs once the new record can be written to but before afterInsert, so defaults set here are
    // in place when insert() returns.
    q.onNewRecord = [&log](Query& d) {
        log << QStringLiteral("onNewRecord");
        d.fieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("new"));
    };
    q.beforePost = note("beforePost");
    q.afterPost = note("afterPost");
    q.cachedUpdates = true;
    q.open();
    q.insert();
    EXPECT_EQ(f("NAME").asString(), QStringLiteral("new"));
    f("ID").setAsInteger(7);
    q.post();
    EXPECT_EQ(log, (QStringList{"beforeInsert", "onNewRecord", "afterInsert", "beforePost", "afterPost"}));

    // Each case swaps one event for a handler that aborts, runs the operation and checks the state
    // left behind. An aborted post stays in Edit with its typed text; the others never leave
    // Browse.
    struct Case {
        const char* what;
        Query::Event* event;
        std::function<void()> run;
        DataSetState stateAfter;
    } cases[] = {
        {"post", &q.beforePost, [&] { q.edit(); f("NAME").setAsString(QStringLiteral("kept")); q.post(); },
         DataSetState::Edit},
        {"edit", &q.beforeEdit, [&] { q.edit(); }, DataSetState::Browse},
        {"insert", &q.beforeInsert, [&] { q.insert(); }, DataSetState::Browse},
        {"delete", &q.beforeDelete, [&] { q.remove(); }, DataSetState::Browse},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the post case leaves an edit open; it is cancelled here so that the next case
        // starts from Browse.
        if (q.state() != DataSetState::Browse)
            q.cancel();
        const int count = q.recordCount();
        // The handler is put back after the case, since otherwise the aborting beforePost or
        // beforeInsert would also stop later operations.
        const Query::Event saved = *c.event;
        *c.event = [](Query&) { db::abort(); };
        EXPECT_THROW(c.run(), Abort);
        *c.event = saved;
        EXPECT_EQ(q.state(), c.stateAfter);
        EXPECT_EQ(q.recordCount(), count);
    }
    EXPECT_EQ(f("NAME").asString(), QStringLiteral("new"));   // the aborted post's record is cancelled above

    // cancel returns to the record that was current before the insert
    q.first();
    // Starting from record 2 rather than 1 tells a true return from a plain jump to the first
    // record.
    q.next();
    q.insert();
    q.cancel();
    EXPECT_EQ(q.recNo(), 2);
}

TEST_F(EditTest, BaseHooksAndTheScreensHandlerBothRunBaseFirst)
{
    QStringList log;
    q.cachedUpdates = true;
    q.afterPost = [&](Query&) { log << QStringLiteral("screen"); };
    // hook() adds a handler beside the assigned one and returns an id for unhook(). Hooks run in
    // the order added, before the assigned handler, even though that one was set first.
    const int base = q.afterPost.hook([&](Query&) { log << QStringLiteral("base"); });
    q.afterPost.hook([&](Query&) { log << QStringLiteral("base2"); });
    // A screen setting its handler after the base hooked keeps the base's.
    q.afterPost = [&](Query&) { log << QStringLiteral("screen again"); };
    q.open();
    q.edit();
    // The post has no changed field, yet afterPost still runs.
    q.post();
    EXPECT_EQ(log, (QStringList{"base", "base2", "screen again"}));

    log.clear();
    q.afterPost.unhook(base);
    // Assigning nullptr clears just the assigned handler; base2 was hooked and not unhooked, so it
    // alone still runs.
    q.afterPost = nullptr;
    q.edit();
    q.post();
    EXPECT_EQ(log, QStringList{"base2"});

    // A base that refuses stops the screen's handler and the post.
    q.beforePost.hook([](Query&) { db::abort(); });
    q.beforePost = [&](Query&) { log << QStringLiteral("never"); };
    q.edit();
    EXPECT_THROW(q.post(), Abort);
    EXPECT_FALSE(log.contains(QStringLiteral("never")));
}

TEST(LocalDataSet, RowsLiveInMemoryOnly)
{
    // The name matches no database, which shows that openLocal works without a connection.
    Query q(QStringLiteral("No_Such_Base"));
    // A local dataset has no SELECT to take columns from, so its fields must be added before it is
    // opened.
    q.addField(QStringLiteral("CODE"), FieldType::Integer);
    q.addField(QStringLiteral("WHEN"), FieldType::Date);
    q.openLocal();
    EXPECT_TRUE(q.isLocal());
    EXPECT_TRUE(q.isEmpty());
    for (int i = 1; i <= 3; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("CODE")).setAsInteger(i);
        q.fieldByName(QStringLiteral("WHEN")).setValue(QDate(2024, 1, i));
        q.post();
    }
    EXPECT_EQ(q.recordCount(), 3);
    q.first();
    q.remove();
    EXPECT_EQ(q.recordCount(), 2);
    // With the first row gone, the row holding 2 and 2 January becomes current.
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODE")).asInteger(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("WHEN")).asDateTime().date(), QDate(2024, 1, 2));
    // Posts and removals here have no table to go to, so they do not count as pending.
    EXPECT_FALSE(q.updatesPending());
    q.close();
    q.openLocal();
    EXPECT_TRUE(q.isEmpty());
}
