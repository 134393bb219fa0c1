// followup-cli demo-db: builds a demo ERP database file, or the same database on a PostgreSQL server
// (--out postgresql://...): built as a file first, then bulk-loaded, so both hold the same data.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "erpdb/DemoData.h"
#include "erpdb/ServerCopy.h"
#include "platform/db/postgres/PostgresDriver.h"

#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Collects the options into one DemoOptions and generates the database from it. A server address
// takes a detour: the data is generated into a temporary file and copied from there, with the same
// progress callback serving both stages.
int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool keepToday = cli::takeFlag(args, QStringLiteral("keep-today"));
    const cli::Options opts(args, {"out", "scale", "seed", "today"});
    erpdb::DemoOptions o;
    o.outFile = opts.required(QStringLiteral("out"));
    // The range 1 to 1000 is checked first, so narrowing to int loses nothing.
    o.scale = int(opts.integer(QStringLiteral("scale"), 1, 1, 1000));
    o.seed = opts.unsignedInteger(QStringLiteral("seed"), 1);
    if (opts.has(QStringLiteral("today"))) {
        // A date that does not exist, such as 31/02/2024, parses to an invalid QDate and is
        // refused below. Without --today the field keeps the default of DemoOptions.
        o.today = QDate::fromString(opts.text(QStringLiteral("today")), QStringLiteral("dd/MM/yyyy"));
        if (!o.today.isValid())
            throw cli::UsageError(QStringLiteral("--today deve ser uma data dd/mm/aaaa: %1").arg(opts.text(QStringLiteral("today"))));
    }
    o.keepToday = keepToday;
    QTextStream err(stderr);
    QString lastStep;
    int lastPercent = -100;
    // Thins out the progress lines: within one step a line appears only after an advance of 10
    // points or at 100. After a line at 20%, 25% is silent and 30% is printed. Starting
    // lastPercent at -100 lets the first report through. The lambda holds references to err,
    // lastStep and lastPercent, so it may be called only while run is active.
    o.progress = [&](int percent, const QString& step) {
        if (step == lastStep && percent < 100 && percent - lastPercent < 10)
            return;
        lastPercent = percent;
        lastStep = step;
        err << QStringLiteral("[%1%] %2").arg(percent, 3).arg(step) << Qt::endl;
    };
    QElapsedTimer timer;
    timer.start();
    if (db::postgres::isServerUrl(o.outFile)) {
        // The address is copied because outFile is about to be pointed at the temporary file. The
        // folder is deleted when dir goes out of scope, so the copy to the server has to finish
        // inside this block.
        const QString url = o.outFile;
        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("não foi possível criar uma pasta temporária");
        o.outFile = dir.filePath(QStringLiteral("demo.db"));
        erpdb::generateDemoDatabase(o);
        // The buyers' roles get FOLLOWUP_DEMO_PASSWORD as their password (none when it is unset).
        erpdb::copyToServer(o.outFile, url, qEnvironmentVariable("FOLLOWUP_DEMO_PASSWORD"), o.progress);
        // Only the part of the address before the first "?" is printed, so connection parameters
        // given after it stay out of the output.
        err << QStringLiteral("%1: carregado em %2 s").arg(url.section(u'?', 0, 0)).arg(timer.elapsed() / 1000.0, 0, 'f', 1)
            << Qt::endl;
        return 0;
    }
    erpdb::generateDemoDatabase(o);
    // The size is read after generation and divided by 1048576: 5242880 bytes show as 5.0 MB.
    err << QStringLiteral("%1: %2 MB em %3 s")
               .arg(QFileInfo(o.outFile).absoluteFilePath())
               .arg(QFileInfo(o.outFile).size() / 1048576.0, 0, 'f', 1)
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;
    return 0;
}

const bool registered = cli::registerCommand(
    {"demo-db", "cria um banco de demonstração do ERP com dois anos de ordens de compra",
     "--out ARQUIVO|postgresql://... [--scale N] [--seed S] [--today dd/mm/aaaa] [--keep-today]", run});

} // namespace
