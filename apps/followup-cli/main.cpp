// followup-cli: headless commands over the module's code (demo database, and the commands other parts add).
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include <QGuiApplication>
#include <QTextStream>

#include <exception>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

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
    // Commands that draw pages need fonts, hence a GUI application; it never needs a display.
    const auto wanted = argc > 1 ? cli::commands().find(QString::fromLocal8Bit(argv[1])) : cli::commands().end();
    std::unique_ptr<QCoreApplication> app;
    if (wanted != cli::commands().end() && wanted->second.drawsPages) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The runtime folder Qt would default to, made here so it does not warn about it on stderr.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = QByteArray("/tmp/runtime-") + QByteArray::number(getuid());
            mkdir(runtime.constData(), 0700);
            qputenv("XDG_RUNTIME_DIR", runtime);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = app->arguments().mid(1);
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
        err << "followup-cli " << name << ": " << cli::shown(QString::fromUtf8(e.what())) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "followup-cli " << name << ": " << cli::shown(QString::fromUtf8(e.what())) << "\n";
        return 1;
    }
}
