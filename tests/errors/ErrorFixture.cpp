/*
 * Prepares a closed-period database and routes exceptions to a live error form, so that tests can
 * raise a failure and look at what the user would see. SetUp fills the file through raw SQLite,
 * reopens it through the driver, and only then creates the form and installs the hooks that call
 * it. Meanwhile an application-wide event filter notes each dialog shown and drives it from inside
 * its own modal loop, which keeps a test from waiting for a user.
 */
#include "ErrorFixture.h"
#include "errors/U_Erro.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "host/session/Handler.h"
#include "platform/db/Query.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <sqlite3.h>

namespace {

const char* const kRows = R"SQL(
INSERT INTO ORVIK__USUARIO (USUARIO, NOME, ATIVO, TODAS_EMPRESAS) VALUES ('TESTE', 'Teste', 1, 1);
INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (1, 'Malharia Andrade Ltda', 'SC');
INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (1, 'Fios Bandeirantes');
INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_EMISSAO)
  VALUES (2024, 5, 1, 1, 45280);
-- January 2024 (45292 .. 45322) is closed for company 1.
INSERT INTO ORVIK_FIS__PERIODO_CONTABIL (CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, FECHADO) VALUES (1, 45292, 45322, 1);
)SQL";

} // namespace

ShownDialogs::ShownDialogs() { qApp->installEventFilter(this); }
ShownDialogs::~ShownDialogs() { qApp->removeEventFilter(this); }

bool ShownDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* d = qobject_cast<QDialog*>(watched);
        if (d && d->isWindow()) {
            names << d->objectName();
            const auto action = actions.value(d->objectName());
            QPointer<QDialog> guard(d);
            // Show arrives before the modal loop is running, so the work is queued with a zero
            // timer and runs once that loop handles events. The action may close or destroy the
            // dialog, hence the guarded pointer is tested again before reject().
            QTimer::singleShot(0, d, [guard, action] {
                if (guard && action)
                    action(guard);
                if (guard && guard->isVisible())
                    guard->reject();
            });
        }
    }
    return false;
}

void ErrorFormDb::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("erp.db"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    erpdb::createSchema(raw);
    char* err = nullptr;
    const int rc = sqlite3_exec(raw, kRows, nullptr, nullptr, &err);
    // The text is copied and the handle closed before the assertion, because a failing ASSERT
    // returns from SetUp at once.
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << msg;

    erpdb::install();
    database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    database->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=TESTE")});
    database->open();
    database->execute(QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(1); END;"));

    form = std::make_unique<TF_Erro>();
    F_Erro = form.get();
    host::setTranslateHook([](QObject* sender, std::exception_ptr e) { F_Erro->Translate(sender, e); });
    host::connectKitErrors();
    host::installExceptionHook();
}

void ErrorFormDb::TearDown()
{
    // Undone in reverse: the error route is cut and the global pointer cleared before the form
    // goes, and the form goes before the connection.
    host::disconnectKitErrors();
    F_Erro = nullptr;
    form.reset();
    database.reset();
}

QVariant ErrorFormDb::value(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    return q.field(0).value();
}
