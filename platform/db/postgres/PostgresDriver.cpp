// The server engine over libpq. Every text is Oracle SQL translated for PostgreSQL (cached per text);
// results stream row by row (single-row mode), so a grid over a large result opens at once and reads
// on as it scrolls. A connection runs one command at a time: a result still being read when another
// statement starts is read to its end into memory first, as the embedded driver does; a result closed
// half-read is stopped on the server instead.
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/Clock.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/StatementWatch.h"
#include "platform/db/oracle/Dialect.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/postgres/CompatSchema.h"
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <atomic>
#include <deque>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <unordered_set>

namespace db::postgres {

namespace {

enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOidType = 26, kFloat4 = 700,
    kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

// SQLSTATEs as DatabaseError codes: the five characters read as a base-36 number.
int codeOf(const char* sqlstate)
{
    if (!sqlstate)
        return 0;
    int code = 0;
    for (int i = 0; i < 5 && sqlstate[i]; ++i) {
        const char c = sqlstate[i];
        code = code * 36 + (c >= '0' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0));
    }
    return code;
}

const int kCanceled = codeOf("57014");
const int kIndeterminateType = codeOf("42P18");
const int kAmbiguousParameter = codeOf("42P08");
const int kConnectionLost = codeOf("08006");
const int kReadOnlyTransaction = codeOf("25006");
// What a kept plan gives when a table changed under it so that the result's columns differ ("cached plan
// must not change result type"), among other features the server does not have.
const int kFeatureNotSupported = codeOf("0A000");

QString paramLine(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

FieldType typeOfOid(Oid oid)
{
    switch (oid) {
    case kInt2: case kInt4: case kInt8: case kOidType: return FieldType::Integer;
    case kFloat4: case kFloat8: case kNumeric: return FieldType::Float;
    case kDate: case kTimestamp: case kTimestampTz: return FieldType::DateTime;
    case kBool: return FieldType::Boolean;
    case kBytea: return FieldType::Blob;
    default: return FieldType::String;
    }
}

bool isNumber(Oid oid) { return oid == kInt2 || oid == kInt4 || oid == kInt8 || oid == kOidType || oid == kFloat4 || oid == kFloat8 || oid == kNumeric; }
bool isTimestamp(Oid oid) { return oid == kDate || oid == kTimestamp || oid == kTimestampTz; }

// "2024-01-24", "2024-01-24 18:00:00" or "2024-01-24 18:00:00.25" (DateStyle ISO) as a day number.
std::optional<double> dayNumberOf(const char* s, int n)
{
    auto digits = [&](int at, int count, int& out) {
        if (at + count > n)
            return false;
        out = 0;
        for (int i = at; i < at + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d;
    if (!digits(0, 4, y) || n < 10 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    double seconds = 0;
    int h = 0, mi = 0, sec = 0;
    if (n >= 19 && digits(11, 2, h) && digits(14, 2, mi) && digits(17, 2, sec)) {
        seconds = h * 3600 + mi * 60 + sec;
        if (n > 20 && s[19] == '.') {
            double scale = 0.1;
            for (int i = 20; i < n && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
                seconds += (s[i] - '0') * scale;
        }
    }
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - base) + seconds / 86400.0;
}

QByteArray timestampText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
}

// The shortest text that reads back as the same double: 0.1 stays 0.1, as the user typed it.
QByteArray numberText(double v)
{
    if (!std::isfinite(v))
        return "NaN";
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// The message of a failure the server (or libpq) reports. A lost connection says so plainly.
DatabaseError serverError(PGconn* conn, const PGresult* r)
{
    if (!conn || PQstatus(conn) == CONNECTION_BAD) {
        QString why = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
        if (why.isEmpty() && conn)
            why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return DatabaseError(QStringLiteral("A conexão com o servidor de banco de dados foi perdida; a operação em andamento "
                                            "não foi gravada. (%1)").arg(why),
                             kConnectionLost);
    }
    if (!r)
        return DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
    const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
    const int code = codeOf(state);
    QString message = QString::fromUtf8(primary ? primary : PQresultErrorMessage(r)).trimmed();
    if (detail && *detail)
        message += QStringLiteral("\n") + QString::fromUtf8(detail);
    return DatabaseError(message, code);
}

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept
    {
        if (this != &o) {
            PQclear(r);
            r = o.r;
            o.r = nullptr;
        }
        return *this;
    }
    ~Result() { PQclear(r); }
    explicit operator bool() const { return r != nullptr; }
};

class PgConnection;

class PgStatement final : public Statement {
public:
    PgStatement(PgConnection* conn, std::shared_ptr<const oracle::Translation> t);
    ~PgStatement() override;

    const QStringList& parameterNames() const override { return t_->parameterNames; }
    void bind(int index, const QVariant& value, FieldType type) override;
    bool step() override;
    int columnCount() const override { return int(columnTypes_.size()); }
    QString columnName(int column) const override { return columnNames_.value(column); }
    FieldType columnType(int column) const override { return typeOfOid(columnTypes_.at(size_t(column))); }
    QVariant value(int column, FieldType type) const override;
    qint64 rowsAffected() const override { return affected_; }
    void reset() override;
    bool readOnly() const override { return guard_ != Guard::Off; }
    void forbidWrites() override
    {
        if (guard_ == Guard::Off)
            guard_ = Guard::Armed;
    }
    // The read-only transaction (or part of one) the statement ran in ends with its result.
    void endGuard();

    // Reads the rest of the result into memory, freeing the connection for another command.
    void readAhead();
    void detach() { conn_ = nullptr; }

private:
    void start();
    bool nextRow();
    void describe(const PGresult* r);
    void abandonStream();

    void beginGuard();

    PgConnection* conn_;
    std::shared_ptr<const oracle::Translation> t_;
    QByteArray sql_;
    // A statement that may not write runs in a read-only transaction of its own, or inside the caller's
    // transaction in a part made read-only and undone at its end (which reverts the mode, not data:
    // nothing could be written).
    enum class Guard { Off, Armed, OwnTransaction, InTransaction };
    Guard guard_ = Guard::Off;
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
    std::vector<Oid> types_;
    std::vector<int> formats_;

    bool started_ = false, streaming_ = false, done_ = false;
    Result row_;                       // the current row (a single-row result)
    std::deque<Result> ahead_;         // rows read ahead
    std::optional<DatabaseError> failure_;   // met while reading ahead; raised when the reader gets there
    std::vector<Oid> columnTypes_;
    QStringList columnNames_;
    bool described_ = false;
    qint64 affected_ = 0;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(const QStringList& params);
    ~PgConnection() override;

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override;
    void startTransaction() override
    {
        if (inTransaction())
            throw DatabaseError(QStringLiteral("A transaction is already active"));
        command("BEGIN");
        inTransaction_ = true;
    }
    // A COMMIT that fails ends the transaction all the same (the server rolls it back).
    void commit() override
    {
        finishStatementSavepoint();
        inTransaction_ = false;
        command("COMMIT");
    }
    void rollback() override
    {
        stmtSavepoint_ = false;
        inTransaction_ = false;
        command("ROLLBACK");
    }
    bool inTransaction() const override { return inTransaction_; }
    void savepoint(const QString& name) override
    {
        finishStatementSavepoint();
        command(("SAVEPOINT " + name.toUtf8()).constData());
    }
    void releaseSavepoint(const QString& name) override
    {
        finishStatementSavepoint();
        command(("RELEASE SAVEPOINT " + name.toUtf8()).constData());
    }
    void rollbackToSavepoint(const QString& name) override
    {
        stmtSavepoint_ = false;   // a later savepoint goes with it
        command(("ROLLBACK TO SAVEPOINT " + name.toUtf8()).constData());
    }
    void cancel() override
    {
        if (cancel_) {
            canceled_ = true;
            char err[256];
            PQcancel(cancel_, err, sizeof err);
        }
    }
    bool takeCancel() { return canceled_.exchange(false); }
    QString driverName() const override { return QStringLiteral("POSTGRESQL"); }
    QString userName() const override { return user_; }

    PGconn* handle() const { return conn_; }
    [[noreturn]] void fail(const PGresult* r = nullptr) const { throw serverError(conn_, r); }

    // Before a command is sent: another statement's result is read on into memory, and inside a
    // transaction a savepoint marks where a failing statement is undone to. On Oracle a failing statement
    // undoes only itself; on PostgreSQL it would spoil the whole transaction.
    void beforeCommand(PgStatement* starting)
    {
        settle(starting);
        canceled_ = false;
        if (inTransaction_)
            command(stmtSavepoint_ ? "RELEASE SAVEPOINT ora_statement; SAVEPOINT ora_statement" : "SAVEPOINT ora_statement");
        stmtSavepoint_ = inTransaction_;
    }
    void afterFailure()
    {
        if (stmtSavepoint_ && PQstatus(conn_) == CONNECTION_OK) {
            stmtSavepoint_ = false;
            Result r(PQexec(conn_, "ROLLBACK TO SAVEPOINT ora_statement; RELEASE SAVEPOINT ora_statement"));
        }
    }
    void settle(PgStatement* except)
    {
        if (streaming_ && streaming_ != except) {
            PgStatement* s = streaming_;
            streaming_ = nullptr;
            s->readAhead();
        }
    }
    void streamStarts(PgStatement* s) { streaming_ = s; }
    void streamEnds(PgStatement* s)
    {
        if (streaming_ == s)
            streaming_ = nullptr;
        s->endGuard();
    }
    // The next result of the running command; waits on the socket so that the thread's statement
    // watcher can interrupt a long statement.
    PGresult* nextResult();
    void forget(PgStatement* s)
    {
        live_.erase(s);
        if (streaming_ == s)
            streaming_ = nullptr;
    }

private:
    struct Cached {
        std::shared_ptr<const oracle::Translation> t;
    };
    void command(const char* sql)
    {
        settle(nullptr);
        Result r(PQexec(conn_, sql));
        if (!r || (PQresultStatus(r.r) != PGRES_COMMAND_OK && PQresultStatus(r.r) != PGRES_TUPLES_OK))
            fail(r.r);
    }
    void finishStatementSavepoint()
    {
        if (stmtSavepoint_) {
            stmtSavepoint_ = false;
            command("RELEASE SAVEPOINT ora_statement");
        }
    }
    void close();
    static QByteArray preparedKey(const QByteArray& sql, const std::vector<Oid>& types);

    PGconn* conn_ = nullptr;
    PGcancel* cancel_ = nullptr;
    QString user_;
    bool inTransaction_ = false;
    bool stmtSavepoint_ = false;
    std::atomic<bool> canceled_ = false;
    PgStatement* streaming_ = nullptr;
    std::unordered_set<PgStatement*> live_;
    QHash<QString, std::shared_ptr<const oracle::Translation>> translations_;
    // Named server statements, one per translated text and parameter types: a statement run again is
    // neither parsed nor planned again (the server keeps its plan as long as it fits). At most
    // kMaxPrepared per connection, the least recently used deallocated first; they end with the connection.
    struct Prepared {
        QByteArray name;
        quint64 used = 0;
    };
    static constexpr int kMaxPrepared = 256;
    QHash<QByteArray, Prepared> prepared_;
    QSet<QByteArray> untypedAsText_;   // texts whose untyped binds the server could not place
    quint64 useClock_ = 0, preparedNames_ = 0;

public:
    // The server statement for sql with these parameter types, prepared on first use (throws the
    // server's error when it cannot be).
    QByteArray preparedStatement(const QByteArray& sql, const std::vector<Oid>& types);
    // Forgets the server statement (its plan no longer fits the tables) and deallocates it.
    void dropPrepared(const QByteArray& sql, const std::vector<Oid>& types);
    bool untypedAsText(const QByteArray& sql, const std::vector<Oid>& types) const { return untypedAsText_.contains(preparedKey(sql, types)); }
    void setUntypedAsText(const QByteArray& sql, const std::vector<Oid>& types)
    {
        if (untypedAsText_.size() > 4000)
            untypedAsText_.clear();
        untypedAsText_.insert(preparedKey(sql, types));
    }

    friend class PgStatement;
};

// ---- statement ----

PgStatement::PgStatement(PgConnection* conn, std::shared_ptr<const oracle::Translation> t)
    : conn_(conn), t_(std::move(t)), sql_(t_->sql.toUtf8())
{
    const int n = int(t_->parameterNames.size());
    values_.resize(size_t(n));
    nulls_.assign(size_t(n), true);
    types_.assign(size_t(n), 0);
    formats_.assign(size_t(n), 0);
}

PgStatement::~PgStatement()
{
    if (conn_) {
        if (streaming_) {
            try {
                abandonStream();
            } catch (...) {
            }
        }
        conn_->forget(this);
    }
}

void PgStatement::bind(int index, const QVariant& value, FieldType type)
{
    if (index < 0 || index >= int(values_.size()))
        return;
    const size_t i = size_t(index);
    formats_[i] = 0;
    const int vt = value.typeId();
    auto typedNull = [&] {
        nulls_[i] = true;
        switch (type) {
        case FieldType::Float: types_[i] = kNumeric; break;
        case FieldType::Integer: case FieldType::Boolean: types_[i] = kInt8; break;
        case FieldType::Date: case FieldType::DateTime: types_[i] = kTimestamp; break;
        case FieldType::Blob: types_[i] = kBytea; break;
        default: types_[i] = 0; break;
        }
    };
    nulls_[i] = false;
    if (value.isNull()) {
        typedNull();
    } else if (vt == QMetaType::QDateTime) {
        values_[i] = timestampText(value.toDateTime());
        types_[i] = kTimestamp;
    } else if (vt == QMetaType::QDate) {
        values_[i] = value.toDate().toString(Qt::ISODate).toLatin1();
        types_[i] = kTimestamp;
    } else if (vt == QMetaType::QByteArray) {
        values_[i] = value.toByteArray();
        types_[i] = kBytea;
        formats_[i] = 1;
    } else if (vt == QMetaType::Double || vt == QMetaType::Float) {
        const double d = value.toDouble();
        if ((type == FieldType::Date || type == FieldType::DateTime)) {
            values_[i] = timestampText(fromDayNumber(d));
            types_[i] = kTimestamp;
        } else if (d == std::trunc(d) && std::fabs(d) < 1e15) {
            // Whole numbers (codes, keys, years: the module binds them all as floats) go as bigint, so
            // a comparison with a key column uses its index; arithmetic and numeric columns take them
            // as exact numbers all the same.
            values_[i] = QByteArray::number(qint64(d));
            types_[i] = kInt8;
        } else {
            values_[i] = numberText(d);
            types_[i] = kNumeric;
        }
    } else if (vt == QMetaType::Bool) {
        values_[i] = value.toBool() ? "1" : "0";
        types_[i] = kInt8;
    } else if (vt == QMetaType::Int || vt == QMetaType::LongLong || vt == QMetaType::UInt || vt == QMetaType::ULongLong
               || vt == QMetaType::Short || vt == QMetaType::Long) {
        values_[i] = QByteArray::number(value.toLongLong());
        types_[i] = kInt8;
    } else {
        // Text goes untyped: the server reads it as the column it meets needs (a number, a date in
        // dd/mm/yyyy), as Oracle converts text. Oracle has no empty text: '' is NULL.
        const QString text = value.toString();
        if (text.isEmpty()) {
            typedNull();
        } else {
            checkStorableText(text);
            values_[i] = text.toUtf8();
            types_[i] = 0;
        }
    }
}

void PgStatement::start()
{
    if (!conn_)
        throw DatabaseError(QStringLiteral("The connection of this statement is closed"));
    conn_->beforeCommand(this);
    // Text binds go untyped so the server reads them as what they meet (a number, a date); where they
    // meet nothing typed (":x IS NULL", a bare select item) they are text.
    auto untypedToText = [&] {
        for (Oid& t : types_)
            if (t == 0)
                t = kText;
    };
    if (conn_->untypedAsText(sql_, types_))
        untypedToText();
    QByteArray name;
    for (;;) {
        try {
            name = conn_->preparedStatement(sql_, types_);
            break;
        } catch (const DatabaseError& e) {
            conn_->afterFailure();
            if ((e.code() != kIndeterminateType && e.code() != kAmbiguousParameter) || std::find(types_.begin(), types_.end(), Oid(0)) == types_.end())
                throw;
            conn_->setUntypedAsText(sql_, types_);
            untypedToText();
            conn_->beforeCommand(this);
        }
    }
    const int n = int(values_.size());
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size());
    for (int i = 0; i < n; ++i) {
        values[size_t(i)] = nulls_[size_t(i)] ? nullptr : values_[size_t(i)].constData();
        lengths[size_t(i)] = int(values_[size_t(i)].size());
    }
    PGconn* pg = conn_->handle();
    beginGuard();
    if (!PQsendQueryPrepared(pg, name.constData(), n, values.data(), lengths.data(), formats_.data(), 0)) {
        const DatabaseError e = serverError(pg, nullptr);
        endGuard();
        conn_->afterFailure();
        throw e;
    }
    PQsetSingleRowMode(pg);
    started_ = streaming_ = true;
    conn_->streamStarts(this);
}

void PgStatement::beginGuard()
{
    if (guard_ == Guard::Off)
        return;
    if (conn_->inTransaction()) {
        conn_->command("SET LOCAL transaction_read_only = on");
        guard_ = Guard::InTransaction;
    } else {
        conn_->command("BEGIN READ ONLY");
        guard_ = Guard::OwnTransaction;
    }
}

void PgStatement::endGuard()
{
    if (guard_ != Guard::OwnTransaction && guard_ != Guard::InTransaction)
        return;
    const Guard g = guard_;
    guard_ = Guard::Armed;
    if (conn_ && PQstatus(conn_->handle()) == CONNECTION_OK)
        conn_->command(g == Guard::OwnTransaction ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT ora_statement");
}

void PgStatement::describe(const PGresult* r)
{
    if (described_)
        return;
    described_ = true;
    const int n = PQnfields(r);
    columnTypes_.resize(size_t(n));
    columnNames_.clear();
    const QStringList& given = t_->columnNames;
    for (int c = 0; c < n; ++c) {
        columnTypes_[size_t(c)] = PQftype(r, c);
        QString name = c < given.size() && given.size() == n ? given[c] : QString();
        if (name.isEmpty()) {
            name = QString::fromUtf8(PQfname(r, c));
            // Names the server folded to lower case were upper case in the Oracle text (or unquoted).
            if (name == name.toLower())
                name = name.toUpper();
        }
        columnNames_ << name;
    }
}

// The rest of the result is of no use. When more rows follow, the server is asked to stop making them
// and only what is already on its way is read past, so closing a large result half-read costs little.
// Stopped, the query fails on the server: inside a transaction that undoes only the query itself.
// A result whose next message is its end is read to it, so a one-row call is never stopped late.
void PgStatement::abandonStream()
{
    bool failed = false;
    if (PGresult* r = conn_->nextResult()) {
        const bool more = PQresultStatus(r) == PGRES_SINGLE_TUPLE;
        failed = PQresultStatus(r) == PGRES_FATAL_ERROR;
        PQclear(r);
        if (more)
            conn_->cancel();
        while (PGresult* rest = conn_->nextResult()) {
            failed = failed || PQresultStatus(rest) == PGRES_FATAL_ERROR;
            PQclear(rest);
        }
    }
    conn_->takeCancel();
    streaming_ = false;
    conn_->streamEnds(this);
    if (failed)
        conn_->afterFailure();
}

// One step of the stream: true with row_ set, or false at its end.
bool PgStatement::nextRow()
{
    PGresult* r = conn_->nextResult();
    if (!r) {
        streaming_ = false;
        conn_->streamEnds(this);
        return false;
    }
    Result res(r);
    switch (PQresultStatus(r)) {
    case PGRES_SINGLE_TUPLE:
        describe(r);
        row_ = std::move(res);
        return true;
    case PGRES_TUPLES_OK:
        describe(r);
        return nextRow();   // the end of the rows; read on to the end of the command
    case PGRES_COMMAND_OK: {
        const char* n = PQcmdTuples(r);
        affected_ = n && *n ? QByteArray(n).toLongLong() : 0;
        return nextRow();
    }
    case PGRES_EMPTY_QUERY:
        return nextRow();
    default: {
        DatabaseError e = serverError(conn_->handle(), r);
        // Stopped on the client's request (not by the server's own time limit): an interruption.
        if (conn_->takeCancel() && e.code() == kCanceled)
            e = DatabaseError(QStringLiteral("interrupted"), kStatementInterrupted);
        else if (guard_ != Guard::Off && e.code() == kReadOnlyTransaction)
            e = writeRefused();
        res = Result();
        while (PGresult* rest = conn_->nextResult())
            PQclear(rest);
        streaming_ = false;
        conn_->streamEnds(this);
        conn_->afterFailure();
        throw e;
    }
    }
}

bool PgStatement::step()
{
    if (done_)
        return false;
    if (!started_) {
        affected_ = 0;
        start();
        try {
            if (!nextRow()) {
                done_ = true;
                return false;
            }
            return true;
        } catch (const DatabaseError& e) {
            // A table changed under the kept plan so that its columns differ: prepared again, run again.
            if (e.code() != kFeatureNotSupported || !conn_)
                throw;
            conn_->dropPrepared(sql_, types_);
            described_ = false;
            start();
        }
    }
    if (!ahead_.empty()) {
        row_ = std::move(ahead_.front());
        ahead_.pop_front();
        return true;
    }
    row_ = Result();
    if (failure_) {
        done_ = true;
        const DatabaseError e = *failure_;
        failure_.reset();
        throw e;
    }
    if (!streaming_ || !nextRow()) {
        done_ = true;
        return false;
    }
    return true;
}

void PgStatement::readAhead()
{
    Result current = std::move(row_);   // the row the reader stands on stays current
    try {
        while (streaming_ && nextRow())
            ahead_.push_back(std::move(row_));
    } catch (const DatabaseError& e) {
        failure_ = e;
    }
    row_ = std::move(current);
}

void PgStatement::reset()
{
    if (streaming_ && conn_)
        abandonStream();
    row_ = Result();
    ahead_.clear();
    failure_.reset();
    started_ = done_ = false;
}

QVariant PgStatement::value(int column, FieldType type) const
{
    const PGresult* r = row_.r;
    if (!r || column < 0 || column >= PQnfields(r) || PQgetisnull(r, 0, column))
        return {};
    const char* s = PQgetvalue(r, 0, column);
    const int n = PQgetlength(r, 0, column);
    const Oid oid = columnTypes_[size_t(column)];
    auto text = [&] { return QString::fromUtf8(s, n); };
    auto number = [&]() -> QVariant {
        if (oid == kInt2 || oid == kInt4 || oid == kInt8 || oid == kOidType)
            return QByteArray::fromRawData(s, n).toLongLong();
        return QByteArray::fromRawData(s, n).toDouble();
    };
    switch (type) {
    case FieldType::Date:
    case FieldType::DateTime:
        if (isTimestamp(oid)) {
            if (const auto day = dayNumberOf(s, n))
                return cachedFromDayNumber(*day);
            return text();
        }
        if (isNumber(oid))
            return cachedFromDayNumber(QByteArray::fromRawData(s, n).toDouble());
        {
            const QDateTime dt = parseDayMonthYear(text());
            return dt.isValid() ? QVariant(dt) : QVariant(text());
        }
    case FieldType::Float:
        if (isNumber(oid))
            return QByteArray::fromRawData(s, n).toDouble();
        break;
    case FieldType::Integer:
        if (isNumber(oid)) {
            const QVariant v = number();
            if (v.typeId() == QMetaType::Double && v.toDouble() == std::trunc(v.toDouble()) && std::fabs(v.toDouble()) < 9e15)
                return qint64(v.toDouble());
            return v;   // a fraction in an integer column is kept, not cut
        }
        break;
    case FieldType::Boolean:
        if (oid == kBool)
            return s[0] == 't';
        if (isNumber(oid))
            return QByteArray::fromRawData(s, n).toDouble() != 0;
        break;
    case FieldType::String:
    case FieldType::Memo:
        if (oid == kNumeric || oid == kFloat8 || oid == kFloat4) {
            // Numbers read as text are written as the embedded engine writes them.
            const double d = QByteArray::fromRawData(s, n).toDouble();
            if (d == std::trunc(d) && std::fabs(d) < 1e15)
                return QString::number(qint64(d)) + QStringLiteral(".0");
            return QString::number(d, 'g', 15);
        }
        if (oid != kBytea)
            return text();
        break;
    default:
        break;
    }
    if (isNumber(oid))
        return number();
    if (isTimestamp(oid)) {
        if (const auto day = dayNumberOf(s, n))
            return cachedFromDayNumber(*day);
    }
    if (oid == kBool)
        return s[0] == 't';
    if (oid == kBytea) {
        size_t len = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &len);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(len));
        PQfreemem(bytes);
        return out;
    }
    return text();
}

// ---- connection ----

bool isUrl(const QString& s)
{
    return s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

int seconds(const QStringList& params, const char* param, const char* env, int fallback)
{
    QString text = paramLine(params, QString::fromLatin1(param));
    if (text.isEmpty())
        text = qEnvironmentVariable(env);
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

PgConnection::PgConnection(const QStringList& params)
{
    const QString url = paramLine(params, QStringLiteral("SERVER NAME"));
    if (!isUrl(url))
        throw DatabaseError(QStringLiteral("The parameter SERVER NAME must be a postgresql:// URL"));
    // The URL may name the role; otherwise the session's user is the role (in lower case, as
    // PostgreSQL folds unquoted names).
    const QByteArray urlText = url.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(urlText.constData(), &parseError);
    if (!parsed) {
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        throw DatabaseError(QStringLiteral("Endereço de banco de dados inválido: %1").arg(why));
    }
    QByteArray urlUser, urlPassword;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "user") == 0)
            urlUser = o->val;
        else if (qstrcmp(o->keyword, "password") == 0)
            urlPassword = o->val;
    }
    PQconninfoFree(parsed);
    if (!urlPassword.isEmpty())
        throw DatabaseError(QStringLiteral("O endereço do banco de dados não pode conter a senha; use PGPASSFILE, "
                                           "PGPASSWORD ou a senha da conexão."));
    const QByteArray user = urlUser.isEmpty() ? paramLine(params, QStringLiteral("USER NAME")).toLower().toUtf8() : urlUser;
    const QByteArray password = paramLine(params, QStringLiteral("PASSWORD")).toUtf8();
    const QByteArray connectTimeout = QByteArray::number(seconds(params, "CONNECT TIMEOUT", "FOLLOWUP_DB_CONNECT_TIMEOUT", 10));

    // A CA file set for the connection means the server must prove who it is with a certificate of that
    // authority for its host name; the URL's own sslmode and sslrootcert, when it gives them, still win.
    QString caFile = paramLine(params, QStringLiteral("SSL CA FILE"));
    if (caFile.isEmpty())
        caFile = qEnvironmentVariable("FOLLOWUP_DB_SSL_CA_FILE");
    const QByteArray caPath = caFile.toLocal8Bit();
    std::vector<const char*> keys, values;
    if (!caPath.isEmpty()) {
        keys.insert(keys.end(), {"sslmode", "sslrootcert"});
        values.insert(values.end(), {"verify-full", caPath.constData()});
    }
    keys.insert(keys.end(), {"dbname", "application_name", "connect_timeout"});
    values.insert(values.end(), {urlText.constData(), "followup", connectTimeout.constData()});
    if (!user.isEmpty() && urlUser.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        QString why = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
        if (why.contains(QLatin1String("certificate verify failed")))
            why = QStringLiteral("o certificado do servidor não é de uma autoridade certificadora confiável (%1). %2")
                      .arg(caFile.isEmpty() ? QStringLiteral("sslrootcert") : caFile, why);
        else if (why.contains(QLatin1String("does not match host name")))
            why = QStringLiteral("o certificado do servidor não é do servidor pedido. %1").arg(why);
        close();
        throw DatabaseError(QStringLiteral("Não foi possível conectar ao servidor de banco de dados: %1").arg(why),
                            kConnectionLost);
    }
    cancel_ = PQgetCancel(conn_);
    // The server's notices (a NOTICE from a routine, a warning) are not failures; they are not printed.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    user_ = QString::fromUtf8(PQuser(conn_)).toUpper();
    try {
        PQsetClientEncoding(conn_, "UTF8");
        ensureCompatSchema(conn_);
        // Oracle's names first, dates read and written day first, the client's own clock.
        QByteArray setup = "SET search_path = ora_compat, pg_catalog, public; SET DateStyle = 'ISO, DMY'; ";
        // Kept statements are still planned for their values: a plan made once for any value (the
        // server's choice after a few runs) reads whole ranges where the values would narrow them.
        setup += "SET plan_cache_mode = force_custom_plan; ";
        // Compiling a statement to machine code pays only for long analytical runs: a follow-up statement
        // whose estimate crosses the threshold spent seconds compiling to save milliseconds.
        setup += "SET jit = off; ";
        const int timeout = seconds(params, "STATEMENT TIMEOUT", "FOLLOWUP_DB_STATEMENT_TIMEOUT", 0);
        setup += "SET statement_timeout = " + QByteArray::number(qint64(timeout) * 1000) + "; ";
        // The connection's own pin, else the process clock's; a database that keeps its day (its own
        // ora.pinned_now setting) pins the process clock in turn.
        QString clock = paramLine(params, QStringLiteral("PINNED CLOCK"));
        if (clock.isEmpty())
            clock = pinnedClockText();
        if (!clock.isEmpty()) {
            const QDateTime dt = parseDayMonthYear(clock);
            if (!dt.isValid())
                throw DatabaseError(QStringLiteral("Invalid PINNED CLOCK '%1' (expected dd/mm/yyyy hh:nn:ss)").arg(clock));
            setup += "SET ora.pinned_now = '" + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + "'; ";
        }
        command(setup.constData());
        if (clock.isEmpty()) {
            Result r(PQexec(conn_, "SELECT current_setting('ora.pinned_now', true)"));
            if (r && PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) == 1 && !PQgetisnull(r.r, 0, 0)) {
                const QDateTime dt = QDateTime::fromString(QString::fromUtf8(PQgetvalue(r.r, 0, 0)).left(19),
                                                           QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                pinClockFromDatabase(dt);
            }
        }
        try {
            QByteArray zone = QTimeZone::systemTimeZoneId();
            zone.replace('\'', "");
            if (!zone.isEmpty())
                command(("SET TimeZone = '" + zone + "'").constData());
        } catch (const DatabaseError&) {
            // A zone the server does not know: its own clock's zone stays.
        }
    } catch (...) {
        close();
        throw;
    }
}

PgConnection::~PgConnection() { close(); }

void PgConnection::close()
{
    for (PgStatement* s : live_)
        s->detach();
    live_.clear();
    streaming_ = nullptr;
    prepared_.clear();   // the server's statements end with its session
    if (cancel_)
        PQfreeCancel(cancel_);
    cancel_ = nullptr;
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

QByteArray PgConnection::preparedKey(const QByteArray& sql, const std::vector<Oid>& types)
{
    QByteArray key = sql;
    key += '\0';
    key.append(reinterpret_cast<const char*>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    return key;
}

QByteArray PgConnection::preparedStatement(const QByteArray& sql, const std::vector<Oid>& types)
{
    const QByteArray key = preparedKey(sql, types);
    if (auto it = prepared_.find(key); it != prepared_.end()) {
        it->used = ++useClock_;
        return it->name;
    }
    if (prepared_.size() >= kMaxPrepared) {
        auto oldest = prepared_.begin();
        for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        const QByteArray gone = oldest->name;
        prepared_.erase(oldest);
        command(("DEALLOCATE " + gone).constData());
    }
    const QByteArray name = "ora_" + QByteArray::number(++preparedNames_);
    if (!PQsendPrepare(conn_, name.constData(), sql.constData(), int(types.size()), types.data()))
        fail();
    Result r(nextResult());
    while (PGresult* rest = nextResult())
        PQclear(rest);
    if (!r || PQresultStatus(r.r) != PGRES_COMMAND_OK)
        fail(r.r);
    prepared_.insert(key, {name, ++useClock_});
    return name;
}

void PgConnection::dropPrepared(const QByteArray& sql, const std::vector<Oid>& types)
{
    const auto it = prepared_.find(preparedKey(sql, types));
    if (it == prepared_.end())
        return;
    const QByteArray gone = it->name;
    prepared_.erase(it);
    command(("DEALLOCATE " + gone).constData());
}

PGresult* PgConnection::nextResult()
{
    const auto started = std::chrono::steady_clock::now();
    bool canceled = false;
    while (PQisBusy(conn_)) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        const bool watched = hasStatementWatcher();
        const int rc = poll(&fd, 1, watched ? 100 : 1000);
        if (rc < 0 && errno != EINTR)
            fail();
        if (!PQconsumeInput(conn_))
            fail();
        if (watched && !canceled) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (askStatementWatcher(s)) {
                cancel();
                canceled = true;
            }
        }
    }
    return PQgetResult(conn_);
}

std::unique_ptr<Statement> PgConnection::prepare(const QString& oracleSql)
{
    if (!conn_)
        throw DatabaseError(QStringLiteral("The connection is closed"));
    auto it = translations_.constFind(oracleSql);
    if (it == translations_.constEnd()) {
        std::shared_ptr<const oracle::Translation> t;
        try {
            t = oracle::translate(oracleSql, oracle::postgresDialect());
        } catch (const oracle::TranslationError& e) {
            throw DatabaseError(QString::fromUtf8(e.what()));
        }
        if (translations_.size() > 4000)
            translations_.clear();
        it = translations_.insert(oracleSql, t);
    }
    auto st = std::make_unique<PgStatement>(this, *it);
    live_.insert(st.get());
    return st;
}

class PgDriver final : public Driver {
public:
    QString name() const override { return QStringLiteral("POSTGRESQL"); }
    std::unique_ptr<Connection> open(const QStringList& params) override { return std::make_unique<PgConnection>(params); }
};

} // namespace

std::shared_ptr<Driver> makeDriver() { return std::make_shared<PgDriver>(); }

bool isServerUrl(const QString& serverName) { return isUrl(serverName.trimmed()); }

QString withoutSecrets(const QString& text)
{
    static const QRegularExpression userInfo(QStringLiteral(R"((postgres(?:ql)?://[^\s:/@?#]*):[^\s@/?#]*@)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression option(QStringLiteral(R"(([?&]password=)[^&\s#]*)"), QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(userInfo, QStringLiteral(R"(\1:***@)"));
    out.replace(option, QStringLiteral(R"(\1***)"));
    return out;
}

pg_conn* nativeHandle(Connection& connection)
{
    auto* pg = dynamic_cast<PgConnection*>(&connection);
    return pg ? pg->handle() : nullptr;
}

} // namespace db::postgres
