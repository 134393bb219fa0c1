/*
 * Makes the ERP's server-side objects callable on SQLite connections and decides which connections
 * are accepted. install() gives the object names to the Oracle translator and adds a hook that
 * reads CREATE from the connection's parameters and runs prepareConnection. That checks the
 * schema, then the user on a file that already had content, and registers the functions last.
 * Calls enter through one trampoline, which finds the object's definition in the process-wide
 * registry through SQLite's user data pointer.
 */
#include "erpdb/ServerObjects.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsPostgres.h"
#include "erpdb/ServerObjectsSql.h"
#include "platform/db/Clock.h"
#include "platform/db/DayNumber.h"
#include "platform/db/Errors.h"
#include "platform/db/oracle/Translator.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <mutex>

namespace erpdb {

using namespace detail;

namespace {

const std::vector<ObjectDef>& registry()
{
    // Built on first use and left unchanged afterwards: registered functions hold pointers to
    // these elements, so growing the vector later could move them and leave those pointers
    // dangling.
    static const std::vector<ObjectDef> all = [] {
        std::vector<ObjectDef> v;
        for (auto part : {sessionObjects, materialObjects, errorObjects, accountingObjects}) {
            const auto defs = part();
            v.insert(v.end(), defs.begin(), defs.end());
        }
        return v;
    }();
    return all;
}

QByteArray sqlName(const char* qualified)
{
    return QByteArray(qualified).replace(".", "__");
}

void trampoline(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* def = static_cast<const ObjectDef*>(sqlite3_user_data(ctx));
    // An exception must not unwind into SQLite's C code, so it ends here as the statement's error.
    try {
        setResult(ctx, def->body(sqlite3_context_db_handle(ctx), argv));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void checkUser(sqlite3* db)
{
    // " ana " is looked up as "ANA"; a name of blanks only counts as not given.
    const QString user = db::sqlite::state(db).user.trimmed().toUpper();
    if (user.isEmpty())
        throw db::DatabaseError(QStringLiteral("Usuário não informado na conexão."));
    if (!tableExists(db, "ORVIK__USUARIO"))
        throw db::DatabaseError(QStringLiteral("O banco de dados não tem o cadastro de usuários do ERP."));
    Stmt s(db, "SELECT ATIVO FROM ORVIK__USUARIO WHERE USUARIO = ?1");
    s.bind(1, user);
    if (!s.step())
        throw db::DatabaseError(QStringLiteral("Usuário desconhecido: %1").arg(user));
    if (s.toInt(0) != 1)
        throw db::DatabaseError(QStringLiteral("Usuário inativo: %1").arg(user));
}

bool isEmptyDatabase(sqlite3* db)
{
    Stmt s(db, "SELECT 1 FROM sqlite_master LIMIT 1");
    return !s.step();
}

// A demo built to keep its day (demo-db --keep-today) pins the process clock to that day when it is opened,
// unless the connection or the process is pinned already.
void keepDatabaseDay(sqlite3* db)
{
    if (db::sqlite::state(db).pinnedNow || !tableExists(db, "ERPDB_META"))
        return;
    Stmt s(db, "SELECT VALOR FROM ERPDB_META WHERE NOME = 'RELOGIO_FIXO'");
    if (s.step())
        db::pinClockFromDatabase(db::parseDayMonthYear(s.toText(0)));
}

} // namespace

void registerServerObjects(sqlite3* db)
{
    for (const ObjectDef& def : registry()) {
        int flags = SQLITE_UTF8;
        // Lets SQLite reuse a result for equal arguments, which could give stale values for a body
        // that reads tables.
        if (def.pure)
            flags |= SQLITE_DETERMINISTIC;
        if (def.inSchema)
            flags |= SQLITE_INNOCUOUS;
        const int rc = sqlite3_create_function_v2(db, sqlName(def.name).constData(), def.args, flags,
                                                  const_cast<ObjectDef*>(&def), trampoline, nullptr, nullptr,
                                                  nullptr);
        if (rc != SQLITE_OK)
            throw db::DatabaseError(QStringLiteral("Falha ao registrar %1: %2")
                                        .arg(QString::fromLatin1(def.name), QString::fromUtf8(sqlite3_errmsg(db))),
                                    rc);
    }
    try {
        createSessionTables(db);
    } catch (const ObjectError& e) {
        throw db::DatabaseError(QString::fromUtf8(e.what()));
    }
}

void prepareConnection(sqlite3* db, bool mayCreate)
{
    try {
        // The connection that creates a new file has no user register to be checked against yet.
        const bool fresh = isEmptyDatabase(db);
        // Has to come before checkSchema, which would build the tables in the empty file.
        if (fresh && !mayCreate)
            throw db::DatabaseError(QStringLiteral("O arquivo %1 não é um banco de dados do ORVIK (não tem tabelas); "
                                                   "ele não foi alterado.")
                                        .arg(QString::fromUtf8(sqlite3_db_filename(db, "main"))));
        checkSchema(db);
        // fresh keeps the state from before checkSchema; testing again here would find the tables
        // just built and run the user check on a new file.
        if (!fresh) {
            checkUser(db);
            keepDatabaseDay(db);
        }
    } catch (const ObjectError& e) {
        throw db::DatabaseError(QString::fromUtf8(e.what()));
    }
    // Reached only when the checks passed; it converts its own ObjectError, so it can stay outside
    // the try.
    registerServerObjects(db);
}

QStringList serverObjectNames()
{
    QStringList names;
    for (const ObjectDef& def : registry())
        names << QString::fromLatin1(def.name);
    return names;
}

void install()
{
    // A second hook would prepare each connection twice; if the first run throws, call_once lets a
    // later call try again.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QString& name : serverObjectNames())
            db::oracle::registerServerFunction(name);
        registerInlineFunctions();
        db::sqlite::addConnectionHook([](sqlite3* db, const QStringList& params) {
            bool create = false;
            for (const QString& line : params) {
                const int eq = line.indexOf(QLatin1Char('='));
                // " create = True " allows creation, while "CREATE=1" leaves it refused and still
                // ends the search; "=TRUE" (eq is 0) and a line without "=" (eq is -1) are
                // skipped.
                if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0) {
                    create = line.mid(eq + 1).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
                    break;   // the first line of a name wins
                }
            }
            prepareConnection(db, create);
        });
    });
}

} // namespace erpdb
