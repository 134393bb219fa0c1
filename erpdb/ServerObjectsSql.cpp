/*
 * Keeps a pool of prepared SQLite statements for each connection: a Stmt takes an idle one when
 * built and hands it back when destroyed. Values go in through bind or bindValue, step moves from
 * row to row, and the column readers see the row step last reached. A failed prepare, bind, step
 * or exec throws ObjectError with SQLite's message. The arg helpers and setResult convert between
 * SQL function values and Qt types.
 */
#include "erpdb/ServerObjectsSql.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <unordered_map>
#include <vector>

namespace erpdb::detail {

void raiseApplicationError(int code, const QString& text)
{
    // The code is padded to five digits, so 1919 gives "ORA-01919: ". The text goes in last, so a
    // "%1" inside it stays as it is.
    throw ObjectError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toStdString());
}

struct StmtCache {
    // The key is the pointer, not the characters: pass string literals, never a temporary buffer
    // whose address may later hold other SQL.
    std::unordered_map<const char*, std::vector<sqlite3_stmt*>> idle;
    // Finalizes only the idle statements. One in use is held by its Stmt, whose shared_ptr keeps
    // this cache alive until the statement is back.
    ~StmtCache()
    {
        for (auto& [sql, list] : idle)
            for (sqlite3_stmt* s : list)
                sqlite3_finalize(s);
    }
};

namespace {

std::shared_ptr<StmtCache> cacheOf(sqlite3* db)
{
    static const QString key = QStringLiteral("erpdb.statements");
    QVariantMap& values = db::sqlite::state(db).values;
    auto it = values.constFind(key);
    if (it != values.constEnd())
        return it->value<std::shared_ptr<StmtCache>>();
    auto cache = std::make_shared<StmtCache>();
    values.insert(key, QVariant::fromValue(cache));
    return cache;
}

} // namespace

Stmt::Stmt(sqlite3* db, const char* sql, bool keep) : db_(db), sql_(sql)
{
    if (keep) {
        cache_ = cacheOf(db);
        auto& list = cache_->idle[sql];
        if (!list.empty()) {
            // Taking the statement out of the list gives this object sole use of it. A nested Stmt
            // with the same SQL finds it gone and takes another or prepares its own, so neither
            // disturbs the other's rows.
            stmt_ = list.back();
            list.pop_back();
            return;
        }
    }
    if (sqlite3_prepare_v3(db, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr) != SQLITE_OK) {
        // Copied before any other SQLite call can replace the connection's message. The cleanup is
        // done here because a constructor that throws never reaches its destructor.
        const std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw ObjectError(msg);
    }
}

Stmt::~Stmt()
{
    if (cache_ && stmt_) {
        // Without the reset, a query left at its first row would stay open while idle. Clearing
        // the bindings keeps old values from reaching the next user.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        cache_->idle[sql_].push_back(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

Stmt& Stmt::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, as utf8 is gone at the end of this
            // block.
            rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw ObjectError(sqlite3_errmsg(db_));
    return *this;
}

Stmt& Stmt::bindValue(int index, sqlite3_value* value)
{
    if (sqlite3_bind_value(stmt_, index, value) != SQLITE_OK)
        throw ObjectError(sqlite3_errmsg(db_));
    return *this;
}

bool Stmt::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw ObjectError(sqlite3_errmsg(db_));
}

void Stmt::run()
{
    while (step()) {}
}

void Stmt::reset()
{
    // sqlite3_reset alone keeps the bound values; after this call every parameter is NULL until
    // bound again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
double Stmt::toDouble(int col) const { return sqlite3_column_double(stmt_, col); }
qint64 Stmt::toInt(int col) const { return sqlite3_column_int64(stmt_, col); }
sqlite3_value* Stmt::value(int col) const { return sqlite3_column_value(stmt_, col); }

QString Stmt::toText(int col) const
{
    // The text is fetched before its length, because the fetch may convert the value to UTF-8 and
    // the byte count must be that of the converted form. SQL NULL gives a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, col)) : QString();
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw ObjectError(msg);
    }
}

bool tableExists(sqlite3* db, const char* name, bool keep)
{
    // sqlite_master lists the main database only, so TEMP tables are not found here.
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE", keep);
    s.bind(1, QString::fromLatin1(name));
    return s.step();
}

bool argIsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

QString argText(sqlite3_value* v)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QString();
}

double argDouble(sqlite3_value* v)
{
    // Text holding a number (a bind sent as text) counts as that number.
    sqlite3_value_numeric_type(v);
    // NULL becomes 0 here, so a caller for whom NULL differs from zero must ask argIsNull first,
    // as setEmpresa does.
    return sqlite3_value_double(v);
}

void setResult(sqlite3_context* ctx, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, value.toDouble());
        return;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace erpdb::detail
