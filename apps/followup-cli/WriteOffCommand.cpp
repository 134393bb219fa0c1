// followup-cli write-off / reopen: close a purchase order by hand with a justification, or reverse it.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/WriteOff.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTextStream>

namespace {

followup::OrderKey orderOf(const cli::Options& opts)
{
    followup::OrderKey key;
    cli::orderKey(opts.required(QStringLiteral("order")), key.year, key.number);
    return key;
}

QString sessionUser()
{
    db::Query q;
    q.setSql(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.field(0).asString();
}

int writeOff(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "order", "justification"});
    const followup::OrderKey key = orderOf(opts);
    // As typed in the dialog: upper case, at most 30 characters, not empty.
    const QString justification = opts.text(QStringLiteral("justification")).toUpper();
    if (justification.isEmpty())
        throw cli::UsageError(QStringLiteral("Digite uma Justificativa para a Baixa!"));
    if (justification.size() > 30)
        throw cli::UsageError(QStringLiteral("a justificativa tem no máximo 30 caracteres"));
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    // The write-off refuses, with nothing written, an order of a company the user may not use and one the
    // detail would not offer for write-off.
    followup::writeOffOrder(key, justification, sessionUser(), cli::serverDate());
    QTextStream(stdout) << QStringLiteral("ordem %1/%2 baixada\n").arg(key.year).arg(key.number);
    return 0;
}

int reopen(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "order"});
    const followup::OrderKey key = orderOf(opts);
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    followup::reopenOrder(key);
    QTextStream(stdout) << QStringLiteral("baixa da ordem %1/%2 cancelada\n").arg(key.year).arg(key.number);
    return 0;
}

const bool registeredWriteOff = cli::registerCommand(
    {"write-off", "baixa uma ordem de compra com justificativa",
     "--db ARQUIVO --user NOME --order ANO/NÚMERO --justification TEXTO", writeOff});
const bool registeredReopen = cli::registerCommand(
    {"reopen", "cancela a baixa de uma ordem de compra", "--db ARQUIVO --user NOME --order ANO/NÚMERO", reopen});

} // namespace
