// followup-cli overview: per supplier, the orders sent and still pending, as the follow-up screen lists them.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/FollowUpStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// Fills an OverviewFilter from the options, then prepares, binds and opens a single query with it.
// The option checks come first, so a wrong combination fails without a connection.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    followup::OverviewFilter filter;
    filter.headOffice = cli::takeFlag(args, QStringLiteral("head-office"));
    const cli::Options opts(args, {"db", "user", "company", "supplier", "material", "format"});
    const QString format = cli::checkedFormat(opts);
    // An option left out becomes 0 in the filter, so typing 0 has the same effect as leaving it
    // out.
    filter.company = cli::number(opts, QStringLiteral("company"), 0);
    filter.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    filter.material = cli::number(opts, QStringLiteral("material"), 0);
    // Follows from that: --head-office with --supplier 0 is refused just as it is without a
    // supplier.
    if (filter.headOffice && filter.supplier == 0)
        throw cli::UsageError(QStringLiteral("--head-office pede um fornecedor (--supplier)"));

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    db::Query q;
    followup::prepareSupplierTotals(q);
    followup::bindSupplierTotals(q, filter);
    q.open();
    // Formats are set on the open query, right before printDataset goes through it.
    followup::setSupplierTotalsFormats(q);
    cli::printDataset(q, format);
    return 0;
}

const bool registered = cli::registerCommand(
    {"overview", "por fornecedor, as ordens de compra enviadas e as pendentes (follow-up)",
     "--db ARQUIVO --user NOME [--company N] [--supplier N] [--material N] [--head-office] [--format csv|table]", run});

} // namespace
