// followup-cli deliveries: lists an order's future deliveries per item, or adds or removes one under the
// same rule as the detail screen (the sum per item never passes the ordered quantity).
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/FutureDeliveries.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTextStream>

namespace {

// Chooses between adding, removing and listing; each branch checks its own options and then opens
// the database itself, so a usage error is reported before any connection is made.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    // The valueless flags must leave args before Options is built, because Options would refuse
    // "--add" as an unknown name.
    const bool add = cli::takeFlag(args, QStringLiteral("add"));
    const bool remove = cli::takeFlag(args, QStringLiteral("remove"));
    const cli::Options opts(args, {"db", "user", "order", "format", "item", "quantity", "date", "id"});
    if (add && remove)
        throw cli::UsageError(QStringLiteral("use --add ou --remove, não os dois"));
    double year = 0, number = 0;
    // orderKey fills year and number by reference; the three branches use the same key.
    cli::orderKey(opts.required(QStringLiteral("order")), year, number);
    const QString format = cli::checkedFormat(opts);

    if (add) {
        const double item = cli::number(opts, QStringLiteral("item"), 0);
        const QString quantityText = opts.required(QStringLiteral("quantity"));
        const double quantity = cli::number(opts, QStringLiteral("quantity"), 0);
        const QDate date = cli::date(opts, QStringLiteral("date"), QDate());
        // A missing --item would leave item at the fallback 0, so has() is asked instead of
        // testing the number. A missing date arrives as an invalid QDate.
        if (!opts.has(QStringLiteral("item")) || !date.isValid())
            throw cli::UsageError(QStringLiteral("--add pede --item, --quantity e --date"));
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // quantities. The message quotes the text as typed, which is why quantityText is kept
        // beside the number.
        if (!(quantity > 0))
            throw cli::UsageError(followup::deliveryQuantityMessage() + QStringLiteral(" (") + quantityText + QLatin1Char(')'));
        auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
        const double id = followup::addDelivery(year, number, item, quantity, date);
        // The id is a double; the cast prints it as a whole number, where a plain double such as
        // 1234567 would come out as 1.23457e+06.
        QTextStream(stdout) << QStringLiteral("entrega futura %1 incluída\n").arg(qint64(id));
        return 0;
    }
    if (remove) {
        if (!opts.has(QStringLiteral("id")))
            throw cli::UsageError(QStringLiteral("--remove pede --id"));
        const double id = cli::number(opts, QStringLiteral("id"), 0);
        auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
        followup::removeDelivery(year, number, id);
        QTextStream(stdout) << QStringLiteral("entrega futura %1 excluída\n").arg(qint64(id));
        return 0;
    }
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    db::Query q;
    followup::openOrderDeliveries(q, year, number);
    cli::printDataset(q, format);
    return 0;
}

// Initialising this constant is what adds the command to the table; the value itself is not read
// here.
const bool registered = cli::registerCommand(
    {"deliveries", "lista, inclui ou exclui entregas futuras dos itens de uma ordem de compra",
     "--db ARQUIVO --user NOME --order ANO/NÚMERO [--format csv|table] | --add --item ID --quantity Q --date dd/mm/aaaa"
     " | --remove --id N",
     run});

} // namespace
