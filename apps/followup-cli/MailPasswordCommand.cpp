// followup-cli mail-password: remembers, enciphered, the mail password of a company whose server asks for
// one, as "Lembrar Senha" does after a send, so the outbox (notifications --send) can deliver that
// company's queued notifications. The password is the first line of standard input, never an argument.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/PendingMail.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTextStream>
#include <stdexcept>

namespace {

int run(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "company"});
    if (!opts.has(QStringLiteral("company")))
        throw cli::UsageError(QStringLiteral("informe --company"));
    const double company = cli::number(opts, QStringLiteral("company"), 0);
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));

    db::Query allowed;
    allowed.setSql(QStringLiteral("SELECT COUNT(*) N FROM ORVIK.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :empresa"));
    allowed.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    allowed.open();
    if (allowed.field(0).asFloat() == 0)
        throw std::runtime_error(QStringLiteral("empresa %1 não permitida para o usuário").arg(company).toStdString());

    const QString senha = cli::readPassword();
    if (senha.trimmed().isEmpty())
        throw cli::UsageError(QStringLiteral("Informe a senha e confirme!"));
    followup::rememberPassword(company, true, senha);
    QTextStream(stdout) << QStringLiteral("Senha de e-mail da empresa %1 lembrada (cifrada).\n").arg(company);
    return 0;
}

const bool registered = cli::registerCommand(
    {"mail-password", "lembra, cifrada, a senha do servidor de e-mail de uma empresa (lida da entrada padrão)",
     "--db ARQUIVO --user NOME --company N", run});

} // namespace
