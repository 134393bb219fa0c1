// followup-cli: headless commands over the module's code (demo database, and the commands other parts add).
#include "apps/followup-cli/Command.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

namespace {

void usage(QTextStream& out)
{
    out << "uso: followup-cli <comando> [opções]\n\ncomandos:\n";
    for (const auto& [name, c] : cli::commands())
        out << "  " << name << " " << c.usage << "\n      " << QString::fromUtf8(c.summary) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    // With TZ unset every local date conversion re-reads the zone files; naming the zone file avoids that.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        QTextStream out(stdout);
        usage(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const auto it = cli::commands().find(name);
    if (it == cli::commands().end()) {
        err << "followup-cli: comando desconhecido: " << name << " (veja followup-cli --help)\n";
        return 2;
    }
    try {
        return it->second.run(args);
    } catch (const cli::UsageError& e) {
        err << "followup-cli " << name << ": " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "followup-cli " << name << ": " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
}
