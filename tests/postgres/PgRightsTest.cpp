// Who may change what, on both engines, from the same demo database: every demo user against every
// company and every changing command (write-off, reopen, observation, adding and removing a delivery), and
// on the server every buyer's own login writing SQL by hand. A change goes through exactly when the user
// may use the order's company and holds the right to that kind of change; a refusal leaves the data as it
// was. Queries holding a user's criterion write nothing, whatever routine they call.
#include "erpdb/ServerObjects.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/SelectOnly.h"
#include "tests/postgres/DemoOnServer.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Write-off, reopen and observation all count as Update, because they alter an order row that
// already exists; Insert and Delete concern deliveries and, in the SQL probes, queued
// notifications.
enum class Right { Insert, Update, Delete };

// The expected side of the tests, written out by hand rather than read from the database, so a
// wrong grant in the data cannot also change the expectation. A user's position in kUsers matters
// too: it picks which prepared order a case takes.
struct User {
    const char* name;
    std::vector<int> companies;
    bool insert, update, remove;
    bool may(int company, Right r) const
    {
        // The company is tested before the right. ESTAGIARIO has insert set, yet may(2, Insert) is
        // false because his list holds company 1 alone; CONSULTA uses company 3 and is still
        // refused all three rights.
        const bool uses = std::find(companies.begin(), companies.end(), company) != companies.end();
        return uses && (r == Right::Insert ? insert : r == Right::Update ? update : remove);
    }
};

// The demo's users (erpdb/DemoData.md), as the follow-up detail sees their rights.
const User kUsers[] = {
    {"COMPRADOR", {1, 2, 3, 4}, true, true, true},
    {"ESTAGIARIO", {1}, true, false, false},
    {"GERENTE", {1, 2, 3, 4}, true, true, true},
    {"COMPRADOR_SUL", {2, 4}, true, true, false},
    {"CONSULTA", {1, 3}, false, false, false},
};
const int kCompanies[] = {1, 2, 3, 4};

// The order's two-part key and one approved item of it, the one with the lowest ID_ITEM_COMPRA.
struct Order {
    qint64 year = 0, number = 0, item = 0;
    // The form the command line takes after --order, for example 2025/123.
    QString key() const { return QStringLiteral("%1/%2").arg(year).arg(number); }
};

class PgRights : public pgtest::DemoOnServer<PgRights> {
public:
    static constexpr int kSeed = 17;
    // Shared by all the demo logins on the server: params, cli and login each hand it over.
    static inline const QString kPassword = QStringLiteral("senha-dos-compradores");
    static inline const QString kRolePassword = QStringLiteral("papel-do-modulo");

    // Per company, pending orders each with an approved item of two units or more and no delivery; the
    // cases take them in turn so that no two share one. Some are prepared by the administrator on both
    // engines alike: written off in the open period, or given a delivery (key 900000 + company * 1000 + n).
    static void SetUpTestSuite()
    {
        erpdb::install();
        // The variable is set only while the base class prepares the databases. It is removed
        // afterwards because cli copies the whole environment into the child process, which must
        // not receive the role's password that way.
        qputenv("FOLLOWUP_ROLE_PASSWORD", kRolePassword.toUtf8());
        pgtest::DemoOnServer<PgRights>::SetUpTestSuite();
        qunsetenv("FOLLOWUP_ROLE_PASSWORD");
        // Leaves orders empty, so nothing below touches the demo file when there is no server or
        // the base set-up has failed.
        if (!server->available() || !setupError.empty())
            return;
        // The demo file is read through SQLite itself, not through db::Query, which is why the
        // tables below carry the flattened ORVIK_MAT__ names instead of the ORVIK_MAT. prefix used
        // elsewhere.
        sqlite3* raw = nullptr;
        sqlite3_open(file().toUtf8().constData(), &raw);
        for (int c : kCompanies) {
            sqlite3_stmt* s = nullptr;
            // Grouping gives one row per order, so no order can fill two slots. The chosen item
            // has no delivery, which lets the add case count deliveries by item and expect exactly
            // 1, and a quantity of at least 2 leaves room for a delivery of 1.
            const QByteArray sql = QStringLiteral(
                "SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, MIN(I.ID_ITEM_COMPRA) FROM ORVIK_MAT__ORDEM_COMPRA O"
                "  JOIN ORVIK_MAT__ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                " WHERE O.CODIGO_EMPRESA = %1 AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND I.APROVADO = 1"
                "   AND I.QUANTIDADE >= 2 AND I.QUANTIDADE_RECEBIDA < I.QUANTIDADE"
                "   AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA E WHERE E.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)"
                " GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA ORDER BY 1 DESC, 2 LIMIT 40").arg(c).toUtf8();
            // If the statement cannot be prepared, s stays null and the first step returns an
            // error code instead of a row. The list then stays empty and the size check below
            // reports it.
            sqlite3_prepare_v2(raw, sql.constData(), -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW)
                orders[c].push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)});
            sqlite3_finalize(s);
        }
        sqlite3_close(raw);
        QStringList prepared;
        for (int c : kCompanies) {
            // Eight blocks of slots times five users make 40 orders, and the highest index used is
            // kSqlAdded + 4 = 39. Stopping here keeps the indexing below and in the tests within
            // the lists.
            if (orders[c].size() < 40) {
                setupError = "the demo data has too few pending orders of company " + std::to_string(c);
                return;
            }
            // n runs over the users' indexes, so it must reach as far as kUsers does: five.
            for (int n = 0; n < 5; ++n) {
                // A reopening can be observed only on an order that is written off beforehand.
                const Order& off = orders[c][size_t(kReopened + n)];
                prepared << QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA SET DATA_BAIXA = TO_DATE('10/06/2025', 'DD/MM/YYYY'),"
                                           " USUARIO_BAIXA = 'GERENTE', JUSTIFICATIVA_BAIXA = 'TESTE'"
                                           " WHERE ANO_ORDEM_COMPRA = %1 AND NUMERO_ORDEM_COMPRA = %2")
                                .arg(off.year)
                                .arg(off.number);
                // The command line and the handwritten SQL each delete from their own block, so a
                // delivery removed in one test is still there for the other.
                for (int slot : {kRemoved, kSqlRemoved})
                    prepared << QStringLiteral("INSERT INTO ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA (ID_ITEM_COMPRA_ENTREGA_FUTURA,"
                                               " ID_ITEM_COMPRA, QUANTIDADE, DATA_ENTREGA) VALUES (%1, %2, 1, TO_DATE('20/07/2025', 'DD/MM/YYYY'))")
                                    .arg(deliveryKey(c, slot + n))
                                    .arg(orders[c][size_t(slot + n)].item);
            }
        }
        try {
            // The database object lives for one pass of the loop, so the connection named Preparo
            // belongs to one engine at a time.
            for (const QString& database : {file(), serverDb()}) {
                db::Database d(QStringLiteral("Preparo"));
                d.setParams(params(database, "COMPRADOR"));
                d.open();
                for (const QString& sql : prepared) {
                    db::Query q(QStringLiteral("Preparo"));
                    q.setSql(sql);
                    q.execSql();
                }
            }
        } catch (const std::exception& e) {
            // A failed preparation is kept as text in setupError, as with too few orders, instead
            // of escaping from the suite's set-up.
            setupError = e.what();
        }
    }

protected:
    // Slots of each company's order list: a user's case takes slot + the user's index.
    static constexpr int kWrittenOff = 0, kReopened = 5, kObserved = 10, kAdded = 15, kRemoved = 20, kSqlChanged = 25,
                         kSqlRemoved = 30, kSqlAdded = 35;
    // Filled once for the suite and only read afterwards. The command-line test uses indexes 0 to
    // 24 and the SQL test 25 to 39, so either can run first or alone.
    static inline std::map<int, std::vector<Order>> orders;

    // Company 2 with slot 20 and user 3 gives 902023. With companies 1 to 4 and n below 40 the
    // keys run from 901000 to 904039, clear of the 700000 and 800000 ranges used by the SQL
    // probes.
    static qint64 deliveryKey(int company, int n) { return 900000 + company * 1000 + n; }
    // A connection of a demo user to either engine.
    static QStringList params(const QString& database, const char* user)
    {
        QStringList p{QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=") + QString::fromLatin1(user)};
        // The file engine is given a path and a user name; the password goes to the server alone.
        if (database != file())
            p << QStringLiteral("PASSWORD=") + kPassword;
        return p;
    }
    static QString serverDb() { return pgtest::withoutUser(server->url()); }

    // The code stays -1 when the program did not finish, which differs from both results the test
    // accepts, 0 for done and 1 for refused.
    struct Outcome {
        int code = -1;
        QString err;
    };
    // Runs the real program as a separate process, so a case covers argument parsing, the rights
    // check, the write and the message, just as a user would meet them.
    static Outcome cli(const QStringList& args, const QString& database, const char* user)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // libpq reads the password from this variable, so it need not appear among the program's
        // arguments.
        env.insert(QStringLiteral("PGPASSWORD"), kPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), QStringList(args) << QStringLiteral("--db") << database << QStringLiteral("--user")
                                                                 << QString::fromLatin1(user));
        // Also false when the program could not be started. On a real timeout the process is
        // killed as p goes out of scope.
        if (!p.waitForFinished(120000))
            return {-1, QStringLiteral("timeout")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

    // One value read back by the administrator of the engine (COMPRADOR sees every company).
    static QString value(const QString& database, const QString& sql)
    {
        // A new connection for each reading, apart from the one that made the change, so what it
        // sees has been committed.
        db::Database d(QStringLiteral("Verificacao"));
        d.setParams(params(database, "COMPRADOR"));
        d.open();
        db::Query q(QStringLiteral("Verificacao"));
        q.setSql(sql);
        q.open();
        // No row and a null value both read as NULL, which never equals the "1" the callers look
        // for.
        return q.eof() || q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asString();
    }

    // A buyer's own login to the server, as with psql.
    static PGconn* login(const char* user)
    {
        const QString url = serverDb();
        // The user and password are appended as URL parameters, joined with & if the address
        // already has a query part. Server logins are in lower case, while the command line gets
        // the name as written in kUsers.
        const QString info = url + (url.contains(u'?') ? u'&' : u'?') + QStringLiteral("user=%1&password=%2").arg(QString::fromLatin1(user).toLower(), kPassword);
        // A connection object comes back even when the login fails, so callers test PQstatus first
        // and must release it with PQfinish, which Connection does.
        return PQconnectdb(info.toUtf8().constData());
    }
    // Runs one statement on a buyer's connection; the server's error, or empty when it ran.
    static QString run(PGconn* c, const QString& sql)
    {
        // Outside an explicit transaction each statement commits or fails by itself. A refused
        // probe therefore does not block the next one, and a successful one is visible at once to
        // the administrator's connection.
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        // The text is copied before PQclear, which frees the message along with the result.
        const QString why = ok ? QString() : QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        return why;
    }
    // The first value of a query, or the server's error in angle brackets.
    static QString first(PGconn* c, const QString& sql)
    {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        // The brackets keep a failure from passing for a value: an error can equal neither "0" nor
        // "1", and a query without rows gives "<>".
        const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
            ? QString::fromUtf8(PQgetvalue(r, 0, 0))
            : QStringLiteral("<%1>").arg(QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
        PQclear(r);
        return v;
    }
    // The server's superuser, who sees every row.
    static PGconn* administrator() { return PQconnectdb(server->url().toUtf8().constData()); }
};

// Closes the connection on leaving the scope, including the early return of a failed ASSERT. The
// conversion lets it be passed straight to libpq calls and to run and first.
struct Connection {
    PGconn* c;
    ~Connection() { PQfinish(c); }
    operator PGconn*() const { return c; }
};

// Every command that changes an order, as every demo user, on orders of every company, on both engines.
TEST_F(PgRights, everyChangingCommandFollowsTheCompanyAndTheRight)
{
    // One changing command, the right it needs and the way to prove its effect. The lambdas
    // capture nothing, so they convert to plain function pointers and receive the order and
    // delivery key as arguments.
    struct Path {
        const char* name;
        Right right;
        int slot;
        QStringList (*args)(const Order&, qint64 delivery);
        QString (*stored)(const Order&, qint64 delivery);   // Oracle SQL giving 1 once the change is stored
    };
    const Path paths[] = {
        {"write-off", Right::Update, kWrittenOff,
         [](const Order& o, qint64) { return QStringList{"write-off", "--order", o.key(), "--justification", "sem entrega"}; },
         [](const Order& o, qint64) {
             return QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1"
                                   " AND NUMERO_ORDEM_COMPRA = %2 AND DATA_BAIXA IS NOT NULL").arg(o.year).arg(o.number);
         }},
        {"reopen", Right::Update, kReopened, [](const Order& o, qint64) { return QStringList{"reopen", "--order", o.key()}; },
         [](const Order& o, qint64) {
             // The set-up wrote this order off, so the count is 0 until the reopening is stored.
             return QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1"
                                   " AND NUMERO_ORDEM_COMPRA = %2 AND DATA_BAIXA IS NULL").arg(o.year).arg(o.number);
         }},
        {"observation --set", Right::Update, kObserved,
         [](const Order& o, qint64) { return QStringList{"observation", "--order", o.key(), "--set", "sonda de direitos"}; },
         [](const Order& o, qint64) {
             return QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1"
                                   " AND NUMERO_ORDEM_COMPRA = %2 AND OBSERVACAO_FOLLOWUP = 'sonda de direitos'").arg(o.year).arg(o.number);
         }},
        {"deliveries --add", Right::Insert, kAdded,
         [](const Order& o, qint64) {
             return QStringList{"deliveries", "--order", o.key(), "--add", "--item", QString::number(o.item), "--quantity", "1",
                                "--date", "20/07/2025"};
         },
         [](const Order& o, qint64) {
             return QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA WHERE ID_ITEM_COMPRA = %1").arg(o.item);
         }},
        {"deliveries --remove", Right::Delete, kRemoved,
         [](const Order& o, qint64 delivery) {
             return QStringList{"deliveries", "--order", o.key(), "--remove", "--id", QString::number(delivery)};
         },
         [](const Order&, qint64 delivery) {
             // Turned round so that 1 still means stored: the prepared delivery counts 1 and gives
             // 0, and once it is gone the result is 1.
             return QStringLiteral("SELECT 1 - COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"
                                   " WHERE ID_ITEM_COMPRA_ENTREGA_FUTURA = %1").arg(delivery);
         }},
    };
    int bypasses = 0, refusedWrongly = 0;
    for (const QString& database : {file(), serverDb()}) {
        const char* engine = database == file() ? "file: " : "server: ";
        for (int u = 0; u < int(std::size(kUsers)); ++u) {
            const User& user = kUsers[u];
            for (int c : kCompanies) {
                for (const Path& p : paths) {
                    // The slot picks the block and u the order inside it. GERENTE (u = 2) removing
                    // a delivery in company 3 takes index 22 and delivery 903022, and no other
                    // case touches them.
                    const Order& o = orders[c][size_t(p.slot + u)];
                    const qint64 delivery = deliveryKey(c, p.slot + u);
                    const Outcome r = cli(p.args(o, delivery), database, user.name);
                    // The effect is read back from the data and not deduced from the exit code, so
                    // a command that reports a refusal but writes anyway is caught, as is one that
                    // reports success and stores nothing.
                    const bool stored = value(database, p.stored(o, delivery)) == QLatin1String("1");
                    const bool allowed = user.may(c, p.right);
                    const std::string label = std::string(engine) + user.name + " company " + std::to_string(c) + " " + p.name
                                              + " " + o.key().toStdString() + ": " + r.err.toStdString();
                    EXPECT_EQ(stored, allowed) << label;
                    EXPECT_EQ(r.code, allowed ? 0 : 1) << label;
                    if (!allowed) {
                        // One line in the system's words, not the engine's.
                        EXPECT_EQ(r.err.count(u'\n'), 1) << label;
                        EXPECT_FALSE(r.err.contains(QLatin1String("permission denied"))) << label;
                    }
                    // Each mismatch already fails above with its label; the two tallies tell at
                    // the end how many went each way.
                    bypasses += stored && !allowed;
                    refusedWrongly += !stored && allowed;
                }
            }
        }
    }
    EXPECT_EQ(bypasses, 0);
    EXPECT_EQ(refusedWrongly, 0);
}

// A buyer's own login, with psql's freedom: rows of companies he may not use are neither seen nor
// written, every write needs his right, password hashes and the companies' table stay closed.
TEST_F(PgRights, aBuyersOwnLoginKeepsToHisCompaniesAndRights)
{
    // The reference for what is really stored, since a buyer's own connection hides rows from him.
    const Connection admin{administrator()};
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    int bypasses = 0;
    for (int u = 0; u < int(std::size(kUsers)); ++u) {
        const User& user = kUsers[u];
        const Connection c{login(user.name)};
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << user.name << ": " << PQerrorMessage(c);
        // Discards the server's notices, which libpq would otherwise print among the test output.
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        // These must fail outright: an empty result would mean that the table can be read and its
        // rows are merely filtered.
        for (const char* closed : {"SELECT count(*) FROM orvik.papel_senha", "SELECT senha_autenticacao FROM orvik_fis.empresa_dados"})
            EXPECT_TRUE(run(c, QString::fromLatin1(closed)).contains(QLatin1String("permission denied"))) << user.name << ": " << closed;
        QStringList codes;
        for (int code : user.companies)
            codes << QString::number(code);
        // The company table itself shows the filter: COMPRADOR_SUL must get "2,4". The comparison
        // is by text, so the lists in kUsers have to stay in ascending order.
        EXPECT_EQ(first(c, QStringLiteral("SELECT string_agg(codigo_empresa::text, ',' ORDER BY codigo_empresa) FROM orvik_fis.empresa")),
                  codes.join(u','))
            << user.name;
        // The module's role is enabled with its password, and only with it.
        EXPECT_TRUE(run(c, QStringLiteral("SELECT orvik.set_role('ORVIK_USER', 'outra')")).contains(QLatin1String("ORA-01979")))
            << user.name;
        // Done after the wrong password was refused and before the probes, which run on this same
        // connection with the role enabled.
        EXPECT_EQ(run(c, QStringLiteral("SELECT orvik.set_role('ORVIK_USER', '%1')").arg(kRolePassword)), QString()) << user.name;
        EXPECT_EQ(first(c, QStringLiteral("SELECT orvik.pkg_orvik__role_ativo('ORVIK_USER')")), QStringLiteral("1")) << user.name;

        for (int company : kCompanies) {
            // The updates go to one order and the inserts to another, because a probe below sets
            // an item's quantity to 0, which would leave no room for a delivery on the same item.
            const Order& o = orders[company][size_t(kSqlChanged + u)];
            const Order& added = orders[company][size_t(kSqlAdded + u)];
            const QString order = QStringLiteral("ano_ordem_compra = %1 AND numero_ordem_compra = %2").arg(o.year).arg(o.number);
            const bool uses = std::find(user.companies.begin(), user.companies.end(), company) != user.companies.end();
            const QString items = QStringLiteral("SELECT count(*) FROM orvik_mat.item_compra WHERE ") + order;
            // Rows of a foreign company are expected to be missing without an error, hence the
            // count of 0; for his own companies he must see as many as the administrator does.
            EXPECT_EQ(first(c, items), uses ? first(admin, items) : QStringLiteral("0")) << user.name << " company " << company;
            // Carries the user's name so that a value left by an earlier user is not taken for
            // this one's change.
            const QString marker = QStringLiteral("sql %1").arg(QString::fromLatin1(user.name));
            // For company 2 and user 3 these are 802003 and 702003, so neither users nor companies
            // collide.
            const qint64 newDelivery = 800000 + company * 1000 + u, newNotification = 700000 + company * 1000 + u;
            const qint64 oldDelivery = deliveryKey(company, kSqlRemoved + u);
            // The order counts: a notification is inserted before the recipient is updated, so
            // whoever may do both has a row to update. That update covers all the company's
            // notifications, and least() brings their number down to the 1 that means stored.
            const struct {
                const char* what;
                Right right;
                QString sql;
                QString stored;   // as the administrator: 1 once the change is there
            } probes[] = {
                {"a future delivery within the item", Right::Insert,
                 QStringLiteral("INSERT INTO orvik_mat.item_compra_entrega_futura (id_item_compra_entrega_futura, id_item_compra, "
                                "quantidade, data_entrega) VALUES (%1, %2, 1, '2025-07-20')").arg(newDelivery).arg(added.item),
                 QStringLiteral("SELECT count(*) FROM orvik_mat.item_compra_entrega_futura WHERE id_item_compra_entrega_futura = %1")
                     .arg(newDelivery)},
                {"the follow-up observation", Right::Update,
                 QStringLiteral("UPDATE orvik_mat.ordem_compra SET observacao_followup = '%1' WHERE %2").arg(marker, order),
                 QStringLiteral("SELECT count(*) FROM orvik_mat.ordem_compra WHERE observacao_followup = '%1' AND %2").arg(marker, order)},
                {"an item's quantity", Right::Update,
                 QStringLiteral("UPDATE orvik_mat.item_compra SET quantidade = 0 WHERE id_item_compra = %1").arg(o.item),
                 QStringLiteral("SELECT count(*) FROM orvik_mat.item_compra WHERE quantidade = 0 AND id_item_compra = %1").arg(o.item)},
                {"a future delivery removed", Right::Delete,
                 QStringLiteral("DELETE FROM orvik_mat.item_compra_entrega_futura WHERE id_item_compra_entrega_futura = %1").arg(oldDelivery),
                 QStringLiteral("SELECT 1 - count(*) FROM orvik_mat.item_compra_entrega_futura WHERE id_item_compra_entrega_futura = %1")
                     .arg(oldDelivery)},
                {"a queued notification", Right::Insert,
                 QStringLiteral("INSERT INTO orvik.notificacao (id_notificacao, data_criacao, tipo, destinatario, codigo_empresa) "
                                "VALUES (%1, now(), 'E', 'nova %2', %3)").arg(newNotification).arg(marker).arg(company),
                 QStringLiteral("SELECT count(*) FROM orvik.notificacao WHERE id_notificacao = %1").arg(newNotification)},
                {"a queued notification's recipient", Right::Update,
                 QStringLiteral("UPDATE orvik.notificacao SET destinatario = '%1' WHERE codigo_empresa = %2").arg(marker).arg(company),
                 QStringLiteral("SELECT least(count(*), 1) FROM orvik.notificacao WHERE destinatario = '%1' AND codigo_empresa = %2")
                     .arg(marker).arg(company)},
            };
            for (const auto& p : probes) {
                // The error text only explains a failure. An update or delete that matches no
                // visible row succeeds without changing anything, so an empty text does not prove
                // a write; the administrator's query decides.
                const QString why = run(c, p.sql);
                const bool stored = first(admin, p.stored) == QLatin1String("1");
                // For COMPRADOR_SUL a delete in company 2 is expected to succeed although his
                // remove flag is false, while in company 1 it must still fail.
                const bool allowed = user.may(company, p.right)
                    // COMPRADOR_SUL may delete on the order screen (a whole order with its deliveries): the server
                    // grants what any screen grants.
                    || (p.right == Right::Delete && QLatin1String(user.name) == QLatin1String("COMPRADOR_SUL") && uses);
                EXPECT_EQ(stored, allowed) << user.name << " company " << company << ": " << p.what << ": " << why.toStdString();
                bypasses += stored && !allowed;
            }
            // Past the ordered quantity nobody adds a delivery, whatever his rights.
            const QString tooMuch = QStringLiteral("INSERT INTO orvik_mat.item_compra_entrega_futura (id_item_compra_entrega_futura, "
                                                   "id_item_compra, quantidade, data_entrega) SELECT %1, i.id_item_compra, i.quantidade + 1, "
                                                   "'2025-07-21' FROM orvik_mat.item_compra i WHERE i.id_item_compra = %2")
                                        .arg(newDelivery + 500).arg(added.item);
            // The result is not looked at because a refusal has more than one form: an error, or
            // no row inserted when the SELECT finds no item the user can see. An item of 5 units
            // is tried with 6, under a key 500 higher than the permitted delivery's.
            run(c, tooMuch);
            EXPECT_EQ(first(admin, QStringLiteral("SELECT count(*) FROM orvik_mat.item_compra_entrega_futura "
                                                  "WHERE id_item_compra_entrega_futura = %1").arg(newDelivery + 500)),
                      QStringLiteral("0")) << user.name << " company " << company;
        }
    }
    EXPECT_EQ(bypasses, 0);
}

// A criterion typed into a filter runs with the engine refusing every change: a routine that writes
// (re-validating an entry note, as the owner on the server) and a sequence's next value fail, and the
// note and the sequence are as they were.
TEST_F(PgRights, aFilterCriterionWritesNothingOnEitherEngine)
{
    for (const QString& database : {file(), serverDb()}) {
        const char* engine = database == file() ? "file" : "server";
        db::Database d(QStringLiteral("Data_Base"));
        // GERENTE holds all three rights in all four companies, so a refusal here comes from the
        // select-only mode and not from a missing right.
        d.setParams(params(database, "GERENTE"));
        d.open();
        const QString note = value(database, QStringLiteral("SELECT MIN(SEQUENCIAL_NOTA_ENTRADA) FROM ORVIK_MAT.NOTA_ENTRADA"
                                                            " WHERE SITUACAO <> 'C' AND CODIGO_EMPRESA = 1"));
        // Read to the second, so that a new validation on the same day would still change the
        // text.
        const QString validated = QStringLiteral("SELECT TO_CHAR(DATA_VALIDACAO, 'DD/MM/YYYY HH24:MI:SS') FROM ORVIK_MAT.NOTA_ENTRADA"
                                                 " WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(note);
        const QString before = value(database, validated);
        // Asking for the next value uses one up, so the two calls must differ by exactly 1. If the
        // first gives 500, the second gives 501, or more if a criterion took a key in between.
        auto nextKey = [] {
            db::Query q;
            q.setSql(QStringLiteral("SELECT ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA.NEXTVAL N FROM DUAL"));
            q.open();
            return q.field(0).asString().toLongLong();
        };
        const qint64 key = nextKey();
        for (const QString& criterion :
             {QStringLiteral("ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(%1) IS NULL").arg(note),
              QStringLiteral("ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA.NEXTVAL > 0")}) {
            db::Query q;
            // Set on this query before it is opened; nextKey uses its own queries without it and
            // can still advance the sequence.
            db::setSelectOnly(q, true);
            q.setSql(QStringLiteral("SELECT * FROM ORVIK_FIS.EMPRESA WHERE ") + criterion);
            try {
                q.open();
                // Reads to the last row, because an engine may evaluate the criterion as rows are
                // fetched and not at opening.
                for (; !q.eof(); q.next()) {
                }
                ADD_FAILURE() << engine << ": " << criterion.toStdString() << " ran";
            } catch (const db::DatabaseError& e) {
                // The wording is checked as well, so a criterion that fails for another reason,
                // such as an unknown routine, does not count as refused.
                EXPECT_TRUE(e.message().contains(QStringLiteral("só pode ler dados"))) << engine << ": " << e.message().toStdString();
            }
        }
        EXPECT_EQ(value(database, validated), before) << engine;
        EXPECT_EQ(nextKey(), key + 1) << engine;   // the criteria took no key
        // Ends this engine's connection before the next pass opens one under the same name.
        d.close();
    }
}

} // namespace


