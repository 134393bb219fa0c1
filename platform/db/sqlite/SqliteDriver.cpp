// The embedded engine. Every text is Oracle SQL: it goes through the translator (cached per connection
// by text) and its prepared form is pooled, so reopening a query pays neither translation nor parsing.
#include "platform/db/sqlite/SqliteDriver.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/oracle/Translator.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QHash>
#include <chrono>
#include <cmath>
#include <sqlite3.h>
#include <optional>
#include <unordered_set>
#include <vector>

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

QString notADatabase(const QString& path)
{
    return QStringLiteral("O arquivo %1 não é um banco de dados; ele não foi alterado.").arg(path);
}

struct FileCheck {
    bool readOnly = false;
    bool immutable = false;   // read-only, in WAL mode, and its shared-memory file cannot be made
};

// What can be told of a database file before the engine touches it. A missing file or an empty one
// becomes a database only when the connection asks to create it; anything that does not start like a
// database file is refused unread. A file this process may not write to is opened for reading only.
FileCheck checkFile(const QString& path, bool create)
{
    const QFileInfo info(path);
    FileCheck check;
    if (!info.exists()) {
        if (!create)
            throw DatabaseError(QStringLiteral("O banco de dados %1 não existe.").arg(path), SQLITE_CANTOPEN);
        // Created owner-only: the file holds users, password hashes and mail settings. The engine gives
        // its journal, log and shared-memory files the database's own permissions.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DatabaseError(QStringLiteral("Não foi possível criar o banco de dados %1: %2").arg(path, f.errorString()),
                                SQLITE_CANTOPEN);
        return check;
    }
    if (!info.isFile())
        throw DatabaseError(QStringLiteral("%1 não é um arquivo de banco de dados.").arg(path), SQLITE_CANTOPEN);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Não foi possível ler o banco de dados %1: %2").arg(path, f.errorString()),
                            SQLITE_CANTOPEN);
    const QByteArray header = f.read(100);
    // The engine would take an empty file beside a log as a new database and throw the log away: whatever
    // the log holds (the whole database, if the file was emptied) is refused untouched instead.
    if (header.isEmpty() && QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        throw DatabaseError(QStringLiteral("O arquivo %1 está vazio, mas o seu registro de transações %1-wal não: o banco de "
                                           "dados está danificado; nenhum dos dois foi alterado.")
                                .arg(path),
                            SQLITE_NOTADB);
    if (header.isEmpty() && !create)
        throw DatabaseError(QStringLiteral("O arquivo %1 está vazio, não é um banco de dados; ele não foi alterado.").arg(path),
                            SQLITE_NOTADB);
    if (!header.isEmpty() && (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3", 16))))
        throw DatabaseError(notADatabase(path), SQLITE_NOTADB);
    const QFileInfo folder(info.absolutePath());
    const bool hasShm = QFileInfo::exists(path + QStringLiteral("-shm"));
    check.readOnly = !info.isWritable() || (!folder.isWritable() && !hasShm);
    // Byte 18 is 2 in a file in WAL mode: reading it needs the shared-memory file.
    check.immutable = check.readOnly && !folder.isWritable() && !hasShm && header.size() > 18 && header[18] == 2;
    return check;
}

// One value of a row read ahead, as the engine held it.
struct Cell {
    int storage = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;   // text (UTF-8) or blob; for a number, the engine's text of it
};

// The rest of a result read into memory, so that its statement no longer holds a read snapshot.
struct ReadAhead {
    std::vector<std::vector<Cell>> rows;   // rows[0] is the row the statement was on
    size_t current = 0;
    std::optional<DatabaseError> failure;  // raised when the reader gets past the last row read
};

// A column of the current row, read from the engine or from a row read ahead.
struct EngineColumn {
    sqlite3_stmt* s;
    int c;
    int storage() const { return sqlite3_column_type(s, c); }
    qint64 integer() const { return sqlite3_column_int64(s, c); }
    double real() const { return sqlite3_column_double(s, c); }
    QString text() const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    }
    QByteArray blob() const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c));
    }
};

struct CellColumn {
    const Cell& cell;
    int storage() const { return cell.storage; }
    qint64 integer() const { return cell.storage == SQLITE_INTEGER ? cell.integer : qint64(cell.real); }
    double real() const { return cell.storage == SQLITE_INTEGER ? double(cell.integer) : cell.real; }
    QString text() const { return QString::fromUtf8(cell.bytes); }
    QByteArray blob() const { return cell.bytes; }
};

template <class Column>
QVariant typedValue(const Column& col, FieldType type)
{
    const int storage = col.storage();
    if (storage == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::Date:
    case FieldType::DateTime:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return cachedFromDayNumber(col.real());
        if (storage == SQLITE_TEXT) {
            const QString t = col.text();
            const QDateTime dt = parseDayMonthYear(t);
            return dt.isValid() ? QVariant(dt) : QVariant(t);
        }
        break;
    case FieldType::Float:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return col.real();
        break;
    case FieldType::Integer:
        if (storage == SQLITE_INTEGER)
            return col.integer();
        if (storage == SQLITE_FLOAT)   // a fraction in an integer column is kept, not cut
            return col.real();
        break;
    case FieldType::Boolean:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return col.real() != 0;
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (storage != SQLITE_BLOB)
            return col.text();
        break;
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: return col.integer();
    case SQLITE_FLOAT: return col.real();
    case SQLITE_TEXT: return col.text();
    default: return col.blob();
    }
}

// The engine's last error; a write refused because the file is read-only names the file.
DatabaseError engineError(sqlite3* db)
{
    const int code = sqlite3_errcode(db);
    if ((code & 0xff) == SQLITE_READONLY)
        return DatabaseError(QStringLiteral("O banco de dados %1 está aberto somente para leitura; nada foi gravado.")
                                 .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))),
                             code);
    return DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), code);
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
    void rawRow(RawValue* out, const FieldType* types, int columns) const override;
    qint64 rowsAffected() const override { return affected_; }
    bool readOnly() const override { return stmt_ && sqlite3_stmt_readonly(stmt_) != 0; }
    void forbidWrites() override { forbidWrites_ = true; }
    void reset() override
    {
        sqlite3_reset(checked());
        done_ = false;
        onRow_ = false;
        ahead_.reset();
    }

    // Whether the statement stands on a row of its result, which keeps the engine's read snapshot of
    // the connection open.
    bool holdsSnapshot() const { return stmt_ && onRow_ && !ahead_; }
    // Reads the rest of the result into memory and lets the snapshot go; the reader goes on unaware.
    void readAhead();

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
    bool onRow_ = false;
    std::unique_ptr<ReadAhead> ahead_;
    qint64 affected_ = 0;
    bool forbidWrites_ = false;
};

// Query-only mode of the connection for the length of one step of a statement that may not write: the
// engine then refuses any change, also one a server routine called by the statement attempts.
class QueryOnlyStep {
public:
    QueryOnlyStep(sqlite3* db, bool on) : db_(on ? db : nullptr)
    {
        if (db_)
            sqlite3_exec(db_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
    ~QueryOnlyStep()
    {
        if (db_)
            sqlite3_exec(db_, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }
    QueryOnlyStep(const QueryOnlyStep&) = delete;
    QueryOnlyStep& operator=(const QueryOnlyStep&) = delete;

private:
    sqlite3* db_;
};

// The failure of a step that was not allowed to write: a refused change says so in the system's words.
DatabaseError stepFailure(sqlite3* db, bool forbidWrites)
{
    DatabaseError e = engineError(db);
    if (forbidWrites && ((e.code() & 0xff) == SQLITE_READONLY || e.message().contains(QLatin1String("readonly database"))
                         || e.message().contains(QLatin1String("somente para leitura"))))
        return writeRefused();
    return e;
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QStringList& params);
    ~SqliteConnection() override;

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override;
    void startTransaction() override
    {
        if (inTransaction())
            throw DatabaseError(QStringLiteral("A transaction is already active"));
        beginWrite();
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void savepoint(const QString& name) override { exec(("SAVEPOINT " + name.toUtf8()).constData()); }
    void releaseSavepoint(const QString& name) override { exec(("RELEASE " + name.toUtf8()).constData()); }
    void rollbackToSavepoint(const QString& name) override { exec(("ROLLBACK TO " + name.toUtf8()).constData()); }
    void cancel() override { sqlite3_interrupt(db_); }
    QString driverName() const override { return QStringLiteral("SQLITE"); }
    QString userName() const override { return state(db_).user; }

    [[noreturn]] void fail() const { throw engineError(db_); }
    void release(const QByteArray& key, sqlite3_stmt* stmt, SqliteStatement* owner);
    // The clock is read only once the engine reports progress: a step of a large result that needs
    // no watching costs no clock read.
    void stepStarts()
    {
        stepTimed_ = false;
        interrupted_ = false;
    }
    // Whether the watcher stopped the last step (also when a server function saw it first).
    bool interrupted() const { return interrupted_; }

    // Outside a transaction each statement sees what is committed when it starts, as on a server. A
    // result still being read (a grid fetches rows as it shows them) would hold the connection on an
    // older snapshot: every later statement would read old data, and a write would need to upgrade that
    // snapshot, which the engine refuses at once when another connection wrote meanwhile. Such results
    // are read to their end into memory first.
    void settleCursors(const SqliteStatement* starting)
    {
        for (SqliteStatement* s : live_)
            if (s != starting && s->holdsSnapshot())
                s->readAhead();
    }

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
    // A transaction meant to write takes the write lock when it starts, where the busy timeout lets it
    // wait for another writer. Started as a reader it would have to upgrade its lock later, which the
    // engine refuses at once when another connection wrote meanwhile. A read-only file cannot be
    // locked for writing; its transactions stay plain.
    void beginWrite()
    {
        settleCursors(nullptr);
        exec(readOnly_ ? "BEGIN" : "BEGIN IMMEDIATE");
    }

    void applyCacheSettings(const QStringList& params);
    static int progress(void* self);

    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    std::chrono::steady_clock::time_point stepStart_;
    bool stepTimed_ = false;   // stepStart_ set for the running step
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
        checkStorableText(text);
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
    if (ahead_) {
        if (++ahead_->current < ahead_->rows.size())
            return true;
        done_ = true;
        if (ahead_->failure)
            throw *ahead_->failure;
        return false;
    }
    if (!onRow_ && conn_ && sqlite3_get_autocommit(sqlite3_db_handle(s)))
        conn_->settleCursors(this);
    if (conn_)
        conn_->stepStarts();
    int rc;
    std::optional<DatabaseError> failure;
    {
        const QueryOnlyStep guard(sqlite3_db_handle(s), forbidWrites_);
        rc = sqlite3_step(s);
        // Read before the guard's own statement resets the connection's last error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failure = conn_ && conn_->interrupted() ? DatabaseError(QStringLiteral("interrupted"), kStatementInterrupted)
                                                    : stepFailure(sqlite3_db_handle(s), forbidWrites_);
    }
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    onRow_ = false;
    if (rc == SQLITE_DONE) {
        done_ = true;
        affected_ = sqlite3_stmt_readonly(s) ? 0 : sqlite3_changes64(sqlite3_db_handle(s));
        return false;
    }
    const DatabaseError err = *failure;
    sqlite3_reset(s);
    done_ = true;
    throw err;
}

void SqliteStatement::readAhead()
{
    auto ahead = std::make_unique<ReadAhead>();
    const int columns = sqlite3_column_count(stmt_);
    auto capture = [&] {
        std::vector<Cell>& row = ahead->rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            Cell& cell = row[size_t(c)];
            cell.storage = sqlite3_column_type(stmt_, c);
            if (cell.storage == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(stmt_, c);
            else if (cell.storage == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(stmt_, c);
            // A number keeps the engine's text of it too, for a text field reading it.
            if (cell.storage != SQLITE_NULL)
                cell.bytes = EngineColumn{stmt_, c}.blob();
        }
    };
    capture();
    const QueryOnlyStep guard(sqlite3_db_handle(stmt_), forbidWrites_);
    for (int rc = sqlite3_step(stmt_);; rc = sqlite3_step(stmt_)) {
        if (rc == SQLITE_ROW) {
            capture();
            continue;
        }
        if (rc != SQLITE_DONE)
            ahead->failure = stepFailure(sqlite3_db_handle(stmt_), forbidWrites_);
        break;
    }
    sqlite3_reset(stmt_);
    ahead_ = std::move(ahead);
}

QVariant SqliteStatement::value(int column, FieldType type) const
{
    if (ahead_)
        return typedValue(CellColumn{ahead_->rows[ahead_->current][size_t(column)]}, type);
    return typedValue(EngineColumn{stmt_, column}, type);
}

namespace {

bool readsAsText(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

// A value of the engine's row without Qt types; a text column takes numbers as the engine writes them.
// Inlined into the row loop: it runs for every cell of every fetched row.
[[gnu::always_inline]] inline RawValue rawOf(sqlite3_value* value, FieldType type)
{
    RawValue v;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return v;
    case SQLITE_INTEGER:
        if (readsAsText(type))
            break;
        v.kind = RawValue::Integer;
        v.integer = sqlite3_value_int64(value);
        return v;
    case SQLITE_FLOAT:
        if (readsAsText(type))
            break;
        v.kind = RawValue::Real;
        v.real = sqlite3_value_double(value);
        return v;
    case SQLITE_BLOB:
        v.kind = RawValue::Bytes;
        v.data = static_cast<const char*>(sqlite3_value_blob(value));
        v.size = sqlite3_value_bytes(value);
        return v;
    default: break;
    }
    v.kind = RawValue::Text;
    v.data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    v.size = sqlite3_value_bytes(value);
    return v;
}

RawValue rawOf(const Cell& cell, FieldType type)
{
    RawValue v;
    switch (cell.storage) {
    case SQLITE_NULL: return v;
    case SQLITE_INTEGER:
        if (readsAsText(type))
            break;
        v.kind = RawValue::Integer;
        v.integer = cell.integer;
        return v;
    case SQLITE_FLOAT:
        if (readsAsText(type))
            break;
        v.kind = RawValue::Real;
        v.real = cell.real;
        return v;
    default: break;
    }
    v.kind = cell.storage == SQLITE_BLOB ? RawValue::Bytes : RawValue::Text;
    v.data = cell.bytes.constData();
    v.size = int(cell.bytes.size());
    return v;
}

} // namespace

RawValue SqliteStatement::raw(int column, FieldType type) const
{
    if (ahead_)
        return rawOf(ahead_->rows[ahead_->current][size_t(column)], type);
    return rawOf(sqlite3_column_value(stmt_, column), type);
}

// The engine's values of the row are read directly: the column calls would check the statement and the
// connection's error state once per column.
void SqliteStatement::rawRow(RawValue* out, const FieldType* types, int columns) const
{
    if (ahead_) {
        const std::vector<Cell>& row = ahead_->rows[ahead_->current];
        for (int c = 0; c < columns; ++c)
            out[c] = rawOf(row[size_t(c)], types[c]);
        return;
    }
    for (int c = 0; c < columns; ++c)
        out[c] = rawOf(sqlite3_column_value(stmt_, c), types[c]);
}

SqliteConnection::SqliteConnection(const QStringList& params)
{
    const QString path = paramLine(params, QStringLiteral("SERVER NAME"));
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("The parameter SERVER NAME (the database file) is missing"));
    const bool create = paramLine(params, QStringLiteral("CREATE")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    const bool memory = path == QLatin1String(":memory:");
    const FileCheck file = memory ? FileCheck{} : checkFile(path, create);
    readOnly_ = file.readOnly;
    // One thread uses a connection at a time, so the engine needs no lock around every call.
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray name = path.toUtf8();
    if (readOnly_) {
        // Read through a URI so that a file in a folder nobody may write to is read as it is.
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?mode=ro";
        if (file.immutable)
            name += "&immutable=1";
    } else {
        flags |= SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    }
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, msg), rc);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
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
        // The hooks decide whether the file is one this program may use (its application id, its schema)
        // before anything is written to it; switching the journal writes the file's header.
        for (const ConnectionHook& hook : connectionHooks())
            hook(db_, params);
        if (!readOnly_)
            exec("PRAGMA journal_mode=WAL");
    } catch (const DatabaseError& e) {
        close();
        if (e.code() == SQLITE_NOTADB)
            throw DatabaseError(notADatabase(path), SQLITE_NOTADB);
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
    if (!c->stepTimed_) {
        c->stepStart_ = std::chrono::steady_clock::now();
        c->stepTimed_ = true;
    }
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
