#pragma once
// The throwaway PostgreSQL server of the test run (started by ctest through scripts/pg-server). A test
// makes a database of its own on it, dropped again at the end. Link PkgConfig::LIBPQ.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace pgtest {

// The server's URL (to its maintenance database), or empty when this run has no server.
inline QString serverUrl()
{
    if (const QByteArray direct = qgetenv("FOLLOWUP_TEST_PG_URL"); !direct.isEmpty())
        return QString::fromUtf8(direct);
    QFile f(QString::fromLocal8Bit(qgetenv("FOLLOWUP_TEST_PG_URL_FILE")));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// The same server's URL to another database.
inline QString withDatabase(const QString& url, const QString& database)
{
    const int query = int(url.indexOf(u'?'));
    const QString base = query < 0 ? url : url.left(query);
    const int slash = int(base.lastIndexOf(u'/'));
    return base.left(slash + 1) + database + (query < 0 ? QString() : url.mid(query));
}

// The same URL without the role, for a connection that names its user apart.
inline QString withoutUser(const QString& url)
{
    const int query = int(url.indexOf(u'?'));
    if (query < 0)
        return url;
    QStringList kept;
    for (const QString& p : url.mid(query + 1).split(u'&', Qt::SkipEmptyParts))
        if (!p.startsWith(QLatin1String("user=")))
            kept << p;
    return url.left(query) + (kept.isEmpty() ? QString() : QStringLiteral("?") + kept.join(u'&'));
}

// Runs SQL on a URL as the server's superuser; throws with the server's message.
inline void exec(const QString& url, const QString& sql)
{
    PGconn* c = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect: " + why);
    }
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(why);
}

// A new empty database for one test (or suite); dropped by the destructor.
class Database {
public:
    Database()
    {
        server_ = serverUrl();
        if (server_.isEmpty())
            return;
        name_ = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        pgtest::exec(server_, QStringLiteral("CREATE DATABASE %1").arg(name_));
        url_ = withDatabase(server_, name_);
    }
    ~Database()
    {
        if (name_.isEmpty())
            return;
        try {
            pgtest::exec(server_, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (...) {
        }
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool available() const { return !url_.isEmpty(); }
    const QString& url() const { return url_; }       // as the superuser
    const QString& server() const { return server_; }
    const QString& name() const { return name_; }
    void exec(const QString& sql) const { pgtest::exec(url_, sql); }

private:
    QString server_, name_, url_;
};

} // namespace pgtest

// In a fixture's SetUp: skips the test when the run has no server.
#define PGTEST_REQUIRE_SERVER(db)                                                                  \
    do {                                                                                           \
        if (!(db).available())                                                                     \
            GTEST_SKIP() << "no PostgreSQL server in this run (server programs not installed)";   \
    } while (0)
