// followup-cli links: the links sent to suppliers for their answer pages, and revoking one.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "portal/SupplierLinks.h"

#include <QTextStream>

namespace {

// With --revoke it revokes one link and returns before any listing; otherwise it lists. The format
// is checked in both cases, before the database is opened.
int run(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "supplier", "format", "revoke"});
    const QString format = cli::checkedFormat(opts);
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (opts.has(QStringLiteral("revoke"))) {
        // has() has already confirmed the option, so the fallback 0 cannot stand in for a missing
        // id here.
        const double id = cli::number(opts, QStringLiteral("revoke"), 0);
        portal::revokeLink(id);
        QTextStream(stdout) << QStringLiteral("link %1 revogado\n").arg(qint64(id));
        return 0;
    }
    db::Query q;
    // Without --supplier, openLinks receives 0 as the supplier.
    portal::openLinks(q, cli::number(opts, QStringLiteral("supplier"), 0));
    cli::printDataset(q, format);
    return 0;
}

const bool registered = cli::registerCommand(
    {"links", "lista os links enviados aos fornecedores para responder pelos pendentes, ou revoga um",
     "--db ARQUIVO --user NOME [--supplier N] [--format csv|table] | --revoke N", run});

} // namespace
