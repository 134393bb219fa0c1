/*
 * Gives each test a fresh SQLite file that plays the ERP server, a host connection to it, and the
 * follow-up module loaded from its shared library. Setup creates the file, opens the connection
 * and then loads the module; teardown goes the other way, so the module lets go before the
 * connections it may be using are closed. The helpers for statements and hand-over rows work on
 * the host's connections, by default the one opened in setup. StatementLog records the traced
 * statements for as long as it lives.
 */
#include "ModuleFixture.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Trace.h"
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// Loaded through raw SQLite, hence the physical names with two underscores. Tests rely on
// companies 1 and 2 being there. The sequence stands at 41 with a step of 1, so the next value is
// 42.
const char* const kRows = R"SQL(
INSERT INTO ORVIK__USUARIO (USUARIO, NOME, ATIVO, TODAS_EMPRESAS, NO_DELETE) VALUES ('TESTE', 'Teste', 1, 1, 1);
INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (1, 'Malharia Andrade Ltda', 'SC');
INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (2, 'Tecelagem do Vale S/A', NULL);
INSERT INTO ORVIK__CONFIG_ORVIK (COMPRA_GRADE, UTILIZA_APROVACAO_ORDEM_COMPRA, PLANO_CONTAS_UNIFICADO, NOME_SISTEMA)
  VALUES (1, 0, NULL, 'ORVIK');
INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (10, 10, 'Fios Bandeirantes', 1);
INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (11, 11, 'Linhas do Sul', 0);
INSERT OR REPLACE INTO ORACLE_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('ORVIK.SQ_TESTE', 41, 1);
)SQL";

} // namespace

// The file is built and its raw connection closed before any connection of the platform layer
// opens it. Errors are thrown, since a test without its data could only mislead.
QString ModuleFixture::createDatabase()
{
    const QString path = dir_.filePath(QStringLiteral("erp.db"));
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
        throw std::runtime_error("cannot create the fixture database");
    erpdb::createSchema(raw);
    char* err = nullptr;
    if (sqlite3_exec(raw, kRows, nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied first because it belongs to SQLite and is released on the next line.
        const std::string msg = err ? err : "?";
        sqlite3_free(err);
        sqlite3_close(raw);
        throw std::runtime_error("fixture rows: " + msg);
    }
    // Must match the value the connection tests put into the environment, or enabling the role
    // would fail there.
    erpdb::setRolePassword(raw, QStringLiteral("ORVIK_USER"), QStringLiteral("SENHA0DE0TESTE"));
    sqlite3_close(raw);
    return path;
}

// Opens another connection to the same file. The handle is noted for TearDown, so the test does
// not close it itself.
std::int32_t ModuleFixture::connect()
{
    const std::int32_t h = db::openConnection({QStringLiteral("SERVER NAME=") + file_, QStringLiteral("USER NAME=TESTE")});
    extraHandles_ << h;
    return h;
}

void ModuleFixture::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    file_ = createDatabase();
    handle_ = db::openConnection({QStringLiteral("SERVER NAME=") + file_, QStringLiteral("USER NAME=TESTE")});
    load();
}

void ModuleFixture::TearDown()
{
    unload();
    for (std::int32_t h : extraHandles_)
        db::closeConnection(h);
    db::closeConnection(handle_);
}

void ModuleFixture::load()
{
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so the exports have to be
    // fetched with dlsym. RTLD_NOW makes an unresolved function fail here and not in the middle of
    // a test.
    module_ = dlopen(FOLLOWUP_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    DBSync = reinterpret_cast<decltype(DBSync)>(dlsym(module_, "DBSync"));
    executa_consulta_follow_up = reinterpret_cast<decltype(executa_consulta_follow_up)>(dlsym(module_, "executa_consulta_follow_up"));
    LibExit = reinterpret_cast<decltype(LibExit)>(dlsym(module_, "LibExit"));
    ASSERT_TRUE(DBSync && executa_consulta_follow_up && LibExit);
    exited_ = false;
}

// Can be called again without effect, as when a test unloads and TearDown follows. LibExit has to
// run before dlclose, after which the function pointers lead nowhere; exited_ skips it when the
// test has already called it.
void ModuleFixture::unload()
{
    if (!module_)
        return;
    if (!exited_)
        LibExit();
    exited_ = true;
    dlclose(module_);
    module_ = nullptr;
}

// A handle of 0 stands for the connection opened in SetUp.
void ModuleFixture::exec(const QString& sql, const QVariantMap& binds, std::int32_t handle)
{
    db::Database link(QStringLiteral("Fixture"));
    link.attach(handle ? handle : handle_);
    link.execute(sql, binds);
}

QVariantList ModuleFixture::column(const QString& sql, std::int32_t handle)
{
    // The query finds its connection by the name "Fixture", so link must stay alive until the rows
    // have been copied out.
    db::Database link(QStringLiteral("Fixture"));
    link.attach(handle ? handle : handle_);
    db::Query q(QStringLiteral("Fixture"));
    q.setSql(sql);
    q.open();
    QVariantList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).value();
    return out;
}

// The order field goes into n_value, which lets a test insert rows in one sequence and have them
// read in another.
void ModuleFixture::writeHandOver(const QList<HandOverRow>& rows, std::int32_t handle)
{
    for (const HandOverRow& r : rows)
        exec(QStringLiteral("insert into orvik.orvik_session (name, c_value, n_value) values (:name, :value, :n)"),
             {{QStringLiteral("NAME"), r.name}, {QStringLiteral("VALUE"), r.value}, {QStringLiteral("N"), r.order}},
             handle);
}

// The trace hook is shared by the whole process and holds this object's address. The destructor
// must clear it, and a second log alive at the same time would take over the hook from the first.
StatementLog::StatementLog()
{
    db::setStatementTrace([this](const QString& sql) { texts << sql; });
}

StatementLog::~StatementLog() { db::setStatementTrace(nullptr); }
