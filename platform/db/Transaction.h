#pragma once
// One all-or-nothing unit of writes. It joins the transaction already open on the connection or opens one
// of its own, and undoes its work when it is left without commit() (an exception, an early return):
//
//     db::Transaction tx(database);
//     ...writes...
//     tx.commit();
//
// Its own transaction is committed or rolled back by it. Inside a caller's transaction it marks a
// savepoint: commit() keeps its work for the caller to commit, a rollback undoes only its own work and
// leaves the caller's transaction open. A PL/SQL block's COMMIT ends the whole transaction, as on
// Oracle; the unit then has nothing left to commit or undo.
#include <functional>

namespace db {

class Connection;
class Database;

class Transaction {
public:
    explicit Transaction(Database& database);
    explicit Transaction(Connection& connection);
    ~Transaction();   // rolls back unless committed; never throws
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    // Whether it runs inside a transaction it found open.
    bool joined() const { return joined_; }

private:
    Connection& conn_;
    bool joined_ = false;
    bool done_ = false;
};

// Runs work as one Transaction on the named database ("Data_Base").
void inTransaction(const std::function<void()>& work);

} // namespace db
