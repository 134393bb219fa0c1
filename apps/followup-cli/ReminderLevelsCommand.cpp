// followup-cli reminder-levels: lists the reminder levels of the companies the user may use, or keeps one
// (added or changed with the options given, removed with --remove) or a company's interval between levels,
// with the register screen's checks and rights.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/ReminderLevels.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTextStream>

namespace {

// Checks the options, opens the database as the given user, then applies the changes asked for;
// with none asked for, it prints the stored levels. An interval change comes first and can be
// combined with saving or removing one level in the same call. Saving starts from the stored
// level, so options left out keep their values. Wrong use is thrown as cli::UsageError, which main
// turns into exit code 2, other exceptions into 1.
QString readMessage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cli::UsageError(QStringLiteral("não foi possível ler %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    // Taken before Options is built, because "remove" is not among the names Options is given;
    // takeFlag works on the local copy of the arguments.
    const bool remove = cli::takeFlag(args, QStringLiteral("remove"));
    const cli::Options opts(args, {"db", "user", "company", "level", "days", "copy-buyer", "copy", "subject",
                                   "message-file", "interval", "format"});
    const QString format = cli::checkedFormat(opts);
    const bool setsLevel = opts.has(QStringLiteral("level"));
    const bool setsInterval = opts.has(QStringLiteral("interval"));
    // A plain listing may go without a company, but a change needs one: otherwise company would
    // stay 0 below.
    if ((setsLevel || setsInterval || remove) && !opts.has(QStringLiteral("company")))
        throw cli::UsageError(QStringLiteral("informe --company"));
    if (remove && !setsLevel)
        throw cli::UsageError(QStringLiteral("informe --level do nível a excluir"));
    const double company = cli::number(opts, QStringLiteral("company"), 0);
    // Without --level this is the default 0, outside the accepted 1 to kMaxReminderLevel. It is
    // not used then, since both removing and saving need setsLevel.
    const int level = int(opts.integer(QStringLiteral("level"), 0, 1, followup::kMaxReminderLevel));
    // The message is read before anything is opened: a missing file changes nothing.
    const QString message = opts.has(QStringLiteral("message-file")) ? readMessage(opts.text(QStringLiteral("message-file"))) : QString();

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    QTextStream out(stdout);
    // There is no return here, so "--company 1 --interval 5 --level 2 --days 3" sets the interval,
    // goes on to save level 2 and prints both lines.
    if (setsInterval) {
        const int days = int(opts.integer(QStringLiteral("interval"), 0, 0, followup::kReminderDaysLimit));
        followup::setReminderInterval(company, days);
        out << QStringLiteral("Empresa %1: %2 dia(s) entre os níveis de um item\n").arg(qint64(company)).arg(days);
    }
    // Tested before setsLevel, which is also true here: with --remove, the options that describe a
    // level, such as --days, have no effect.
    if (remove) {
        followup::removeReminderLevel(company, level);
        out << QStringLiteral("Nível %1 da empresa %2 excluído\n").arg(level).arg(qint64(company));
        return 0;
    }
    if (setsLevel) {
        // Keeps the initial values of ReminderLevel when the company has no such level yet, so the
        // same path adds and changes.
        followup::ReminderLevel l;
        for (const followup::ReminderLevel& stored : followup::reminderLevels(company))
            if (stored.level == level)
                l = stored;
        l.company = company;
        l.level = level;
        // Each stored value is the default of its option. For a stored level with 10 days and the
        // buyer copied, "--days 5" gives 5 days, and copyBuyer goes through as 1 and comes back
        // true. Negative days are accepted, unlike in --interval.
        l.days = int(opts.integer(QStringLiteral("days"), l.days, -followup::kReminderDaysLimit, followup::kReminderDaysLimit));
        l.copyBuyer = opts.integer(QStringLiteral("copy-buyer"), l.copyBuyer ? 1 : 0, 0, 1) == 1;
        l.copyTo = opts.text(QStringLiteral("copy"), l.copyTo);
        l.subject = opts.text(QStringLiteral("subject"), l.subject);
        // Decided by the option, not by the text, so an empty file clears the stored message.
        if (opts.has(QStringLiteral("message-file")))
            l.message = message;
        followup::saveReminderLevel(l);
        out << QStringLiteral("Nível %1 da empresa %2 gravado\n").arg(level).arg(qint64(company));
        return 0;
    }
    if (setsInterval)
        return 0;

    db::Query q;
    followup::prepareReminderLevels(q, company);
    q.open();
    cli::printDataset(q, format);
    return 0;
}

const bool registered = cli::registerCommand(
    {"reminder-levels", "os níveis de lembrete das empresas: lista, grava (--level) ou exclui (--remove) um nível",
     "--db ARQUIVO --user NOME [--company N] [--level N [--days D] [--copy-buyer 0|1] [--copy E-MAILS] "
     "[--subject TEXTO] [--message-file ARQUIVO] [--remove]] [--interval DIAS] [--format csv|table]",
     run});

} // namespace
