/*
 * Prepares an ERP session for the follow-up module and loads that module. The usual path is to
 * make sure a demo file exists, open a connection, pass its integer handle to the functions that
 * write the session rows and set the company, then load the library and resolve its exports. Those
 * two functions attach to the handle and detach again, so the connection stays open between them.
 * Failures detected here are thrown as HostError with a text fit to show the user.
 */
#include "apps/erp-host/HostSession.h"
#include "erpdb/DemoData.h"
#include "erpdb/ServerObjects.h"
#include "platform/db/Clock.h"
#include "platform/db/postgres/PostgresDriver.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace erphost {

QString demoDatabasePath()
{
    // Qt builds this folder from the organization and application names, so they must be set
    // before the first call.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("demo.db"));
}

void ensureDemoDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::fprintf(stderr, "erp-host: creating the demo database %s (first run)\n", qPrintable(path));
    erpdb::DemoOptions o;
    o.outFile = path;
    o.scale = 1;
    // The demo keeps the day it was built on, so its showcases look the same on every later run.
    o.today = db::today();
    o.keepToday = true;
    // One line rewritten in place on a terminal, one line per step otherwise.
    const bool tty = isatty(fileno(stderr));
    // No percentage equals -1, so a first report of 0% is still drawn on a terminal.
    int last = -1;
    QString lastStep;
    o.progress = [&](int percent, const QString& step) {
        // The text is cut and padded to 60 characters so that a shorter step overwrites what is
        // left of a longer one. A new step at an unchanged percentage is not drawn here.
        if (tty && percent != last)
            std::fprintf(stderr, "\r  %3d%% %-60s", percent, qPrintable(step.left(60)));
        else if (!tty && step != lastStep)
            std::fprintf(stderr, "  %3d%% %s\n", percent, qPrintable(step));
        last = percent;
        lastStep = step;
        std::fflush(stderr);
    };
    try {
        erpdb::generateDemoDatabase(o);
    } catch (const std::exception& e) {
        // Ends the rewritten progress line so that the error starts on a line of its own.
        if (tty)
            std::fprintf(stderr, "\n");
        throw HostError(QStringLiteral("cannot create the demo database %1: %2").arg(path, QString::fromUtf8(e.what())).toStdString());
    }
    if (tty)
        std::fprintf(stderr, "\n");
}

std::int32_t openDatabase(const QString& file, const QString& user)
{
    // Opening a missing file would create an empty database: refuse instead. A server's URL is no file.
    if (!db::postgres::isServerUrl(file) && !QFileInfo(file).isFile())
        throw HostError(QStringLiteral("cannot open the database %1: no such file").arg(file).toStdString());
    erpdb::install();
    try {
        return db::openConnection({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + user});
    } catch (const db::DatabaseError& e) {
        const QString msg = e.message();
        // Only the message text, Portuguese or English, tells an unknown user from other failures;
        // if that wording changes, the general error below is reported instead.
        if (msg.contains(QStringLiteral("desconhecido"), Qt::CaseInsensitive) || msg.contains(QStringLiteral("unknown user"), Qt::CaseInsensitive))
            throw HostError(QStringLiteral("unknown user %1 in %2 (%3)").arg(user, file, msg).toStdString());
        throw HostError(QStringLiteral("cannot open the database %1: %2").arg(file, msg).toStdString());
    }
}

void writeHandOver(std::int32_t handle, const QStringList& params)
{
    db::Database link(QStringLiteral("ERP_Host"));
    link.attach(handle);
    db::Query q(QStringLiteral("ERP_Host"));
    q.setSql(QStringLiteral("insert into orvik.orvik_session (name, c_value, n_value) values (:name, :value, :n)"));
    int n = 0;
    for (const QString& line : params) {
        // Splits at the first equals sign: "A=B=C" as the first line gives name "*BDE*A", value
        // "B=C" and n 1. Without one, eq is -1, left(-1) returns the whole line as the name, and
        // the value is a null string.
        const int eq = line.indexOf(u'=');
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + line.left(eq));
        q.paramByName(QStringLiteral("value")).setAsString(eq < 0 ? QString() : line.mid(eq + 1));
        q.paramByName(QStringLiteral("n")).setAsInteger(++n);
        q.execSql();
    }
    link.detach();
}

void setSessionCompany(std::int32_t handle, int company)
{
    db::Database link(QStringLiteral("ERP_Host"));
    link.attach(handle);
    db::Query q(QStringLiteral("ERP_Host"));
    q.setSql(QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.execSql();
    link.detach();
}

QString Module::locate()
{
    // A path set here wins and is returned unchecked; the constructor reports it if it does not
    // exist.
    const QString env = qEnvironmentVariable("FOLLOWUP_MODULE");
    if (!env.isEmpty())
        return env;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libfollowup.so"));
    if (QFileInfo::exists(beside))
        return beside;
#ifdef FOLLOWUP_BUILD_MODULE
    if (QFileInfo::exists(QStringLiteral(FOLLOWUP_BUILD_MODULE)))
        return QStringLiteral(FOLLOWUP_BUILD_MODULE);
#endif
    // Nothing was found, so this path serves to name the expected place in the constructor's
    // error.
    return beside;
}

Module::Module(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw HostError(QStringLiteral("module not found: %1 (set FOLLOWUP_MODULE)").arg(path).toStdString());
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of libraries loaded afterwards.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw HostError(QStringLiteral("cannot load the module %1: %2").arg(path, QString::fromLocal8Bit(dlerror())).toStdString());
    DBSync = reinterpret_cast<decltype(DBSync)>(dlsym(handle_, "DBSync"));
    executa_consulta_follow_up = reinterpret_cast<decltype(executa_consulta_follow_up)>(dlsym(handle_, "executa_consulta_follow_up"));
    LibExit = reinterpret_cast<decltype(LibExit)>(dlsym(handle_, "LibExit"));
    if (!DBSync || !executa_consulta_follow_up || !LibExit) {
        // A destructor does not run when its constructor throws, so the library must be released
        // here.
        dlclose(handle_);
        handle_ = nullptr;
        throw HostError(QStringLiteral("%1 is not a compatible follow-up module (DBSync, executa_consulta_follow_up "
                                       "or LibExit missing)").arg(path).toStdString());
    }
}

Module::~Module()
{
    // The three function pointers dangle after this, so no export may be called once the Module is
    // gone. LibExit is not called here.
    if (handle_)
        dlclose(handle_);
}

} // namespace erphost
