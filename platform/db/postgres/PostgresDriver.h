#pragma once
// The server engine's driver (registered under "POSTGRESQL"), over libpq. Internal to the access layer.
//
// Connection parameters (the Database's NAME=value lines):
//   SERVER NAME        a postgresql:// URL (host or socket folder, port, database, options such as sslmode)
//   USER NAME          the database role, when the URL names none (Oracle's upper-case names become
//                      PostgreSQL's lower-case roles)
//   PASSWORD           kept in memory only; otherwise libpq looks in PGPASSWORD, PGPASSFILE or ~/.pgpass
//   STATEMENT TIMEOUT  seconds a statement may run (or FOLLOWUP_DB_STATEMENT_TIMEOUT; 0: no limit)
//   CONNECT TIMEOUT    seconds to wait for the server (default 10)
//   SSL CA FILE        the authority the server's certificate must come from (or FOLLOWUP_DB_SSL_CA_FILE);
//                      the connection is then encrypted and the certificate checked against the host name
//                      (sslmode=verify-full) unless the URL says otherwise; without it libpq's default
//                      applies (TLS when the server offers it, unchecked; PGSSLROOTCERT, sslmode in the URL)
//   PINNED CLOCK       dd/mm/yyyy hh:nn:ss that SYSDATE gives, for tests
#include <QString>
#include <memory>

struct pg_conn;

namespace db {
class Connection;
class Driver;
}

namespace db::postgres {

std::shared_ptr<Driver> makeDriver();

// Whether a SERVER NAME is a server's URL rather than a database file.
bool isServerUrl(const QString& serverName);

// The text with the password of every server URL in it (postgresql://user:PASSWORD@..., ?password=...)
// replaced by "***": for any message that may repeat what the user gave.
QString withoutSecrets(const QString& text);

// The libpq connection under a connection of this driver (nullptr for another engine's), for code that
// speaks to the server directly: the ERP database's set-up and bulk loads.
pg_conn* nativeHandle(Connection& connection);

} // namespace db::postgres
