// followup-cli observation: prints the follow-up observation of an order, or replaces it (text of any
// length, from the command line or a file).
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/Observation.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QTextStream>

namespace {

// Settles what to write, reading the file if one is named, before it opens the database; an
// unreadable file therefore ends the command with the stored observation untouched.
int run(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "order", "set", "from-file"});
    double year = 0, number = 0;
    cli::orderKey(opts.required(QStringLiteral("order")), year, number);
    if (opts.has(QStringLiteral("set")) && opts.has(QStringLiteral("from-file")))
        throw cli::UsageError(QStringLiteral("use --set ou --from-file, não os dois"));
    QString text;
    // Kept apart from text because an empty replacement is still a replacement: --set "" or an
    // empty file writes an empty observation, where testing text would print the old one.
    const bool replace = opts.has(QStringLiteral("set")) || opts.has(QStringLiteral("from-file"));
    if (opts.has(QStringLiteral("from-file"))) {
        QFile file(opts.text(QStringLiteral("from-file")));
        if (!file.open(QIODevice::ReadOnly))
            throw cli::UsageError(QStringLiteral("não foi possível ler %1: %2").arg(file.fileName(), file.errorString()));
        // The file is taken as UTF-8, and bytes that are not valid UTF-8 become replacement
        // characters. This is also the way to store text that starts with "--", which Options
        // refuses as a value of --set.
        text = QString::fromUtf8(file.readAll());
    } else if (opts.has(QStringLiteral("set"))) {
        text = opts.text(QStringLiteral("set"));
    }
    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (replace) {
        followup::writeObservation(year, number, text);
        // size() counts UTF-16 units, so an emoji outside the basic plane counts as 2.
        QTextStream(stdout) << QStringLiteral("observação da ordem %1/%2 gravada (%3 caracteres)\n")
                                   .arg(qint64(year)).arg(qint64(number)).arg(text.size());
        return 0;
    }
    QTextStream out(stdout);
    const QString stored = cli::printable(followup::readObservation(year, number), true);
    out << stored;
    // Adds a line end only when the text lacks one; an empty observation prints nothing at all.
    if (!stored.isEmpty() && !stored.endsWith(QLatin1Char('\n')))
        out << "\n";
    return 0;
}

const bool registered = cli::registerCommand(
    {"observation", "mostra ou substitui a observação de follow-up de uma ordem de compra",
     "--db ARQUIVO --user NOME --order ANO/NÚMERO [--set TEXTO | --from-file ARQUIVO]", run});

} // namespace
