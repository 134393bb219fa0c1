// followup-cli notifications: lists the queued and sent e-mail notifications, or (--send) delivers the
// queued ones through their company's mail server.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "notify/data/Outbox.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTextStream>

namespace {

// Listing and sending accept different options, and each refuses the other's instead of ignoring
// it, before the database is opened.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool send = cli::takeFlag(args, QStringLiteral("send"));
    const cli::Options opts(args, {"db", "user", "format", "limit"});
    if (!send && opts.has(QStringLiteral("limit")))
        throw cli::UsageError(QStringLiteral("--limit vale só com --send"));
    if (send && opts.has(QStringLiteral("format")))
        throw cli::UsageError(QStringLiteral("--format vale só para listar"));
    const QString format = send ? QString() : cli::checkedFormat(opts);
    // The fallback 0 lies outside the accepted range 1 to 1000000, so a limit of 0 can only mean
    // that --limit was not given; typing --limit 0 is a usage error.
    const int limit = int(opts.integer(QStringLiteral("limit"), 0, 1, 1000000));
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));

    if (!send) {
        db::Query q;
        q.setSql(notify::outboxListSql());
        q.open();
        cli::printDataset(q, format);
        return 0;
    }
    QTextStream err(stderr);
    notify::OutboxRun outbox;
    outbox.limit = limit;
    // Flushes after each line so progress is visible while the run goes on. It refers to err,
    // which must outlive sendQueued.
    outbox.progress = [&err](const QString& line) { err << line << "\n" << Qt::flush; };
    const notify::OutboxResult r = notify::sendQueued(outbox);
    err << QStringLiteral("%1 enviada(s), %2 com falha\n").arg(r.sent).arg(r.failed) << Qt::flush;
    // One failure is enough for status 1, even when other notifications went out: 12 sent and 1
    // failed gives 1.
    return r.failed ? 1 : 0;
}

const bool registered = cli::registerCommand(
    {"notifications", "lista as notificações por e-mail na fila e enviadas; com --send, envia as da fila",
     "--db ARQUIVO --user NOME [--format csv|table] | --send [--limit N]", run});

} // namespace
