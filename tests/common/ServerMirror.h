#pragma once
// The server side of the fixtures: a fresh database of the run's PostgreSQL server holding the rows of a
// fixture's file, and the fixture's own SQL run on it as the file would run it. Fixture SQL is written for
// the file (tables named OWNER__TABLE, dates as day numbers, columns read back as SQLite prints them), so
// the mirror names tables the server's way, lets day numbers be stored into and cast out of date columns
// for the length of one fixture statement, and prints what it reads as the file would.
#include "erpdb/ServerCopy.h"
#include "erpdb/ServerObjectsPostgres.h"
#include "platform/db/Errors.h"
#include "tests/common/PgTestServer.h"
#include "erpdb/Schema.h"
#include <QByteArray>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <sqlite3.h>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>

namespace testsupport {

class ServerMirror {
public:
    // The login password of the buyers' roles. Roles belong to the whole server, so every test of the run
    // gives them this same one.
    static QString userPassword() { return QStringLiteral("senha-dos-compradores"); }

    // A new database of the run's server holding the file's rows; false when the run has no server. The
    // tables, routines and grants come from a template made once per server from the bare schema.
    bool create(const QString& file)
    {
        server_ = pgtest::serverUrl();
        if (server_.isEmpty())
            return false;
        const QString base = templateDatabase(server_);
        name_ = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        pgtest::exec(server_, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, base));
        url_ = pgtest::withDatabase(server_, name_);
        load(file);
        return true;
    }

    ~ServerMirror()
    {
        if (name_.isEmpty())
            return;
        try {
            pgtest::exec(server_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (...) {
        }
    }

    // The URL a buyer's connection opens (the user and password go apart).
    QString url() const { return pgtest::withoutUser(url_); }

    // Runs fixture SQL (several statements allowed) in one transaction.
    void exec(const QString& sql) const { run(sql, nullptr); }

    // Rows of a statement, columns joined by "|", NULL as "", values printed as the file prints them.
    QStringList rows(const QString& sql) const
    {
        QList<QStringList> table;
        run(sql, &table);
        QStringList out;
        for (const QStringList& cols : table)
            out << cols.join(u'|');
        return out;
    }

    // The first row's columns (none when there is no row).
    QStringList firstRow(const QString& sql) const
    {
        QList<QStringList> table;
        run(sql, &table);
        return table.value(0);
    }

    // The bytes of the first column of the first row.
    QByteArray blob(const QString& sql) const
    {
        PGconn* c = PQconnectdb(url_.toUtf8().constData());
        PGresult* r = PQexecParams(c, serverText(sql).toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
        QByteArray out;
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            ADD_FAILURE() << PQresultErrorMessage(r);
        else if (PQntuples(r) > 0)
            out = QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
        PQclear(r);
        PQfinish(c);
        return out;
    }

    // The first column of the first row ("" for NULL or no row).
    QString text(const QString& sql) const
    {
        QList<QStringList> table;
        run(sql, &table);
        return table.isEmpty() || table.first().isEmpty() ? QString() : table.first().first();
    }

    // Every table of the ERP, as the server names them.
    QStringList tables() const
    {
        QStringList out;
        for (const QString& row : rows(QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables"
                                                      " WHERE table_schema LIKE 'orvik%' AND table_type = 'BASE TABLE' ORDER BY 1")))
            out << row;
        return out;
    }

private:
    // The template of this build's schema on the server, made by the first test that needs it: the bare
    // schema copied as the ERP is copied, its tables emptied. Named after the schema's text (the run's
    // server lives for one ctest run, so its routines are always this build's); made under another name
    // and renamed, so a test running at the same time never clones a half-made one.
    static QString templateDatabase(const QString& server)
    {
        static QString name;
        if (!name.isEmpty())
            return name;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("esquema.db"));
        QByteArray schemaText;
        {
            sqlite3* raw = nullptr;
            sqlite3_open(file.toUtf8().constData(), &raw);
            erpdb::createSchema(raw);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                schemaText += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
            sqlite3_close(raw);
        }
        const QString wanted = QStringLiteral("fixture_") +
                               QString::fromLatin1(QCryptographicHash::hash(schemaText, QCryptographicHash::Sha1).toHex().left(16));
        const auto exists = [&] {
            PGconn* c = PQconnectdb(server.toUtf8().constData());
            const QByteArray q = "SELECT 1 FROM pg_database WHERE datname = '" + wanted.toLatin1() + "'";
            PGresult* r = PQexec(c, q.constData());
            const bool found = PQntuples(r) == 1;
            PQclear(r);
            PQfinish(c);
            return found;
        };
        if (!exists()) {
            const QString making = wanted + QStringLiteral("_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
            pgtest::exec(server, QStringLiteral("CREATE DATABASE %1").arg(making));
            const QString url = pgtest::withDatabase(server, making);
            erpdb::copyToServer(file, url, {});
            pgtest::exec(url, QStringLiteral(
                "CREATE SCHEMA fixture;"
                "CREATE FUNCTION fixture.data(d numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE"
                "  SET search_path = pg_catalog AS $$ SELECT timestamp '1899-12-30' + d * interval '1 day' $$;"
                "CREATE FUNCTION fixture.data(d integer) RETURNS timestamp LANGUAGE sql IMMUTABLE"
                "  SET search_path = pg_catalog AS $$ SELECT timestamp '1899-12-30' + d * interval '1 day' $$;"
                "CREATE FUNCTION fixture.dia(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE"
                "  SET search_path = pg_catalog AS $$ SELECT t::date - date '1899-12-30' $$;"
                "SET client_min_messages = warning;"
                "DO $$ DECLARE t record; BEGIN"
                "  FOR t IN SELECT table_schema, table_name FROM information_schema.tables"
                "           WHERE table_schema NOT IN ('pg_catalog', 'information_schema', 'ora_compat', 'fixture')"
                "             AND table_type = 'BASE TABLE' LOOP"
                "    EXECUTE format('TRUNCATE %I.%I CASCADE', t.table_schema, t.table_name);"
                "  END LOOP; END $$;"));
            // The copy's own sessions may take a moment to leave the database.
            for (int attempt = 0;; ++attempt) {
                try {
                    pgtest::exec(server, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, wanted));
                    break;
                } catch (const std::exception& e) {
                    if (exists() || attempt == 50) {
                        pgtest::exec(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(making));
                        if (!exists())
                            throw;
                        break;
                    }
                    QThread::msleep(100);
                }
            }
        }
        name = wanted;
        return name;
    }

    // The file's rows, sequences and users into the new database, in one transaction.
    void load(const QString& file) const
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        QStringList tables;
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                                    " AND name NOT IN ('DUAL', 'ORACLE_SEQUENCES') ORDER BY name", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        PGconn* c = PQconnectdb(url_.toUtf8().constData());
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        // Rows go in table by table, so the keys between tables are checked only by the module's statements.
        QByteArray sql = "SET LOCAL session_replication_role = replica;";
        const auto literal = [&](sqlite3_stmt* st, int i) -> QByteArray {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                return "NULL";
            case SQLITE_INTEGER:
                return QByteArray::number(sqlite3_column_int64(st, i));
            case SQLITE_FLOAT:
                return QByteArray::number(sqlite3_column_double(st, i), 'g', 17);
            case SQLITE_BLOB:
                return "'\\x" + QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)).toHex() +
                       "'::bytea";
            default: {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                char* quoted = PQescapeLiteral(c, text, size_t(sqlite3_column_bytes(st, i)));
                const QByteArray out(quoted);
                PQfreemem(quoted);
                return out;
            }
            }
        };
        for (const QString& t : tables) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, QStringLiteral("SELECT * FROM \"%1\"").arg(t).toUtf8().constData(), -1, &st, nullptr);
            QByteArray values;
            while (sqlite3_step(st) == SQLITE_ROW) {
                QByteArrayList row;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    row << literal(st, i);
                values += (values.isEmpty() ? "(" : ",(") + row.join(',') + ")";
            }
            if (!values.isEmpty()) {
                QByteArrayList cols;
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cols << QByteArray(sqlite3_column_name(st, i)).toLower();
                sql += "INSERT INTO " + erpdb::serverName(t).toUtf8() + " (" + cols.join(',') + ") VALUES " + values + ";";
            }
            sqlite3_finalize(st);
        }
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, "SELECT NAME, LAST_VALUE FROM ORACLE_SEQUENCES WHERE LAST_VALUE >= 1", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                sql += "SELECT setval('" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower() + "', " +
                       QByteArray::number(sqlite3_column_int64(st, 1)) + ");";
            sqlite3_finalize(st);
        }
        sqlite3_close(raw);
        PQfinish(c);
        run(QString::fromUtf8(sql), nullptr, true);
    }

    static QString serverText(QString sql)
    {
        static const QRegularExpression tableName(QStringLiteral("\\b(ORVIK(?:_[A-Z]+)?)__([A-Z0-9_]+)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // The file keeps sequences in a table; the server has real ones.
        static const QRegularExpression sequence(
            QStringLiteral("UPDATE ORACLE_SEQUENCES SET LAST_VALUE = (\\d+) WHERE NAME = '([A-Z_.]+)'"),
            QRegularExpression::CaseInsensitiveOption);
        sql.replace(sequence, QStringLiteral("SELECT setval(lower('\\2'), \\1)"));
        static const QRegularExpression sequenceRows(
            QStringLiteral("INSERT OR REPLACE INTO ORACLE_SEQUENCES \\(NAME, LAST_VALUE\\) VALUES((?:\\s*,?\\s*\\('[A-Z_.]+', \\d+\\))+)"),
            QRegularExpression::CaseInsensitiveOption);
        for (QRegularExpressionMatch m = sequenceRows.match(sql); m.hasMatch(); m = sequenceRows.match(sql)) {
            static const QRegularExpression pair(QStringLiteral("\\('([A-Z_.]+)', (\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
            QStringList calls;
            for (auto it = pair.globalMatch(m.captured(1)); it.hasNext();) {
                const QRegularExpressionMatch p = it.next();
                calls << QStringLiteral("setval(lower('%1'), %2)").arg(p.captured(1), p.captured(2));
            }
            sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("SELECT ") + calls.join(u','));
        }
        // A trigger that refuses a change becomes a trigger function of the fixture's own schema.
        static const QRegularExpression trigger(
            QStringLiteral("CREATE TRIGGER (\\w+) (BEFORE|AFTER) (INSERT|UPDATE|DELETE)( OF \\w+)? ON (\\w+)(?: WHEN (.*?))?"
                           " BEGIN SELECT RAISE\\(ABORT, '([^']*)'\\); END"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        for (QRegularExpressionMatch m = trigger.match(sql); m.hasMatch(); m = trigger.match(sql)) {
            const QString when = m.captured(6).isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(m.captured(6));
            sql.replace(m.capturedStart(), m.capturedLength(),
                        QStringLiteral("CREATE FUNCTION fixture.%1() RETURNS trigger LANGUAGE plpgsql AS"
                                       " $t$ BEGIN RAISE EXCEPTION '%2'; END $t$;"
                                       "CREATE TRIGGER %1 %3 %4%5 ON %6 FOR EACH ROW%7 EXECUTE FUNCTION fixture.%1()")
                            .arg(m.captured(1), m.captured(7), m.captured(2), m.captured(3), m.captured(4), m.captured(5), when));
        }
        static const QRegularExpression dropTrigger(QStringLiteral("DROP TRIGGER (\\w+)"), QRegularExpression::CaseInsensitiveOption);
        sql.replace(dropTrigger, QStringLiteral("DROP FUNCTION fixture.\\1() CASCADE"));
        static const QRegularExpression character(QStringLiteral("\\bchar\\("), QRegularExpression::CaseInsensitiveOption);
        sql.replace(character, QStringLiteral("chr("));
        static const QRegularExpression blobLiteral(QStringLiteral("\\bX'([0-9A-Fa-f]*)'"));
        sql.replace(blobLiteral, QStringLiteral("'\\x\\1'::bytea"));
        static const QRegularExpression ifNull(QStringLiteral("\\bifnull\\("), QRegularExpression::CaseInsensitiveOption);
        sql.replace(ifNull, QStringLiteral("coalesce("));
        return sql.replace(tableName, QStringLiteral("\\1.\\2"));
    }

    // A value as SQLite prints it: dates are day numbers (whole days as integers), REAL measures keep a
    // decimal point, blobs their bytes.
    static QString fileText(const PGresult* r, int row, int col)
    {
        const QByteArray raw(PQgetvalue(r, row, col), PQgetlength(r, row, col));
        switch (PQftype(r, col)) {
        case 1114: // timestamp
        case 1184: { // timestamptz
            const QDateTime t = QDateTime::fromString(QString::fromLatin1(raw.left(19)), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            double fraction = 0;
            if (raw.size() > 19 && raw[19] == '.')
                fraction = QByteArray("0" + raw.mid(19, 7)).toDouble();
            const double days = double(QDate(1899, 12, 30).daysTo(t.date())) +
                                (t.time().msecsSinceStartOfDay() / 1000.0 + fraction) / 86400.0;
            return days == std::floor(days) ? QString::number(qint64(days)) : QString::number(days, 'g', 15);
        }
        case 1700: // numeric
        case 700:
        case 701: {
            const double v = raw.toDouble();
            QString s = QString::number(v, 'g', 15);
            if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
                s += QStringLiteral(".0");
            return s;
        }
        case 17: { // bytea, in hex
            size_t length = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw.constData()), &length);
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return s;
        }
        default:
            return QString::fromUtf8(raw);
        }
    }

    // Runs fixture SQL (`loading` the copy's own, taken as it is) in a transaction of its own.
    void run(const QString& sql, QList<QStringList>* out, bool loading = false) const
    {
        PGconn* c = PQconnectdb(url_.toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            ADD_FAILURE() << PQerrorMessage(c);
            PQfinish(c);
            return;
        }
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        auto command = [&](const char* text) {
            PGresult* r = PQexec(c, text);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            if (!ok)
                ADD_FAILURE() << PQresultErrorMessage(r) << "\n" << text;
            PQclear(r);
            return ok;
        };
        // Day numbers into date columns and CAST(date AS INTEGER) out of them, for this transaction only:
        // the module's own connections never see these casts.
        command("BEGIN; SET LOCAL search_path = ora_compat, pg_catalog, public;"
                "CREATE CAST (integer AS timestamp) WITH FUNCTION fixture.data(integer) AS ASSIGNMENT;"
                "CREATE CAST (numeric AS timestamp) WITH FUNCTION fixture.data(numeric) AS ASSIGNMENT;"
                "CREATE CAST (timestamp AS integer) WITH FUNCTION fixture.dia(timestamp);");
        const QByteArray text = (loading ? sql : serverText(sql)).toUtf8();
        bool ok = true;
        if (!out) {
            ok = command(text.constData());
            // Users the fixture adds log in with their own role, as the copy's users do.
            if (ok && (loading || sql.contains(QLatin1String("USUARIO"), Qt::CaseInsensitive))) {
                try {
                    erpdb::createUserRoles(c, userPassword());
                } catch (const db::DatabaseError& e) {
                    ADD_FAILURE() << e.message().toStdString();
                    ok = false;
                }
            }
        } else {
            PGresult* r = PQexec(c, text.constData());
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                ADD_FAILURE() << PQresultErrorMessage(r) << "\n" << text.constData();
                ok = false;
            } else {
                for (int row = 0; row < PQntuples(r); ++row) {
                    QStringList cols;
                    for (int col = 0; col < PQnfields(r); ++col)
                        cols << (PQgetisnull(r, row, col) ? QString() : fileText(r, row, col));
                    out->append(cols);
                }
            }
            PQclear(r);
        }
        if (ok)
            command("DROP CAST (integer AS timestamp); DROP CAST (numeric AS timestamp); DROP CAST (timestamp AS integer); COMMIT");
        else
            command("ROLLBACK");
        PQfinish(c);
    }

    QString server_, name_, url_;
};

} // namespace testsupport
