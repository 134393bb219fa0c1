// followup-cli detail: one supplier's orders of a period (open, overdue, closed), or the items of one order.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/FollowUpStatements.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// Has two modes that share the option parsing and the final print: the items of one order with
// --items, otherwise a supplier's orders. Only the second requires --supplier.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    followup::DetailFilter filter;
    const bool overdue = cli::takeFlag(args, QStringLiteral("overdue"));
    const bool open = cli::takeFlag(args, QStringLiteral("open"));
    const bool closed = cli::takeFlag(args, QStringLiteral("closed"));
    const cli::Options opts(args, {"db", "user", "supplier", "company", "material", "from", "to", "items", "format"});
    const QString format = cli::checkedFormat(opts);
    const bool items = opts.has(QStringLiteral("items"));
    if (!items && !opts.has(QStringLiteral("supplier")))
        throw cli::UsageError(QStringLiteral("informe --supplier"));
    // Supplier, company and material fall back to 0 when they are not given.
    filter.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    filter.company = cli::number(opts, QStringLiteral("company"), 0);
    filter.material = cli::number(opts, QStringLiteral("material"), 0);
    // Without a group option the list shows what the screen shows at first: overdue and open orders.
    if (overdue || open || closed) {
        // Naming one group sets all three flags, so --closed alone also switches off the overdue
        // and open orders that the filter shows by default.
        filter.overdue = overdue;
        filter.open = open;
        filter.closed = closed;
    }

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    // The default period depends on the server's date, so the dates can be read only after the
    // database is open, unlike the other options.
    const QDate today = cli::serverDate();
    filter.to = cli::date(opts, QStringLiteral("to"), today);
    // The default start is counted from today, not from --to: with today 10/03/2025 it is
    // 10/03/2024, and an earlier --to needs its own --from. The period is checked in --items mode
    // too, although only the material filter is used there.
    filter.from = cli::date(opts, QStringLiteral("from"), today.addDays(-365));
    if (filter.from > filter.to)
        throw cli::UsageError(QStringLiteral("A Data Final não pode ser menor que a Data Inicial!"));

    db::Query q;
    if (items) {
        double year = 0, number = 0;
        cli::orderKey(opts.text(QStringLiteral("items")), year, number);
        // Must stay ahead of conversionFactorOf and the item query, so that access is checked
        // before anything of the order is read.
        host::requireOrderAccess(year, number);
        // An empty result means the order was not found. Otherwise the factor is handed to
        // bindOrderItems, so this lookup has to come before the query is bound.
        const std::optional<double> factor = followup::conversionFactorOf(year, number);
        if (!factor)
            throw std::runtime_error(QStringLiteral("ordem de compra não encontrada: %1").arg(opts.text(QStringLiteral("items"))).toStdString());
        // Both branches follow the same sequence on q: prepare the statement, bind its parameters,
        // open it, then set the display formats that printDataset is to use.
        followup::prepareOrderItems(q);
        followup::bindOrderItems(q, year, number, *factor, filter.material);
        q.open();
        followup::setItemFormats(q);
    } else {
        followup::prepareSupplierOrders(q);
        followup::bindSupplierOrders(q, filter);
        q.open();
        followup::setOrderListFormats(q);
    }
    cli::printDataset(q, format);
    return 0;
}

const bool registered = cli::registerCommand(
    {"detail", "as ordens de um fornecedor num período (abertas, vencidas, baixadas) ou os itens de uma ordem",
     "--db ARQUIVO --user NOME --supplier N [--company N] [--material N] [--from dd/mm/aaaa] [--to dd/mm/aaaa] "
     "[--overdue] [--open] [--closed] [--items ANO/NÚMERO] [--format csv|table]",
     run});

} // namespace
