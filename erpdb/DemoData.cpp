// Builds a demo database: schema, master data, orders, then indexes, in one transaction on a temporary file.
#include "erpdb/DemoData.h"

#include "erpdb/DemoContext.h"
#include "erpdb/Schema.h"
#include "erpdb/SchemaParts.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Clock.h"
#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/types.h>

namespace erpdb {

namespace {

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Temporary files of earlier runs that were killed before they could clean up: "<out>.building-<pid>"
// (and its companions) whose process no longer exists. A run still going keeps its file.
void removeStaleBuilds(const QFileInfo& target)
{
    const QString prefix = target.fileName() + QStringLiteral(".building-");
    const QDir dir = target.absoluteDir();
    for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        QString pidText = name.mid(prefix.size());
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (pidText.endsWith(QLatin1String(suffix)))
                pidText.chop(int(qstrlen(suffix)));
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        if (pid == QCoreApplication::applicationPid() || kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.filePath(name));
    }
}

void writeMeta(sqlite3* db, const DemoOptions& o, const QDate& today)
{
    demo::Insert meta(db, "ERPDB_META", {"NOME", "VALOR"});
    meta.add("DEMO_ESCALA", QString::number(o.scale));
    meta.add("DEMO_SEMENTE", QString::number(o.seed));
    meta.add("DEMO_DATA_REFERENCIA", today.toString(QStringLiteral("dd/MM/yyyy")));
    if (o.keepToday)
        meta.add("RELOGIO_FIXO", today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 12:00:00"));
}

} // namespace

void generateDemoDatabase(const DemoOptions& o)
{
    if (o.outFile.trimmed().isEmpty())
        throw db::DatabaseError(QStringLiteral("Informe o arquivo do banco de demonstração."));
    if (o.scale < 1 || o.scale > 1000)
        throw db::DatabaseError(QStringLiteral("Escala inválida: %1 (de 1 a 1000).").arg(o.scale));
    const QFileInfo target(o.outFile);
    if (!target.absoluteDir().exists())
        throw db::DatabaseError(QStringLiteral("A pasta %1 não existe.").arg(target.absolutePath()));
    if (target.exists() && !target.isFile())
        throw db::DatabaseError(QStringLiteral("%1 existe e não é um arquivo.").arg(target.absoluteFilePath()));

    const QDate today = o.today.isValid() ? o.today : db::today();
    const QString temp = QStringLiteral("%1.building-%2").arg(target.absoluteFilePath()).arg(QCoreApplication::applicationPid());
    removeWithCompanions(temp);
    removeStaleBuilds(target);
    {
        // Owner-only from the start: the file will hold users, password hashes and mail settings.
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw db::DatabaseError(QStringLiteral("Não foi possível criar %1: %2").arg(temp, f.errorString()));
    }

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(temp.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : "sqlite3_open_v2"), rc);
        // Nothing of a half-built file is worth keeping, so no journal and no syncing until the end.
        schema::exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
                         "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -131072; PRAGMA foreign_keys = OFF;");
        schema::exec(db, "BEGIN");

        demo::Context ctx;
        ctx.db = db;
        ctx.rng = demo::Rng(o.seed);
        ctx.seed = o.seed;
        ctx.scale = o.scale;
        ctx.today = double(QDate(1899, 12, 30).daysTo(today));
        ctx.progress = o.progress;

        ctx.report(0, QStringLiteral("Esquema"));
        schema::exec(db, schema::tablesSql());
        createServerTables(db);
        ctx.report(2, QStringLiteral("Empresas, usuários e cadastros"));
        demo::buildMasterData(ctx);
        demo::buildOrders(ctx);
        demo::buildPaymentForms(ctx);
        demo::buildDistributionCases(ctx);
        ctx.report(90, QStringLiteral("Índices"));
        schema::exec(db, schema::indexesSql());
        schema::exec(db, schema::viewsSql());
        schema::seedFixedRows(db);
        schema::syncSequences(db);
        schema::stampVersion(db);
        writeMeta(db, o, today);
        // The role password is a deployment setting, never built in: its hash is stored only when given.
        const QString rolePassword = qEnvironmentVariable("FOLLOWUP_ROLE_PASSWORD");
        if (!rolePassword.isEmpty())
            setRolePassword(db, QStringLiteral("ORVIK_USER"), rolePassword);
        schema::exec(db, "COMMIT");
        ctx.report(96, QStringLiteral("Estatísticas"));
        schema::exec(db, "ANALYZE");
        schema::exec(db, "PRAGMA locking_mode = NORMAL; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
        sqlite3* finished = db;
        db = nullptr;
        if (sqlite3_close(finished) != SQLITE_OK)
            throw db::DatabaseError(QStringLiteral("Não foi possível fechar %1.").arg(temp));
        // A log of the file being replaced must not be replayed into the new one.
        QFile::remove(target.absoluteFilePath() + QStringLiteral("-wal"));
        QFile::remove(target.absoluteFilePath() + QStringLiteral("-shm"));
        // rename() replaces an existing target in one step: readers see the old file or the new one.
        if (std::rename(temp.toUtf8().constData(), target.absoluteFilePath().toUtf8().constData()) != 0)
            throw db::DatabaseError(QStringLiteral("Não foi possível renomear %1 para %2.")
                                        .arg(temp, target.absoluteFilePath()));
        removeWithCompanions(temp);
        if (o.progress)
            o.progress(100, QStringLiteral("Concluído"));
    } catch (...) {
        if (db)
            sqlite3_close(db);
        removeWithCompanions(temp);
        throw;
    }
}

} // namespace erpdb
