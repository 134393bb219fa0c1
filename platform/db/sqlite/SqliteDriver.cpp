// The embedded engine. Every text is Oracle SQL: it goes through the translator (cached per connection
// by text) and its prepared form is pooled, so reopening a query pays neither translation nor parsing.
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/oracle/Translator.h"
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <chrono>
#include <cmath>
#include <sqlite3.h>
#include <unordered_set>

namespace db::sqlite {

static_assert(kStatementInterrupted == SQLITE_INTERRUPT);

namespace {

QString paramLine(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

FieldType typeOfDeclaration(const char* decl)
{
    if (!decl)
        return FieldType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::DateTime;
    if (d.contains("CLOB"))
        return FieldType::Memo;
    if (d.contains("BLOB"))
        return FieldType::Blob;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("CHAR") || d.contains("TEXT"))
        return FieldType::String;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM") || d.contains("DEC"))
        return FieldType::Float;
    return FieldType::Unknown;
}

class SqliteConnection;

class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection* conn, std::shared_ptr<const oracle::Translation> t, QByteArray key,
                    sqlite3_stmt* stmt)
        : conn_(conn), t_(std::move(t)), key_(std::move(key)), stmt_(stmt) {}
    ~SqliteStatement() override;

    const QStringList& parameterNames() const override { return t_->parameterNames; }
    void bind(int index, const QVariant& value, FieldType type) override;
    bool step() override;
    int columnCount() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(checked(), column));
    }
    FieldType columnType(int column) const override
    {
        return typeOfDeclaration(sqlite3_column_decltype(checked(), column));
    }
    QVariant value(int column, FieldType type) const override;
    RawValue raw(int column, FieldType type) const override;
    qint64 rowsAffected() const override { return affected_; }
    void reset() override
    {
        sqlite3_reset(checked());
        done_ = false;
    }

    // The connection is closing: the statement stops working instead of touching a freed engine.
    void detach()
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        conn_ = nullptr;
    }

private:
    sqlite3_stmt* checked() const
    {
        if (!stmt_)
            throw DatabaseError(QStringLiteral("The connection of this statement is closed"));
        return stmt_;
    }

    SqliteConnection* conn_;
    std::shared_ptr<const oracle::Translation> t_;
    QByteArray key_;
    sqlite3_stmt* stmt_;
    bool done_ = false;
    qint64 affected_ = 0;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QStringList& params);
    ~SqliteConnection() override;

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override;
    void executeBlock(const QString& oracleBlock, const QVariantMap& binds,
                      const QMap<QString, FieldType>& types) override;
    void startTransaction() override
    {
        if (inTransaction())
            throw DatabaseError(QStringLiteral("A transaction is already active"));
        exec("BEGIN");
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    QString driverName() const override { return QStringLiteral("SQLITE"); }
    QString userName() const override { return state(db_).user; }

    [[noreturn]] void fail() const
    {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), sqlite3_errcode(db_));
    }
    void release(const QByteArray& key, sqlite3_stmt* stmt, SqliteStatement* owner);
    void stepStarts()
    {
        stepStart_ = std::chrono::steady_clock::now();
        interrupted_ = false;
    }
    // Whether the watcher stopped the last step (also when a server function saw it first).
    bool interrupted() const { return interrupted_; }

private:
    struct Cached {
        std::shared_ptr<const oracle::Translation> t;
        QByteArray key;   // the translated text in UTF-8
    };
    const Cached& translation(const QString& oracleSql);
    sqlite3_stmt* acquire(const QByteArray& key);
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    void close();
    void applyCacheSettings(const QStringList& params);
    static int progress(void* self);

    sqlite3* db_ = nullptr;
    std::chrono::steady_clock::time_point stepStart_;
    bool interrupted_ = false;
    QHash<QString, Cached> translations_;
    QHash<QByteArray, sqlite3_stmt*> idle_;
    std::unordered_set<SqliteStatement*> live_;
};

SqliteStatement::~SqliteStatement()
{
    if (conn_)
        conn_->release(key_, stmt_, this);
}

void SqliteStatement::bind(int index, const QVariant& value, FieldType type)
{
    sqlite3_stmt* s = checked();
    const int i = index + 1;
    int rc = SQLITE_OK;
    const int vt = value.typeId();
    auto bindText = [&](const QString& text) {
        if (text.isEmpty())   // Oracle has no empty text: '' is NULL
            return sqlite3_bind_null(s, i);
        const QByteArray u = text.toUtf8();
        return sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    if (value.isNull()) {
        rc = sqlite3_bind_null(s, i);
    } else if (vt == QMetaType::QDateTime) {
        rc = sqlite3_bind_double(s, i, toDayNumber(value.toDateTime()));
    } else if (vt == QMetaType::QDate) {
        rc = sqlite3_bind_double(s, i, toDayNumber(QDateTime(value.toDate(), QTime(0, 0))));
    } else if (vt == QMetaType::QByteArray) {
        const QByteArray b = value.toByteArray();
        rc = sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else if (vt == QMetaType::QString) {
        const QString text = value.toString();
        bool ok = false;
        if (type == FieldType::Date || type == FieldType::DateTime) {
            const QDateTime dt = parseDayMonthYear(text);
            rc = dt.isValid() ? sqlite3_bind_double(s, i, toDayNumber(dt)) : bindText(text);
        } else if (type == FieldType::Float) {
            const double d = text.trimmed().toDouble(&ok);
            rc = ok ? sqlite3_bind_double(s, i, d) : bindText(text);
        } else if (type == FieldType::Integer) {
            const qint64 n = text.trimmed().toLongLong(&ok);
            rc = ok ? sqlite3_bind_int64(s, i, n) : bindText(text);
        } else {
            rc = bindText(text);
        }
    } else if (vt == QMetaType::Double || vt == QMetaType::Float || type == FieldType::Float) {
        rc = sqlite3_bind_double(s, i, value.toDouble());
    } else if (vt == QMetaType::Bool) {
        rc = sqlite3_bind_int(s, i, value.toBool() ? 1 : 0);
    } else if (value.canConvert<qint64>()) {
        rc = sqlite3_bind_int64(s, i, value.toLongLong());
    } else {
        rc = bindText(value.toString());
    }
    // A name the engine's text no longer uses has no slot; nothing to bind.
    if (rc != SQLITE_OK && rc != SQLITE_RANGE)
        conn_->fail();
}

bool SqliteStatement::step()
{
    sqlite3_stmt* s = checked();
    if (done_)
        return false;
    if (conn_)
        conn_->stepStarts();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        done_ = true;
        affected_ = sqlite3_stmt_readonly(s) ? 0 : sqlite3_changes64(sqlite3_db_handle(s));
        return false;
    }
    sqlite3* db = sqlite3_db_handle(s);
    const DatabaseError err = conn_ && conn_->interrupted()
        ? DatabaseError(QStringLiteral("interrupted"), kStatementInterrupted)
        : DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_errcode(db));
    sqlite3_reset(s);
    done_ = true;
    throw err;
}

RawValue SqliteStatement::raw(int column, FieldType type) const
{
    sqlite3_stmt* s = stmt_;
    RawValue v;
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return v;
    case SQLITE_INTEGER:
        if (type != FieldType::String && type != FieldType::Memo) {
            v.kind = RawValue::Integer;
            v.integer = sqlite3_column_int64(s, column);
            return v;
        }
        break;   // text columns take numbers as the engine writes them
    case SQLITE_FLOAT:
        if (type != FieldType::String && type != FieldType::Memo) {
            v.kind = RawValue::Real;
            v.real = sqlite3_column_double(s, column);
            return v;
        }
        break;
    case SQLITE_BLOB:
        v.kind = RawValue::Bytes;
        v.data = static_cast<const char*>(sqlite3_column_blob(s, column));
        v.size = sqlite3_column_bytes(s, column);
        return v;
    default: break;
    }
    v.kind = RawValue::Text;
    v.data = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    v.size = sqlite3_column_bytes(s, column);
    return v;
}

QVariant SqliteStatement::value(int column, FieldType type) const { return valueOf(raw(column, type), type); }

SqliteConnection::SqliteConnection(const QStringList& params)
{
    const QString path = paramLine(params, QStringLiteral("SERVER NAME"));
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("The parameter SERVER NAME (the database file) is missing"));
    const bool create = paramLine(params, QStringLiteral("CREATE")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    const bool memory = path == QLatin1String(":memory:");
    if (!memory && !create && !QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("Database file not found: %1").arg(path), SQLITE_CANTOPEN);
    // One thread uses a connection at a time, so the engine needs no lock around every call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("Cannot open database file %1: %2").arg(path, msg), rc);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode=WAL");   // also reads the header: a foreign file fails here
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA case_sensitive_like=ON");
        applyCacheSettings(params);
        sqlite3_progress_handler(db_, 20000, &SqliteConnection::progress, this);
        ConnectionState& st = state(db_);
        st.user = paramLine(params, QStringLiteral("USER NAME")).toUpper();
        st.params = params;
        const QString clock = paramLine(params, QStringLiteral("PINNED CLOCK"));
        if (!clock.isEmpty()) {
            const QDateTime dt = parseDayMonthYear(clock);
            if (!dt.isValid())
                throw DatabaseError(QStringLiteral("Invalid PINNED CLOCK '%1' (expected dd/mm/yyyy hh:nn:ss)").arg(clock));
            st.pinnedNow = toDayNumber(dt);
        }
        registerOracleFunctions(db_);
        for (const ConnectionHook& hook : connectionHooks())
            hook(db_, params);
    } catch (const DatabaseError&) {
        close();
        throw;
    } catch (const std::exception& e) {
        close();
        throw DatabaseError(QString::fromUtf8(e.what()));
    }
}

// The engine's own page cache is 2 MB by default: large follow-ups read the same item and payment pages
// again and again and the reads grow faster than the data. CACHE SIZE and MMAP SIZE (megabytes, in the
// parameters or in FOLLOWUP_DB_CACHE_MB / FOLLOWUP_DB_MMAP_MB) size the cache and the memory-mapped reads.
void SqliteConnection::applyCacheSettings(const QStringList& params)
{
    auto megabytes = [&](const char* param, const char* env, int fallback) {
        QString text = paramLine(params, QString::fromLatin1(param));
        if (text.isEmpty())
            text = qEnvironmentVariable(env);
        bool ok = false;
        const int mb = text.trimmed().toInt(&ok);
        return ok && mb >= 0 ? mb : fallback;
    };
    const int cacheMb = megabytes("CACHE SIZE", "FOLLOWUP_DB_CACHE_MB", 64);
    const int mmapMb = megabytes("MMAP SIZE", "FOLLOWUP_DB_MMAP_MB", 1024);
    exec(QByteArray("PRAGMA cache_size=-" + QByteArray::number(qint64(cacheMb) * 1024)).constData());
    exec(QByteArray("PRAGMA mmap_size=" + QByteArray::number(qint64(mmapMb) * 1024 * 1024)).constData());
}

// Asks the thread's statement watcher, if any, whether the running step goes on (non-zero interrupts it).
int SqliteConnection::progress(void* self)
{
    if (!hasStatementWatcher())
        return 0;
    auto* c = static_cast<SqliteConnection*>(self);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c->stepStart_).count();
    if (askStatementWatcher(seconds))
        c->interrupted_ = true;
    return c->interrupted_ ? 1 : 0;
}

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::close()
{
    if (!db_)
        return;
    for (SqliteStatement* s : live_)
        s->detach();
    live_.clear();
    for (sqlite3_stmt* s : std::as_const(idle_))
        sqlite3_finalize(s);
    idle_.clear();
    dropState(db_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

const SqliteConnection::Cached& SqliteConnection::translation(const QString& oracleSql)
{
    auto it = translations_.constFind(oracleSql);
    if (it != translations_.constEnd())
        return *it;
    std::shared_ptr<const oracle::Translation> t;
    try {
        t = oracle::translateForSqlite(oracleSql);
    } catch (const oracle::TranslationError& e) {
        throw DatabaseError(QString::fromUtf8(e.what()));
    }
    if (translations_.size() > 4000)   // generated texts (filters, IN lists) must not grow it forever
        translations_.clear();
    return *translations_.insert(oracleSql, Cached{t, t->sql.toUtf8()});
}

sqlite3_stmt* SqliteConnection::acquire(const QByteArray& key)
{
    if (sqlite3_stmt* s = idle_.take(key))
        return s;
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, key.constData(), int(key.size()) + 1, SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK)
        fail();
    if (!s)
        throw DatabaseError(QStringLiteral("Empty statement"));
    // Anything after the statement but blanks, semicolons or comments would be silently dropped.
    while (tail && *tail) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, -1, &extra, &next);
        if (extra || rc != SQLITE_OK) {
            sqlite3_finalize(extra);
            sqlite3_finalize(s);
            throw DatabaseError(QStringLiteral("Only one statement may be run at a time"));
        }
        if (next == tail)
            break;
        tail = next;
    }
    return s;
}

void SqliteConnection::release(const QByteArray& key, sqlite3_stmt* stmt, SqliteStatement* owner)
{
    live_.erase(owner);
    if (!stmt)
        return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (idle_.contains(key) || idle_.size() >= 256)
        sqlite3_finalize(stmt);
    else
        idle_.insert(key, stmt);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& oracleSql)
{
    const Cached& c = translation(oracleSql);
    sqlite3_stmt* s = acquire(c.key);
    auto st = std::make_unique<SqliteStatement>(this, c.t, c.key, s);
    live_.insert(st.get());
    return st;
}

void SqliteConnection::executeBlock(const QString& oracleBlock, const QVariantMap& binds,
                                    const QMap<QString, FieldType>& types)
{
    std::shared_ptr<const oracle::Block> block;
    try {
        block = oracle::translateBlockForSqlite(oracleBlock);
    } catch (const oracle::TranslationError& e) {
        throw DatabaseError(QString::fromUtf8(e.what()));
    }
    QVariantMap values;
    QMap<QString, FieldType> kinds;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        values.insert(it.key().toUpper(), it.value());
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        kinds.insert(it.key().toUpper(), it.value());

    // Oracle undoes a failing block back to its last COMMIT; the savepoint gives the same.
    exec("SAVEPOINT orvik_block");
    try {
        for (const oracle::BlockStep& step : block->steps) {
            if (step.kind == oracle::BlockStep::Commit) {
                exec("RELEASE orvik_block");
                if (inTransaction())
                    exec("COMMIT");
                exec("SAVEPOINT orvik_block");
                continue;
            }
            const QByteArray key = step.statement.sql.toUtf8();
            SqliteStatement st(this, std::make_shared<oracle::Translation>(step.statement), key, acquire(key));
            live_.insert(&st);
            const QStringList& names = step.statement.parameterNames;
            for (int i = 0; i < names.size(); ++i) {
                const QString n = names[i].toUpper();
                if (!values.contains(n))
                    throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(names[i]));
                st.bind(i, values.value(n), kinds.value(n, FieldType::Unknown));
            }
            while (st.step()) {
            }
        }
        exec("RELEASE orvik_block");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK TO orvik_block", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "RELEASE orvik_block", nullptr, nullptr, nullptr);
        throw;
    }
}

class SqliteDriverImpl final : public Driver {
public:
    QString name() const override { return QStringLiteral("SQLITE"); }
    std::unique_ptr<Connection> open(const QStringList& params) override
    {
        return std::make_unique<SqliteConnection>(params);
    }
};

} // namespace

std::shared_ptr<Driver> makeDriver() { return std::make_shared<SqliteDriverImpl>(); }

} // namespace db::sqlite
