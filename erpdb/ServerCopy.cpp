// A database file copied onto a PostgreSQL server, table by table with COPY, in one transaction.
#include "erpdb/ServerCopy.h"

#include "erpdb/SchemaParts.h"
#include "erpdb/ServerObjectsPostgres.h"

#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"
#include "platform/db/postgres/CompatSchema.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace erpdb {

namespace {

// Moves the rows through a single text buffer: each SQLite value is turned into COPY text
// according to its column's kind, and the buffer is sent to the server in pieces. Each table is
// created bare and filled at once; indexes, foreign keys, sequences, server objects, views and
// roles follow in that order, since the later steps build on the earlier ones. Errors are thrown
// as exceptions, and the small owner types below release results, statements and connections on
// the way out. Closing the server connection before COMMIT discards the open transaction.
[[noreturn]] void fail(const QString& message) { throw db::DatabaseError(message); }

// Clears the result when it goes out of scope, also when fail throws. It must not be copied, or
// the same result would be cleared twice.
struct Result {
    PGresult* r;
    ~Result() { PQclear(r); }
};

class Server {
public:
    explicit Server(const QString& url)
    {
        conn_ = PQconnectdb(url.toUtf8().constData());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish; the
            // destructor does not run when a constructor throws, hence the explicit close.
            const QString why = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
            PQfinish(conn_);
            fail(QStringLiteral("Não foi possível conectar ao servidor de banco de dados: %1").arg(why));
        }
        // Without a processor of its own, libpq prints the server's notices on the program's
        // standard error.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }
    ~Server() { PQfinish(conn_); }
    PGconn* handle() const { return conn_; }
    void exec(const QString& sql)
    {
        Result r{PQexec(conn_, sql.toUtf8().constData())};
        // Both outcomes count as success because some statements return rows, such as SELECT
        // setval. For several statements in one string, the result is that of the last one run.
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK && PQresultStatus(r.r) != PGRES_TUPLES_OK)
            fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(PQresultErrorMessage(r.r)).trimmed(), sql.left(200)));
    }
    // Leaves the connection in copy mode: until PQputCopyEnd it takes rows, not statements, so
    // exec cannot be used in between.
    void startCopy(const QString& sql)
    {
        Result r{PQexec(conn_, sql.toUtf8().constData())};
        if (PQresultStatus(r.r) != PGRES_COPY_IN)
            fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(PQresultErrorMessage(r.r)).trimmed(), sql.left(200)));
    }
    bool exists(const QString& sql)
    {
        Result r{PQexec(conn_, sql.toUtf8().constData())};
        return PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) > 0;
    }

private:
    PGconn* conn_ = nullptr;
};

class File {
public:
    explicit File(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite normally hands back a handle even when opening fails; it carries the error
            // text and still has to be closed here.
            const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_close(db_);
            fail(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, why));
        }
    }
    ~File() { sqlite3_close(db_); }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement on the file, finalized on destruction. It has to go before the File it
// reads from, because sqlite3_close refuses while statements are alive.
class Query {
public:
    Query(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s_, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Query() { sqlite3_finalize(s_); }
    bool step()
    {
        const int rc = sqlite3_step(s_);
        // Anything but a row or the end is thrown, so a read error is not taken for the end of a
        // table and a partial copy is not committed.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(s_))));
        return rc == SQLITE_ROW;
    }
    // A null column gives an empty string; where the difference matters, the caller checks the
    // column type first.
    QString text(int c) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, c))); }
    qint64 integer(int c) const { return sqlite3_column_int64(s_, c); }
    sqlite3_stmt* stmt() const { return s_; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// Chosen once per column from its declared type; it decides how appendValue writes each value.
enum class Kind { Integer, Number, Date, Text, Blob };

struct Column {
    QString name;
    Kind kind;
    QString serverType;
    bool notNull;
    QString defaultValue;
    // The column's position in the primary key, counted from 1; 0 outside the key.
    int pk;
};

// Matches parts of the declared type in a fixed order, the first hit winning: NUMBER(10,2)
// contains NUM and becomes numeric, while VARCHAR2(30) matches nothing and stays varchar.
Column columnOf(const QString& name, const QString& declared, bool notNull, const QString& dflt, int pk)
{
    const QString d = declared.toUpper();
    Column c{name, Kind::Text, QStringLiteral("varchar"), notNull, QString(), pk};
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        c.kind = Kind::Date, c.serverType = QStringLiteral("timestamp");
    else if (d.contains(QLatin1String("INT")))
        c.kind = Kind::Integer, c.serverType = QStringLiteral("bigint");
    else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("FLOA"))
             || d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("DEC")))
        c.kind = Kind::Number, c.serverType = QStringLiteral("numeric");
    else if (d.contains(QLatin1String("CLOB")))
        c.serverType = QStringLiteral("text");
    else if (d.contains(QLatin1String("BLOB")))
        c.kind = Kind::Blob, c.serverType = QStringLiteral("bytea");
    // Literal defaults only (numbers and quoted texts); anything else is the file engine's own.
    static const QRegularExpression literal(QStringLiteral("^(-?[0-9]+(\\.[0-9]+)?|'[^']*')$"));
    // Defaults such as 0, -1.5 or 'N' pass; CURRENT_TIMESTAMP does not, and the server column then
    // has no default. A missing default arrives as an empty text and fails the match too.
    if (literal.match(dflt.trimmed()).hasMatch())
        c.defaultValue = dflt.trimmed();
    return c;
}

std::vector<Column> columnsOf(sqlite3* db, const QString& table)
{
    std::vector<Column> out;
    Query q(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.step())
        out.push_back(columnOf(q.text(1), q.text(2), q.integer(3) != 0, q.text(4), int(q.integer(5))));
    // A measure of the ERP is a NUMBER(p,s) on the server too, which keeps its values at the scale; the
    // scales come from the current schema, so a file of an older version gets them as well.
    for (const schema::ScaledColumn& sc : schema::scaledColumns()) {
        if (QString::fromStdString(sc.table).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Columns not in the list keep plain numeric, without a limit. With numeric(12,2) the
        // server rounds to two decimals and refuses more than ten digits before the point.
        for (Column& c : out)
            if (c.kind == Kind::Number && c.name.compare(QString::fromStdString(sc.column), Qt::CaseInsensitive) == 0)
                c.serverType = QStringLiteral("numeric(%1,%2)").arg(sc.precision).arg(sc.scale);
    }
    return out;
}

// A day number (days from 30/12/1899, the time a fraction) as the server's timestamp text, to the
// microsecond the server keeps.
QByteArray timestampOf(double days)
{
    static const QDate base(1899, 12, 30);
    constexpr qint64 perDay = 86400000000LL;
    // floor keeps the fraction positive before the base date too: -0.25 becomes day -1 plus 0.75,
    // which is 29/12/1899 at 18:00.
    const double whole = std::floor(days);
    qint64 us = qint64(std::llround((days - whole) * double(perDay)));
    QDate date = base.addDays(qint64(whole));
    // Rounding to microseconds can fill the whole day: 2.999999999999 rounds to 86400000000, which
    // would print as 24:00:00, so it becomes day 3 at midnight.
    if (us >= perDay) {
        date = date.addDays(1);
        us -= perDay;
    }
    const qint64 s = us / 1000000;
    return date.toString(Qt::ISODate).toLatin1()
           + QStringLiteral(" %1:%2:%3.%4")
                 .arg(s / 3600, 2, 10, QLatin1Char('0'))
                 .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(s % 60, 2, 10, QLatin1Char('0'))
                 .arg(us % 1000000, 6, 10, QLatin1Char('0'))
                 .toLatin1();
}

// COPY's text format: backslash, tab, newline and carriage return escaped.
void appendEscaped(QByteArray& out, const char* s, int n)
{
    // Going byte by byte is enough for UTF-8, whose multi-byte characters contain no byte equal to
    // these four ASCII ones.
    for (int i = 0; i < n; ++i) {
        const char ch = s[i];
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

void appendValue(QByteArray& out, sqlite3_stmt* s, int c, const Column& col, const QString& table)
{
    // SQLite can store a value of another type than the column declares, so the value's own type
    // is looked at as well. It is read before the text calls, which may convert the value.
    const int storage = sqlite3_column_type(s, c);
    if (storage == SQLITE_NULL) {
        // The unescaped \N is COPY's null. An empty text writes nothing between the tabs, and a
        // real text \N has its backslash doubled, so the three stay distinct.
        out += "\\N";
        return;
    }
    auto asText = [&] {
        appendEscaped(out, reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    switch (col.kind) {
    case Kind::Date:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            out += timestampOf(sqlite3_column_double(s, c));
        else
            asText();   // a date kept as text (dd/mm/yyyy): the server reads it day first
        return;
    case Kind::Integer:
        // A whole number stored as a float is written without a fraction, 5.0 as 5, because bigint
        // does not accept 5.0 as text. A value such as 5.5 stops the copy instead of being
        // rounded.
        if (storage == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(s, c);
            if (d != std::trunc(d))
                fail(QStringLiteral("A coluna inteira %1.%2 contém %3").arg(table, col.name).arg(d));
            out += QByteArray::number(qint64(d));
            return;
        }
        asText();
        return;
    case Kind::Number:
        // The shortest form that reads back as the same double, so 0.1 is sent as 0.1 without
        // trailing binary noise.
        if (storage == SQLITE_FLOAT)
            out += QByteArray::number(sqlite3_column_double(s, c), 'g', QLocale::FloatingPointShortest);
        else
            asText();
        return;
    case Kind::Blob: {
        // Two backslashes go on the wire because COPY removes one; bytea then receives its \x hex
        // form, for example \x4142 for two bytes.
        out += "\\\\x";
        const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
        out += QByteArray::fromRawData(reinterpret_cast<const char*>(b), sqlite3_column_bytes(s, c)).toHex();
        return;
    }
    case Kind::Text:
        asText();
        return;
    }
}

// Only lowers the case and adds no quote marks, so a name has to be one the server accepts
// unquoted.
QString quoted(const QString& name) { return name.toLower(); }

// The foreign keys of a file's table as the server writes them ("FOREIGN KEY (...) REFERENCES ..."),
// with their actions; a key without target columns points at the parent's primary key.
QStringList foreignKeysOf(sqlite3* db, const QString& table)
{
    struct Key {
        QStringList from, to;
        QString parent, onUpdate, onDelete;
    };
    // A key over several columns comes as several rows with the same id; the map gathers them, and
    // the seq order keeps each source column beside its target.
    std::map<qint64, Key> keys;
    Query q(db, QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                               "FROM pragma_foreign_key_list('%1') ORDER BY id, seq").arg(table));
    while (q.step()) {
        Key& k = keys[q.integer(0)];
        k.parent = q.text(2);
        k.from << quoted(q.text(3));
        // The target column is null when the file's key names only the parent table.
        if (sqlite3_column_type(q.stmt(), 4) != SQLITE_NULL && !q.text(4).isEmpty())
            k.to << quoted(q.text(4));
        k.onUpdate = q.text(5);
        k.onDelete = q.text(6);
    }
    static const QSet<QString> actions{QStringLiteral("CASCADE"), QStringLiteral("SET NULL"), QStringLiteral("SET DEFAULT"),
                                       QStringLiteral("RESTRICT")};
    QStringList out;
    for (const auto& [id, k] : keys) {
        (void)id;
        QString def = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2").arg(k.from.join(QLatin1String(", ")), serverName(k.parent));
        if (k.to.size() == k.from.size())
            def += QStringLiteral(" (%1)").arg(k.to.join(QLatin1String(", ")));
        // NO ACTION is not in the set and is left out, being the server's default as well.
        if (actions.contains(k.onUpdate.toUpper()))
            def += QStringLiteral(" ON UPDATE ") + k.onUpdate.toUpper();
        if (actions.contains(k.onDelete.toUpper()))
            def += QStringLiteral(" ON DELETE ") + k.onDelete.toUpper();
        out << def;
    }
    return out;
}

} // namespace

QString serverName(const QString& fileName)
{
    const int sep = int(fileName.indexOf(QLatin1String("__")));
    // A name without an owner goes to public, so ERPDB_META becomes public.erpdb_meta. Otherwise
    // the split is at the first double underscore, and later ones stay in the name.
    if (sep <= 0)
        return QStringLiteral("public.") + fileName.toLower();
    return (fileName.left(sep) + QLatin1Char('.') + fileName.mid(sep + 2)).toLower();
}

void copyToServer(const QString& databaseFile, const QString& url, const QString& userPassword,
                  const std::function<void(int, const QString&)>& progress)
{
    auto report = [&](int percent, const QString& step) {
        // Calling an empty std::function would throw, and the callback is optional.
        if (progress)
            progress(percent, step);
    };
    File file(databaseFile);
    sqlite3* src = file.handle();
    Server server(url);
    db::postgres::ensureCompatSchema(server.handle());
    // The orvik schema is created inside the transaction below, so a copy that fails before COMMIT
    // does not block the next attempt.
    if (server.exists(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'orvik'")))
        fail(QStringLiteral("O banco de dados já contém o ERP (o esquema ORVIK existe); nada foi alterado."));

    // Reading the file inside one read transaction gives one consistent picture of it.
    sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr);
    // SET LOCAL ends with the transaction. DMY makes the server read a text date such as
    // 03/04/1999 as 3 April; the year-first text from timestampOf is not affected.
    server.exec(QStringLiteral("BEGIN; SET LOCAL DateStyle = 'ISO, DMY'; SET LOCAL client_min_messages = warning"));

    QStringList tables;
    qint64 totalRows = 0;
    {
        Query q(src, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                    "AND name NOT IN ('DUAL', 'ORACLE_SEQUENCES') ORDER BY name"));
        while (q.step())
            tables << q.text(0);
    }
    // Counted before anything is copied to give the progress its total; the open read transaction
    // keeps the counts in step with the rows read later.
    for (const QString& t : tables) {
        Query count(src, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t));
        count.step();
        totalRows += count.integer(0);
    }

    QSet<QString> schemas;
    for (const QString& t : tables) {
        const QString schema = serverName(t).section(u'.', 0, 0);
        // The public schema normally exists already, and the set keeps CREATE SCHEMA to once per
        // owner.
        if (schema != QLatin1String("public") && !schemas.contains(schema)) {
            schemas.insert(schema);
            server.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        }
    }

    qint64 copied = 0;
    for (const QString& t : tables) {
        const std::vector<Column> cols = columnsOf(src, t);
        QStringList defs, names, keys;
        std::vector<std::pair<int, QString>> pk;
        for (const Column& c : cols) {
            QString def = quoted(c.name) + QLatin1Char(' ') + c.serverType;
            if (c.notNull)
                def += QStringLiteral(" NOT NULL");
            if (!c.defaultValue.isEmpty())
                def += QStringLiteral(" DEFAULT ") + c.defaultValue;
            defs << def;
            names << quoted(c.name);
            if (c.pk > 0)
                pk.push_back({c.pk, quoted(c.name)});
        }
        // Key order can differ from column order: with A at position 2 and B at position 1,
        // sorting the pairs gives PRIMARY KEY (b, a).
        std::sort(pk.begin(), pk.end());
        for (const auto& k : pk)
            keys << k.second;
        if (!keys.isEmpty())
            defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", ")));
        const QString target = serverName(t);
        server.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, defs.join(QLatin1String(", "))));

        // The rows take the first 90 percent: 2000 of 8000 copied reports 22. A file without rows
        // would otherwise divide by zero.
        report(totalRows ? int(copied * 90 / totalRows) : 0, QStringLiteral("copiando %1").arg(target));
        server.startCopy(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(target, names.join(QLatin1String(", "))));
        QStringList selected;
        // Selected in the order of the COPY column list, so field c of a row belongs to cols[c];
        // the file's own spelling is used here.
        for (const Column& c : cols)
            selected << QStringLiteral("\"%1\"").arg(c.name);
        Query rows(src, QStringLiteral("SELECT %1 FROM \"%2\"").arg(selected.join(QLatin1String(", ")), t));
        QByteArray buffer;
        auto flush = [&] {
            if (!buffer.isEmpty() && PQputCopyData(server.handle(), buffer.constData(), int(buffer.size())) != 1)
                fail(QString::fromUtf8(PQerrorMessage(server.handle())).trimmed());
            buffer.clear();
        };
        while (rows.step()) {
            for (int c = 0; c < int(cols.size()); ++c) {
                if (c > 0)
                    buffer += '\t';
                appendValue(buffer, rows.stmt(), c, cols[size_t(c)], t);
            }
            buffer += '\n';
            ++copied;
            // Checked after whole rows, so the buffer passes 1 MiB by at most one row and memory
            // does not grow with the table.
            if (buffer.size() > (1 << 20))
                flush();
        }
        flush();
        // This only ends the stream. A bad value or a duplicate key is reported by the result
        // fetched next, which is why that one is checked as well.
        if (PQputCopyEnd(server.handle(), nullptr) != 1)
            fail(QString::fromUtf8(PQerrorMessage(server.handle())).trimmed());
        Result end{PQgetResult(server.handle())};
        if (PQresultStatus(end.r) != PGRES_COMMAND_OK)
            fail(QStringLiteral("%1: %2").arg(target, QString::fromUtf8(PQresultErrorMessage(end.r)).trimmed()));
        // libpq takes no new command until PQgetResult has returned null.
        while (PGresult* rest = PQgetResult(server.handle()))
            PQclear(rest);
    }

    report(90, QStringLiteral("índices e sequências"));
    {
        // Indexes that SQLite makes on its own have no SQL text and are skipped; the primary key
        // is already part of CREATE TABLE.
        Query q(src, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                    "AND tbl_name NOT IN ('DUAL', 'ORACLE_SEQUENCES') ORDER BY name"));
        while (q.step()) {
            const QString index = q.text(0), table = q.text(1);
            QStringList cols;
            Query info(src, QStringLiteral("PRAGMA index_info(\"%1\")").arg(index));
            while (info.step())
                cols << quoted(info.text(2));
            bool unique = false;
            // index_info gives the columns in index order but not whether the index is unique;
            // that is found only in the table's index_list.
            Query list(src, QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
            while (list.step())
                if (list.text(1) == index)
                    unique = list.integer(2) != 0;
            // The index name carries no schema because the server puts an index in the schema of
            // its table.
            server.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), index.toLower(), serverName(table), cols.join(QLatin1String(", "))));
        }
    }
    // Foreign keys once the rows are in (each is checked once, over the whole table) and after the
    // unique indexes a key may point at; the server then refuses what the file refuses.
    for (const QString& t : tables)
        for (const QString& key : foreignKeysOf(src, t))
            server.exec(QStringLiteral("ALTER TABLE %1 ADD %2").arg(serverName(t), key));
    {
        Query q(src, QStringLiteral("SELECT NAME, LAST_VALUE, INCREMENT_BY FROM ORACLE_SEQUENCES ORDER BY NAME"));
        while (q.step()) {
            const QString name = q.text(0).toLower();
            // The server refuses an increment of zero, so 1 takes its place.
            const qint64 last = q.integer(1), step = q.integer(2) == 0 ? 1 : q.integer(2);
            server.exec(QStringLiteral("CREATE SEQUENCE %1 INCREMENT BY %2").arg(name).arg(step));
            // With true, the value counts as handed out: last 120 and step 1 make the next one
            // 121. A value below 1 is under the default minimum, so the sequence is left to start
            // at 1.
            if (last >= 1)
                server.exec(QStringLiteral("SELECT setval('%1', %2, true)").arg(name).arg(last));
        }
    }
    report(92, QStringLiteral("funções e usuários"));
    erpdb::installServerObjects(server.handle());
    {
        // Turns ORVIK_MAT__ORDEM_COMPRA into ORVIK_MAT.ORDEM_COMPRA anywhere in the view's text;
        // the server then folds the unquoted name to lower case.
        static const QRegularExpression flattened(QStringLiteral("\\b([A-Z][A-Z_]*?)__([A-Z][A-Z_0-9]*)\\b"));
        // Created in name order, so a view that reads another view has to sort after it.
        Query q(src, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY name"));
        while (q.step()) {
            const QString sql = q.text(1);
            // The first AS standing as a word ends the view's header; what follows it is the
            // query.
            const int as = int(sql.indexOf(QRegularExpression(QStringLiteral("\\bAS\\b"), QRegularExpression::CaseInsensitiveOption)));
            QString body = sql.mid(as + 2);
            if (as < 0)
                continue;
            body.replace(flattened, QStringLiteral("\\1.\\2"));
            server.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(serverName(q.text(0)), body));
        }
    }
    // Comes after the copy because the roles are made from the users' rows.
    erpdb::createUserRoles(server.handle(), userPassword);
    {
        // A demo that keeps its day keeps it on the server too: every session of the database starts with
        // SYSDATE pinned to it.
        Query q(src, QStringLiteral("SELECT VALOR FROM ERPDB_META WHERE NOME = 'RELOGIO_FIXO'"));
        const QDateTime day = q.step() ? db::parseDayMonthYear(q.text(0)) : QDateTime();
        // No row or an unreadable date gives an invalid day and no setting. ALTER DATABASE takes
        // no expression for the name, so the statement is built with format and run by EXECUTE.
        if (day.isValid())
            server.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET ora.pinned_now = %L', "
                                       "current_database(), '%1'); END $$")
                            .arg(day.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    report(95, QStringLiteral("estatísticas"));
    // Everything becomes visible to other sessions here, at once. VACUUM cannot run inside a
    // transaction, so it has to come after.
    server.exec(QStringLiteral("COMMIT"));
    // Statistics for the planner, and the tables marked all-visible so that index-only scans stay so.
    server.exec(QStringLiteral("VACUUM (ANALYZE)"));
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    report(100, QStringLiteral("pronto"));
}

} // namespace erpdb
