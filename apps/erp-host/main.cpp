// erp-host [--db FILE] [--user NAME] [--company N] [--language 1|2|3] [--modeless] [--tour DIR [--strict-tour]]
// The ERP client's part of the follow-up: log in on the database, hand the session over, open the screen.
#include "apps/erp-host/HostSession.h"
#include "apps/erp-host/Tour.h"
#include "platform/db/Session.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

// Prints to standard error, which keeps standard output for the picture list, and returns 1 so
// that main can end with the call itself.
int fail(const QString& message)
{
    std::fprintf(stderr, "erp-host: %s\n", qPrintable(message));
    return 1;
}

// Closes the follow-up screen as soon as it is shown: used without a display and by the benchmark.
class CloseWhenShown : public QObject {
public:
    using QObject::QObject;
    // Set by the event filter and read at the end of main to choose between the two closing
    // messages.
    bool shown = false;

protected:
    // Installed on the application, so it sees the events of every object in the main thread. The
    // type, name and window tests pick out the follow-up screen itself and pass over a child
    // widget of the same name.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && o->objectName() == QLatin1String("F_Follow_Up")) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) {
                shown = true;
                // The show event is still being delivered here, so the close waits for the next
                // pass of the event loop. With w as the context, the timer does nothing if the
                // window has been destroyed by then.
                QTimer::singleShot(0, w, &QWidget::close);
            }
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // With TZ unset every local date conversion re-reads the zone files; naming the zone file avoids that.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    bool offscreen = false;
    // This must come before QApplication is constructed, because Qt picks its platform plugin
    // there. A QT_QPA_PLATFORM set by the user, even to offscreen, leaves the flag false, so no
    // default tour starts.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "erp-host: no display found; running offscreen\n");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        offscreen = true;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp-host"));
    QApplication::setOrganizationName(QStringLiteral("followup"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Opens the purchase-order follow-up as the ERP client does."));
    cli.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file (default: the demo database)."), QStringLiteral("FILE"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user (default COMPRADOR)."), QStringLiteral("NAME"), QStringLiteral("COMPRADOR"));
    const QCommandLineOption companyOpt(QStringLiteral("company"), QStringLiteral("Default company (default 1)."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption langOpt(QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("1|2|3"), QStringLiteral("1"));
    const QCommandLineOption modelessOpt(QStringLiteral("modeless"), QStringLiteral("Open the screen modelessly."));
    const QCommandLineOption closeOpt(QStringLiteral("close-when-shown"), QStringLiteral("Close the screen as soon as it is shown."));
    const QCommandLineOption tourOpt(QStringLiteral("tour"), QStringLiteral("Open each screen, save a picture of it in DIR and exit."), QStringLiteral("DIR"));
    const QCommandLineOption strictOpt(QStringLiteral("strict-tour"), QStringLiteral("Fail the tour when the database lacks something a screen should show."));
    cli.addOptions({dbOpt, userOpt, companyOpt, langOpt, modelessOpt, closeOpt, tourOpt, strictOpt});
    // Ends the process itself on --help or an unknown option, so the code below sees only a
    // command line that parsed.
    cli.process(app);

    const QString user = cli.value(userOpt).trimmed().toUpper();
    bool ok = false;
    const int company = cli.value(companyOpt).toInt(&ok);
    // ok catches text that is not an int, such as "2x"; the range test catches 0 and negative
    // numbers, which do convert.
    if (!ok || company < 1)
        return fail(QStringLiteral("--company needs a company code, got \"%1\"").arg(cli.value(companyOpt)));
    const int language = cli.value(langOpt).toInt(&ok);
    if (!ok || language < 1 || language > 3)
        return fail(QStringLiteral("--language must be 1, 2 or 3, got \"%1\"").arg(cli.value(langOpt)));
    const bool modeless = cli.isSet(modelessOpt);

    // Without a display the pictures are the only way to see the screens.
    QString tourDir = cli.value(tourOpt);
    // An offscreen run with neither --tour nor --close-when-shown becomes a tour. From here on a
    // non-empty folder is what means touring, and it takes precedence over both --modeless and
    // --close-when-shown.
    if (tourDir.isEmpty() && offscreen && !cli.isSet(closeOpt))
        tourDir = erphost::defaultTourFolder();
    const bool touring = !tourDir.isEmpty();

    CloseWhenShown closer;
    // A tour needs the screen to stay open, so the filter is left out then.
    if (!touring && (offscreen || cli.isSet(closeOpt)))
        app.installEventFilter(&closer);

    try {
        QString file = cli.value(dbOpt);
        if (file.isEmpty()) {
            file = erphost::demoDatabasePath();
            erphost::ensureDemoDatabase(file);
        }
        const std::int32_t handle = erphost::openDatabase(file, user);
        erphost::writeHandOver(handle, {QStringLiteral("USER NAME=") + user, QStringLiteral("SERVER NAME=") + file,
                                        QStringLiteral("LANGUAGE=%1").arg(language),
                                        QStringLiteral("DEFAULT COMPANY=%1").arg(company)});
        erphost::setSessionCompany(handle, company);
        {
            // The inner scope destroys the module object before closeConnection runs, so on the
            // normal path the module is gone before the connection it was handed.
            erphost::Module module(erphost::Module::locate());
            try {
                module.DBSync(0, handle, 0);
                if (touring) {
                    module.executa_consulta_follow_up(0, 0);
                    // TourGap is a std::runtime_error, so it has to be caught close to the call:
                    // the std::exception handler further down would report it as a module failure.
                    // Under --strict-tour it becomes a HostError, which leaves this try for the
                    // handlers below and ends in exit status 1.
                    QStringList pictures;
                    try {
                        pictures = erphost::runTour(tourDir, handle);
                    } catch (const erphost::TourGap& gap) {
                        // The module worked; only the data lacked a showcase. A newcomer's run goes on.
                        if (cli.isSet(strictOpt))
                            throw erphost::HostError(gap.what());
                        std::fprintf(stderr, "erp-host: the tour could not show everything: %s\n", gap.what());
                        pictures = gap.pictures;
                    }
                    std::printf("erp-host: the tour's pictures are in %s\n", qPrintable(QDir(tourDir).absolutePath()));
                    for (const QString& p : pictures)
                        std::printf("  %s\n", qPrintable(QFileInfo(p).fileName()));
                } else {
                    module.executa_consulta_follow_up(0, modeless ? 0 : 1);
                }
                // A screen opened with 0 is served by this event loop, which returns once the last
                // window is closed; LibExit must wait until then.
                if (modeless && !touring) {
                    QApplication::setQuitOnLastWindowClosed(true);
                    app.exec();
                }
            } catch (const erphost::HostError&) {
                // LibExit runs on each way out of this try: here, in the next handler, or after
                // the block. A HostError keeps its text, while other exceptions gain the module
                // prefix.
                module.LibExit();   // the host's own failure (the tour's), already one clear line
                throw;
            } catch (const std::exception& e) {
                module.LibExit();
                throw erphost::HostError(QStringLiteral("the module failed: %1").arg(QString::fromUtf8(e.what())).toStdString());
            }
            module.LibExit();
        }
        db::closeConnection(handle);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // Reached with --close-when-shown, since an offscreen run otherwise falls back to the default
    // tour folder.
    if (offscreen && !touring)
        std::fprintf(stderr, "erp-host: the follow-up screen %s offscreen\n", closer.shown ? "opened and closed" : "was not shown");
    return 0;
}
