/*
 * Creates the SQLite tables behind the users' rights, error texts, accounting periods and role
 * passwords, and makes and checks the password hashes. createServerTables fills the shared file,
 * while createSessionTables has to run on each connection because its tables are TEMP.
 * setRolePassword stores what hashRolePassword builds, and verifyRolePassword repeats the same
 * digest from the salt and round count found in the stored text. createServerTables and
 * setRolePassword turn ObjectError into db::DatabaseError; createSessionTables lets it through.
 */
#include "erpdb/ServerSchema.h"
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsSql.h"
#include "platform/db/Errors.h"
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace erpdb {

using namespace detail;

namespace {

// IF NOT EXISTS leaves an existing table as it is, so a column added to this script does not reach
// databases already created. User names must be stored in upper case: the session functions
// upper-case the connection's user and compare with a plain "=". The view calls
// ORVIK__PERMISSAO_EMPRESA for its rows, so it can be read only on a connection where that
// function is registered.
const char* const kTables = R"SQL(
CREATE TABLE IF NOT EXISTS ORVIK__USUARIO (
    USUARIO         TEXT PRIMARY KEY,            -- database user name, upper case
    NOME            TEXT,
    ATIVO           INTEGER NOT NULL DEFAULT 1,
    TODAS_EMPRESAS  INTEGER NOT NULL DEFAULT 0,  -- 1: sees every company
    NO_INSERT       INTEGER NOT NULL DEFAULT 0,  -- 1: may not insert
    NO_UPDATE       INTEGER NOT NULL DEFAULT 0,
    NO_DELETE       INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS ORVIK__USUARIO_EMPRESA (
    USUARIO         TEXT NOT NULL REFERENCES ORVIK__USUARIO(USUARIO) ON DELETE CASCADE,
    CODIGO_EMPRESA  INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
) WITHOUT ROWID;
-- Per-screen action rights; a row overrides the user's default for that screen and action.
CREATE TABLE IF NOT EXISTS ORVIK__USUARIO_PERMISSAO (
    USUARIO         TEXT NOT NULL REFERENCES ORVIK__USUARIO(USUARIO) ON DELETE CASCADE,
    FORMULARIO      TEXT NOT NULL,               -- screen component name, upper case
    ACAO            TEXT NOT NULL,               -- action name, upper case
    PERMITIDO       INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, FORMULARIO, ACAO)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ORVIK__PAPEL_SENHA (
    PAPEL           TEXT PRIMARY KEY,            -- role name, upper case
    SENHA_HASH      TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ORVIK__MENSAGEM_ERRO (
    CODIGO          TEXT PRIMARY KEY,            -- kind of engine error
    MENSAGEM        TEXT NOT NULL                -- text shown to the user; %1 takes the details
);
CREATE TABLE IF NOT EXISTS ORVIK_FIS__PERIODO_CONTABIL (
    CODIGO_EMPRESA  INTEGER NOT NULL,
    DATA_INICIAL    DATE NOT NULL,
    DATA_FINAL      DATE NOT NULL,               -- last day of the period, inclusive
    FECHADO         INTEGER NOT NULL DEFAULT 0,  -- 1: no posting may fall in it
    PRIMARY KEY (CODIGO_EMPRESA, DATA_INICIAL)
);
CREATE VIEW IF NOT EXISTS ORVIK__EMPRESAS_PERMITIDAS AS
    SELECT E.CODIGO_EMPRESA FROM ORVIK_FIS__EMPRESA E WHERE ORVIK__PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1;
)SQL";

// Only calls the accounting function when the change touches a closed period, so tools working on the
// file without the server-side objects can still update orders outside closed periods.
const char* const kAccountingTrigger = R"SQL(
CREATE TRIGGER IF NOT EXISTS ORVIK_FIS__TRG_CTB_BAIXA_ORDEM_COMPRA
AFTER UPDATE OF DATA_BAIXA ON ORVIK_MAT__ORDEM_COMPRA
WHEN NEW.DATA_BAIXA IS NOT OLD.DATA_BAIXA AND EXISTS (
    SELECT 1 FROM ORVIK_FIS__PERIODO_CONTABIL P
     WHERE P.CODIGO_EMPRESA = NEW.CODIGO_EMPRESA AND P.FECHADO = 1
       AND ((NEW.DATA_BAIXA >= P.DATA_INICIAL AND NEW.DATA_BAIXA < P.DATA_FINAL + 1)
         OR (OLD.DATA_BAIXA >= P.DATA_INICIAL AND OLD.DATA_BAIXA < P.DATA_FINAL + 1)))
BEGIN
    SELECT ORVIK_FIS__PKG_CONTABILIZACAO__BAIXA_ORDEM_COMPRA(
        NEW.CODIGO_EMPRESA, NEW.ANO_ORDEM_COMPRA, NEW.NUMERO_ORDEM_COMPRA, OLD.DATA_BAIXA, NEW.DATA_BAIXA);
END;
)SQL";

// Per connection, like Oracle's global temporary tables: the host's hand-over rows (which may carry the
// login's password) never reach the shared file, one session's inconsistencies are never listed or deleted
// by another, and two buyers filling the key lists of IN clauses at once never mix their keys.
const char* const kSessionTables = R"SQL(
CREATE TEMP TABLE IF NOT EXISTS ORVIK__ORVIK_SESSION (
    NAME            TEXT,
    C_VALUE         TEXT,
    N_VALUE         REAL
);
CREATE TEMP TABLE IF NOT EXISTS ORVIK__CLAUSULA_IN (
    CHAVE           INTEGER NOT NULL,
    NUMERO          REAL,
    DATA            DATE,
    CARACTER        TEXT
);
CREATE INDEX IF NOT EXISTS temp.ORVIK__CLAUSULA_IN_CHAVE ON ORVIK__CLAUSULA_IN (CHAVE);
CREATE TEMP TABLE IF NOT EXISTS ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA  INTEGER,
    DATA            DATE,
    CHAVE           INTEGER,                     -- year * 1000000 + number for an order
    ESPECIE         TEXT,                        -- kind of document, e.g. 'OC'
    DOCUMENTO       TEXT,
    DESCRICAO_ERRO  TEXT
);
)SQL";

// One seed row for ORVIK__MENSAGEM_ERRO. Both literals are read as UTF-8, which the accented texts
// need.
struct ErrorText {
    const char* code;
    const char* text;
};

// Default texts; a deployment may change them in the table.
const ErrorText kErrorTexts[] = {
    {"UNIQUE", "Já existe um registro com estes dados (%1)."},
    {"FOREIGN KEY", "Operação não permitida: o registro está ligado a outros dados ou depende de um "
                    "registro que não existe."},
    {"NOT NULL", "O campo %1 é obrigatório."},
    {"CHECK", "Valor não permitido (%1)."},
    {"UPDATE FAILED", "O registro foi alterado ou excluído por outro usuário. Atualize a consulta e "
                      "tente novamente."},
    {"LOCKED", "O banco de dados está ocupado com outra operação. Tente novamente em instantes."},
    // Only a server refuses a table to a user; the embedded file has no per-user rights.
    {"PERMISSION", "O seu usuário não tem permissão para alterar estes dados (%1)."},
};

// Used for new hashes only. Each stored hash carries its own count, so changing this number leaves
// existing passwords valid.
const int kHashIterations = 20000;

// Starts from the plain bytes of salt and password, then replaces them in each round with SHA-256
// of the salt and the previous value. With zero rounds it would return the password itself, so
// callers must pass at least 1. Changing the order of the parts or the algorithm makes every
// stored hash fail.
QByteArray digest(const QByteArray& salt, const QString& password, int iterations)
{
    QByteArray h = salt + password.toUtf8();
    for (int i = 0; i < iterations; ++i)
        h = QCryptographicHash::hash(salt + h, QCryptographicHash::Sha256);
    return h;
}

} // namespace

void createServerTables(sqlite3* db)
{
    try {
        exec(db, kTables);
        // OR IGNORE skips a code that is already there, so a text changed by the deployment
        // survives another run, while a deleted row comes back.
        Stmt ins(db, "INSERT OR IGNORE INTO ORVIK__MENSAGEM_ERRO (CODIGO, MENSAGEM) VALUES (?1, ?2)", false);
        for (const ErrorText& e : kErrorTexts) {
            ins.bind(1, QString::fromUtf8(e.code)).bind(2, QString::fromUtf8(e.text));
            ins.run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next round's bind would fail without this.
            ins.reset();
        }
        // Creating a trigger on a missing table is an error and would fail the whole call. A later
        // call adds the trigger once the table exists.
        if (tableExists(db, "ORVIK_MAT__ORDEM_COMPRA", false))
            exec(db, kAccountingTrigger);
    } catch (const ObjectError& e) {
        throw db::DatabaseError(QString::fromUtf8(e.what()));
    }
}

void detail::createSessionTables(sqlite3* db)
{
    exec(db, kSessionTables);
}

QString hashRolePassword(const QString& password)
{
    // 16 bytes are filled as four quint32 values, so the size must stay a multiple of four. A
    // fresh salt per call gives the same password a different stored text each time.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    // The result has four fields: "sha256", "20000", 32 hex digits of salt and 64 of hash. None of
    // them can contain "$", which verifyRolePassword relies on when it splits the text.
    return QStringLiteral("sha256$%1$%2$%3")
        .arg(kHashIterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(digest(salt, password, kHashIterations).toHex()));
}

bool verifyRolePassword(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // A count that is not a number, or is below 1, means a malformed entry and is refused before
    // digest is called.
    if (!ok || iterations < 1)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray actual = digest(QByteArray::fromHex(parts[2].toLatin1()), password, iterations);
    // A cut or empty stored hash ends here, since the digest has 32 bytes; the loop below also
    // needs equal lengths to index both arrays.
    if (expected.size() != actual.size())
        return false;
    // Gathers the differing bits of all bytes: 0x5a against 0x5b leaves 1, and no later byte can
    // clear it. The loop does not stop at the first difference, so its duration does not tell how
    // many leading bytes matched.
    unsigned char diff = 0;
    for (int i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password)
{
    // setRole rejects an empty password before checking the hash, so a role stored with one could
    // never be enabled.
    if (password.isEmpty())
        throw db::DatabaseError(QStringLiteral("A senha do papel %1 não pode ser vazia.").arg(role));
    try {
        Stmt s(db, "INSERT OR REPLACE INTO ORVIK__PAPEL_SENHA (PAPEL, SENHA_HASH) VALUES (?1, ?2)", false);
        // The role is normalised as setRole does it, so " orvik_user " is stored as "ORVIK_USER"
        // and found again. The password is hashed unchanged: case and spaces count.
        s.bind(1, role.trimmed().toUpper()).bind(2, hashRolePassword(password));
        s.run();
    } catch (const ObjectError& e) {
        throw db::DatabaseError(QString::fromUtf8(e.what()));
    }
}

} // namespace erpdb
