#pragma once
// The server side of the fixtures: a fresh database of the run's PostgreSQL server holding a copy of a
// fixture's file, and the fixture's own SQL run on it as the file would run it. Fixture SQL is written for
// the file (tables named OWNER__TABLE, dates as day numbers, columns read back as SQLite prints them), so
// the mirror names tables the server's way, lets day numbers be stored into and cast out of date columns
// for the length of one fixture statement, and prints what it reads as the file would.
#include "erpdb/ServerCopy.h"
#include "erpdb/ServerObjectsPostgres.h"
#include "platform/db/Errors.h"
#include "tests/common/PgTestServer.h"
#include <QByteArray>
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

    // Copies the file into a new database; false when the run has no server.
    bool create(const QString& file)
    {
        database_ = std::make_unique<pgtest::Database>();
        if (!database_->available())
            return false;
        erpdb::copyToServer(file, database_->url(), userPassword());
        database_->exec(QStringLiteral(
            "CREATE SCHEMA fixture;"
            "CREATE FUNCTION fixture.data(d numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE"
            "  SET search_path = pg_catalog AS $$ SELECT timestamp '1899-12-30' + d * interval '1 day' $$;"
            "CREATE FUNCTION fixture.data(d integer) RETURNS timestamp LANGUAGE sql IMMUTABLE"
            "  SET search_path = pg_catalog AS $$ SELECT timestamp '1899-12-30' + d * interval '1 day' $$;"
            "CREATE FUNCTION fixture.dia(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE"
            "  SET search_path = pg_catalog AS $$ SELECT t::date - date '1899-12-30' $$;"));
        return true;
    }

    // The URL a buyer's connection opens (the user and password go apart).
    QString url() const { return pgtest::withoutUser(database_->url()); }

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
    static QString serverText(QString sql)
    {
        static const QRegularExpression tableName(QStringLiteral("\\b(ORVIK(?:_[A-Z]+)?)__([A-Z0-9_]+)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // The file keeps sequences in a table; the server has real ones.
        static const QRegularExpression sequence(
            QStringLiteral("UPDATE ORACLE_SEQUENCES SET LAST_VALUE = (\\d+) WHERE NAME = '([A-Z_.]+)'"),
            QRegularExpression::CaseInsensitiveOption);
        sql.replace(sequence, QStringLiteral("SELECT setval(lower('\\2'), \\1)"));
        static const QRegularExpression character(QStringLiteral("\\bchar\\("), QRegularExpression::CaseInsensitiveOption);
        sql.replace(character, QStringLiteral("chr("));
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

    void run(const QString& sql, QList<QStringList>* out) const
    {
        PGconn* c = PQconnectdb(database_->url().toUtf8().constData());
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
        const QByteArray text = serverText(sql).toUtf8();
        bool ok = true;
        if (!out) {
            ok = command(text.constData());
            // Users the fixture adds log in with their own role, as the copy's users do.
            if (ok && sql.contains(QLatin1String("USUARIO"), Qt::CaseInsensitive)) {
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

    std::unique_ptr<pgtest::Database> database_;
};

} // namespace testsupport
