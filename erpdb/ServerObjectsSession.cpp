// Session objects: current company, rights of the session user, permitted companies, roles and the
// language parameters. The user is the connection's database user; rights are read from the user tables
// on every call, so a change made by the user administration applies at once.
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsSql.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/sqlite/ConnectionState.h"

namespace erpdb::detail {

namespace {

const QString kEmpresa = QStringLiteral("erpdb.empresa");
const QString kPapeis = QStringLiteral("erpdb.papeis");
const QString kNls = QStringLiteral("erpdb.nls");

QString sessionUser(sqlite3* db) { return db::sqlite::state(db).user.trimmed().toUpper(); }

// SET_EMPRESA(company): makes the company the session's current one; NULL clears it.
QVariant setEmpresa(sqlite3* db, sqlite3_value** a)
{
    auto& values = db::sqlite::state(db).values;
    if (argIsNull(a[0]))
        values.remove(kEmpresa);
    else
        values[kEmpresa] = qint64(argDouble(a[0]));
    return {};
}

// GET_EMPRESA: the current company, NULL before any SET_EMPRESA.
QVariant getEmpresa(sqlite3* db, sqlite3_value**)
{
    return db::sqlite::state(db).values.value(kEmpresa);
}

// The user's flag column; an unknown or inactive user is denied everything (1).
QVariant userFlag(sqlite3* db, const char* sql)
{
    Stmt s(db, sql);
    s.bind(1, sessionUser(db));
    return s.step() ? QVariant(s.toInt(0)) : QVariant(1);
}

QVariant getNoInsert(sqlite3* db, sqlite3_value**)
{
    return userFlag(db, "SELECT NO_INSERT FROM ORVIK__USUARIO WHERE USUARIO = ?1 AND ATIVO = 1");
}
QVariant getNoUpdate(sqlite3* db, sqlite3_value**)
{
    return userFlag(db, "SELECT NO_UPDATE FROM ORVIK__USUARIO WHERE USUARIO = ?1 AND ATIVO = 1");
}
QVariant getNoDelete(sqlite3* db, sqlite3_value**)
{
    return userFlag(db, "SELECT NO_DELETE FROM ORVIK__USUARIO WHERE USUARIO = ?1 AND ATIVO = 1");
}

// PERMISSAO_EMPRESA(company): 1 when the active session user sees every company or has that one listed.
QVariant permissaoEmpresa(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]))
        return 0;
    Stmt s(db, "SELECT 1 FROM ORVIK__USUARIO U WHERE U.USUARIO = ?1 AND U.ATIVO = 1 AND (U.TODAS_EMPRESAS = 1"
               " OR EXISTS (SELECT 1 FROM ORVIK__USUARIO_EMPRESA E"
               "             WHERE E.USUARIO = U.USUARIO AND E.CODIGO_EMPRESA = ?2))");
    s.bind(1, sessionUser(db)).bind(2, qint64(argDouble(a[0])));
    return s.step() ? 1 : 0;
}

// VERIFICA_PERMISSAO(action, screen): a row of ORVIK.USUARIO_PERMISSAO for the user, screen and action
// decides; without one, INSERT/UPDATE/DELETE follow the user's NO_ flags and any other action is allowed.
// Names compare without letter case. Unknown or inactive user: 0.
QVariant verificaPermissao(sqlite3* db, sqlite3_value** a)
{
    const QString action = argText(a[0]).trimmed().toUpper();
    const QString screen = argText(a[1]).trimmed().toUpper();
    if (action.isEmpty())
        return 0;
    const QString user = sessionUser(db);
    Stmt u(db, "SELECT NO_INSERT, NO_UPDATE, NO_DELETE FROM ORVIK__USUARIO WHERE USUARIO = ?1 AND ATIVO = 1");
    u.bind(1, user);
    if (!u.step())
        return 0;
    Stmt p(db, "SELECT PERMITIDO FROM ORVIK__USUARIO_PERMISSAO"
               " WHERE USUARIO = ?1 AND UPPER(FORMULARIO) = ?2 AND UPPER(ACAO) = ?3");
    p.bind(1, user).bind(2, screen).bind(3, action);
    if (p.step())
        return p.toInt(0) == 1 ? 1 : 0;
    if (action == QLatin1String("INSERT"))
        return u.toInt(0) == 1 ? 0 : 1;
    if (action == QLatin1String("UPDATE"))
        return u.toInt(1) == 1 ? 0 : 1;
    if (action == QLatin1String("DELETE"))
        return u.toInt(2) == 1 ? 0 : 1;
    return 1;
}

// SET_ROLE(role, password): enables the role for the session when the password matches its stored hash.
QVariant setRole(sqlite3* db, sqlite3_value** a)
{
    const QString role = argText(a[0]).trimmed().toUpper();
    Stmt s(db, "SELECT SENHA_HASH FROM ORVIK__PAPEL_SENHA WHERE PAPEL = ?1");
    s.bind(1, role);
    if (role.isEmpty() || !s.step())
        raiseApplicationError(1919, QStringLiteral("o papel '%1' não existe").arg(role));
    const QString password = argText(a[1]);
    if (password.isEmpty() || !verifyRolePassword(password, s.toText(0)))
        raiseApplicationError(1979, QStringLiteral("senha ausente ou inválida para o papel '%1'").arg(role));
    auto& values = db::sqlite::state(db).values;
    QStringList roles = values.value(kPapeis).toStringList();
    if (!roles.contains(role))
        roles << role;
    values[kPapeis] = roles;
    return {};
}

// ROLE_ATIVO(role): 1 when the session enabled the role.
QVariant roleAtivo(sqlite3* db, sqlite3_value** a)
{
    const QString role = argText(a[0]).trimmed().toUpper();
    return db::sqlite::state(db).values.value(kPapeis).toStringList().contains(role) ? 1 : 0;
}

// SET_NLS_PARAMETERS: the engine's formats are fixed (day numbers, '.' decimals); the session only records
// the Brazilian parameters an Oracle server would set, for whoever asks.
QVariant setNlsParameters(sqlite3* db, sqlite3_value**)
{
    db::sqlite::state(db).values[kNls] = QStringList{QStringLiteral("NLS_DATE_FORMAT=DD/MM/YYYY"),
                                                     QStringLiteral("NLS_NUMERIC_CHARACTERS=,."),
                                                     QStringLiteral("NLS_LANGUAGE=BRAZILIAN PORTUGUESE")};
    return {};
}

} // namespace

std::vector<ObjectDef> sessionObjects()
{
    return {
        {"ORVIK.PKG_ORVIK.SET_EMPRESA", 1, setEmpresa},
        {"ORVIK.PKG_ORVIK.GET_EMPRESA", 0, getEmpresa},
        {"ORVIK.PKG_ORVIK.GET_NO_INSERT", 0, getNoInsert},
        {"ORVIK.PKG_ORVIK.GET_NO_UPDATE", 0, getNoUpdate},
        {"ORVIK.PKG_ORVIK.GET_NO_DELETE", 0, getNoDelete},
        {"ORVIK.PKG_ORVIK.VERIFICA_PERMISSAO", 2, verificaPermissao},
        {"ORVIK.PKG_ORVIK.ROLE_ATIVO", 1, roleAtivo},
        {"ORVIK.PERMISSAO_EMPRESA", 1, permissaoEmpresa, false, true},
        {"ORVIK.SET_ROLE", 2, setRole},
        {"ORVIK.SET_NLS_PARAMETERS", 0, setNlsParameters},
    };
}

} // namespace erpdb::detail
