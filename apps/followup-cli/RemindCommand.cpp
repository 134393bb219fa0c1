// followup-cli remind: sends every supplier the reminders due today, one message per company, supplier and
// level, by e-mail or through the notification queue as the company sends its pending orders; --dry-run
// only lists them. Meant to run once a day (README: cron or a systemd timer).
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/Reminders.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/DisplayFormat.h"

#include <QTextStream>
#include <stdexcept>

namespace {

// Identifies a message in the same words for its outcome on stdout and its failure on stderr.
// Company and supplier are cast so that large codes print as whole numbers, not in exponent form.
QString heading(const followup::ReminderMessage& m)
{
    return QStringLiteral("Empresa %1, fornecedor %2 %3, nível %4: %5 linha(s)")
        .arg(qint64(m.company))
        .arg(qint64(m.supplier))
        .arg(m.supplierName)
        .arg(m.level)
        .arg(m.lines.size());
}

QString recipientsText(const QString& to, const QString& copies)
{
    return copies.isEmpty() ? to : QStringLiteral("%1 (cópia %2)").arg(to, copies);
}

// Computes the due messages once and handles them one by one: a dry run only looks up the
// recipients, a real run sends and counts the outcomes. A failed message does not stop the ones
// after it. Errors go to stderr and the rest to stdout.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool dryRun = cli::takeFlag(args, QStringLiteral("dry-run"));
    const cli::Options opts(args, {"db", "user", "company", "supplier", "today"});
    followup::ReminderScope scope;
    scope.company = cli::number(opts, QStringLiteral("company"), 0);
    scope.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    // --today pins the one clock for everything the run does (SYSDATE included).
    if (opts.has(QStringLiteral("today")))
        db::pinClock(QDateTime(cli::date(opts, QStringLiteral("today"), {}), QTime(12, 0)));

    // Opened after the clock is pinned, so that work done from the connection onwards already sees
    // the --today date, at noon.
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    // 0 means that no company was named, and then there is no single company to check.
    if (scope.company != 0)
        host::requireCompanyAccess(scope.company);
    // One moment for the whole run: the rules' day, the reservations and what is recorded as sent.
    const QDateTime now = db::now();
    // A non-empty text is the reason to refuse. It is asked before stale reminders are released or
    // anything is sent, so a refused run changes nothing through those calls; a dry run does
    // neither and skips it.
    if (!dryRun)
        if (const QString refused = followup::reminderRightsProblem(); !refused.isEmpty())
            throw std::runtime_error(refused.toStdString());
    QTextStream out(stdout), err(stderr);
    // Has to precede dueReminders, so that the list is computed with the interrupted sends already
    // released. A dry run leaves them as they are.
    if (!dryRun)
        if (const int released = followup::releaseStaleReminders(now))
            out << QStringLiteral("%1 envio(s) interrompido(s) liberado(s) para nova tentativa\n").arg(released);

    const QList<followup::ReminderMessage> messages = followup::dueReminders(scope, now.date());
    int mailed = 0, queued = 0, failures = 0;
    for (const followup::ReminderMessage& m : messages) {
        QString outcome;
        if (dryRun) {
            const followup::ReminderRecipients r = followup::reminderRecipients(m);
            outcome = QStringLiteral("%1 para %2").arg(r.queued ? QStringLiteral("fila de notificações") : QStringLiteral("e-mail"),
                                                      r.to.isEmpty() ? QStringLiteral("(sem endereço)") : recipientsText(r.to, r.copies));
        } else {
            // Gets the same moment as the release and the due list, so a run that passes midnight
            // still works with one day.
            const followup::ReminderOutcome o = followup::sendReminder(m, now);
            switch (o.kind) {
            case followup::ReminderOutcome::Kind::Mailed:
                ++mailed;
                outcome = QStringLiteral("enviado por e-mail a %1 (lembrete %2)").arg(o.recipients).arg(o.id);
                break;
            case followup::ReminderOutcome::Kind::Queued:
                ++queued;
                outcome = QStringLiteral("na fila de notificações para %1 (lembrete %2)").arg(o.recipients).arg(o.id);
                break;
            case followup::ReminderOutcome::Kind::Taken:
                // Counts in none of the totals, since this run neither sent the message nor failed
                // to.
                outcome = QStringLiteral("já enviado por outra execução");
                break;
            case followup::ReminderOutcome::Kind::Failed:
                ++failures;
                // simplified() folds line breaks in the error into spaces, keeping each failure on
                // one line.
                err << heading(m) << ": " << o.error.simplified() << "\n" << Qt::flush;
                // Inside the switch, continue moves on to the next message, while the break of the
                // other cases leads to the printing below. A failed message therefore has no
                // outcome or lines on stdout.
                continue;
            }
        }
        out << heading(m) << " - " << outcome << "\n";
        for (const QString& line : followup::reminderLineList(m).split(QLatin1Char('\n')))
            out << "  " << line << "\n";
    }
    // The real run reports its counters, not the size of the list: of 5 messages with 2 mailed, 1
    // queued, 1 taken and 1 failed, it prints 2, 1 and 1, and the status is 1.
    if (dryRun)
        out << QStringLiteral("%1 lembrete(s) a enviar em %2\n").arg(messages.size()).arg(db::formatDate(now.date()));
    else
        out << QStringLiteral("%1 lembrete(s) enviado(s) por e-mail, %2 na fila de notificações, %3 falha(s)\n")
                   .arg(mailed)
                   .arg(queued)
                   .arg(failures);
    return failures ? 1 : 0;
}

// The final true sets drawsPages, so this command asks for fonts and painting.
const bool registered = cli::registerCommand(
    {"remind", "envia aos fornecedores os lembretes do que está atrasado (níveis por empresa)",
     "--db ARQUIVO --user NOME [--company N] [--supplier N] [--dry-run] [--today dd/mm/aaaa]", run, true});

} // namespace
