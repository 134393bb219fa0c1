/*
 * Wraps a callback in a transaction of "Data_Base", leaving commit and rollback to whoever started
 * it.
 */
#include "followup/DataTransaction.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace followup {

void inTransaction(const std::function<void()>& write)
{
    db::Database* base = db::Database::find(QStringLiteral("Data_Base"));
    if (!base)
        throw db::DatabaseError(QStringLiteral("Database 'Data_Base' not found"));
    const bool own = !base->inTransaction();
    if (own)
        base->startTransaction();
    try {
        write();
        if (own)
            base->commit();
    } catch (...) {
        // The write may itself have ended the transaction, and then there is nothing to roll back.
        if (own && base->inTransaction())
            base->rollback();
        throw;
    }
}

} // namespace followup
