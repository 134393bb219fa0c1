#pragma once
// Small RAII helpers over the SQLite C API for the server-side objects (internal to erpdb).
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace erpdb::detail {

// An error a server-side object raises; its text becomes the SQL statement's error message.
class ObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fails with "ORA-nnnnn: text". Application errors use Oracle's user range (20000-20999) so the error
// texts function can recognise them.
[[noreturn]] void raiseApplicationError(int code, const QString& text);

struct StmtCache;

// One prepared statement. Errors throw ObjectError with SQLite's message.
// The objects run once per row of the follow-up's queries, so by default a statement is kept prepared in
// the connection's state (keyed by the address of its literal text) and reused; the state is dropped
// before the connection closes. Code that runs on connections without that state (schema building)
// passes keep = false.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql, bool keep = true);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int index, const QVariant& value);       // 1-based; null QVariant binds NULL
    Stmt& bindValue(int index, sqlite3_value* value);   // a function argument, as it came
    bool step();                                        // true while a row is available
    void run();                                         // steps to the end
    void reset();

    bool isNull(int col) const;
    double toDouble(int col) const;
    qint64 toInt(int col) const;
    QString toText(int col) const;
    sqlite3_value* value(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    const char* sql_;
    std::shared_ptr<StmtCache> cache_;
};

// Runs one or more statements without results.
void exec(sqlite3* db, const char* sql);
bool tableExists(sqlite3* db, const char* name, bool keep = true);

// Function arguments.
bool argIsNull(sqlite3_value* v);
QString argText(sqlite3_value* v);
double argDouble(sqlite3_value* v);

// Sets a function result from a variant (null, integer, double or text).
void setResult(sqlite3_context* ctx, const QVariant& value);

} // namespace erpdb::detail
