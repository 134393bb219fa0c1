/*
 * Ties one SQLite handle to the life of an object and turns a failed open, prepare or exec into a
 * std::runtime_error that carries SQLite's own message. The one-value readers build on prepare:
 * they step the statement once, copy the first column out and finalize it. The implicit conversion
 * to sqlite3* lends the handle to raw API calls, and ownership stays with the object.
 */
#pragma once
// Small helpers over the raw SQLite API for the erpdb tests.
#include <QString>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace erpdbtest {

class Connection {
public:
    explicit Connection(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    operator sqlite3*() const { return db_; }

    void exec(const std::string& sql) const
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The text is copied first because sqlite3_free releases SQLite's buffer.
            std::string msg = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(msg + " in: " + sql);
        }
    }
    // First column of the first row as a number (0 when no row or null).
    double number(const std::string& sql) const
    {
        sqlite3_stmt* st = prepare(sql);
        double v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_finalize(st);
        return v;
    }
    long long count(const std::string& sql) const { return static_cast<long long>(number(sql)); }
    std::string text(const std::string& sql) const
    {
        sqlite3_stmt* st = prepare(sql);
        std::string v;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    }
    // The caller owns the returned statement and must finalize it before the Connection goes away,
    // since sqlite3_close refuses a handle that still has open statements.
    sqlite3_stmt* prepare(const std::string& sql) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
        return st;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace erpdbtest
