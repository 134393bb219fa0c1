#include "platform/db/Transaction.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"

namespace db {

namespace {
// Nested units reuse the name: both engines roll back to and release the most recent savepoint of a name.
const QString kSavepoint = QStringLiteral("orvik_tx");
} // namespace

Transaction::Transaction(Database& database) : Transaction(database.connection()) {}

Transaction::Transaction(Connection& connection) : conn_(connection), joined_(connection.inTransaction())
{
    if (joined_)
        conn_.savepoint(kSavepoint);
    else
        conn_.startTransaction();   // as a writer: on the file it waits for the write lock here
}

Transaction::~Transaction()
{
    if (done_)
        return;
    try {
        rollback();
    } catch (...) {
        // a destructor must not throw; the failure that brought us here is the one to report
    }
}

void Transaction::commit()
{
    if (done_)
        return;
    // A failed commit leaves done_ unset, so the destructor still undoes what is left open.
    if (conn_.inTransaction()) {
        if (joined_)
            conn_.releaseSavepoint(kSavepoint);
        else
            conn_.commit();
    }
    done_ = true;
}

void Transaction::rollback()
{
    if (done_)
        return;
    done_ = true;
    // An engine may already have ended the transaction (a block's COMMIT, or SQLite after some errors).
    if (!conn_.inTransaction())
        return;
    if (joined_) {
        conn_.rollbackToSavepoint(kSavepoint);
        conn_.releaseSavepoint(kSavepoint);
    } else {
        conn_.rollback();
    }
}

void inTransaction(const std::function<void()>& work)
{
    Transaction tx(Database::named());
    work();
    tx.commit();
}

} // namespace db
