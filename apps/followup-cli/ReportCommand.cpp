// followup-cli report: the pending-orders report of the report screen, as PDF, spreadsheet or csv.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/CliOutput.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/PendingOrdersReport.h"
#include "followup/data/ReportStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/report/Spreadsheet.h"

#include <QImage>
#include <QTextStream>
#include <stdexcept>

namespace {

// Runs one pending-orders query and passes its rows to a csv writer, a spreadsheet writer or a
// page layout saved as PDF. The options and the output path are checked before the database is
// opened; the company and supplier are checked after it, but before the query runs. The layout
// option picks both the statement and the page design, which have to match. Progress goes to
// stderr.
void progress(const QString& text)
{
    QTextStream err(stderr);
    err << text << "\n";
    err.flush();
}

// main catches this as a std::exception and returns 1, where a UsageError returns 2. The text
// travels as UTF-8, which main decodes again.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// The first allowed value is also the default, so the order of the list matters: without
// --situation the result is "both", without --layout "synthetic".
QString choice(const cli::Options& opts, const QString& name, const QStringList& allowed)
{
    const QString v = opts.text(name, allowed.first());
    if (!allowed.contains(v))
        throw cli::UsageError(QStringLiteral("--%1 deve ser %2: %3").arg(name, allowed.join(QLatin1Char('|')), v));
    return v;
}

int run(const QStringList& args)
{
    const cli::Options opts(args, {"db", "user", "company", "supplier", "situation", "layout", "format", "out"});
    const QString format = opts.required(QStringLiteral("format"));
    if (format != QLatin1String("pdf") && format != QLatin1String("xlsx") && format != QLatin1String("csv"))
        throw cli::UsageError(QStringLiteral("--format deve ser pdf, xlsx ou csv: %1").arg(format));
    const QString out = opts.required(QStringLiteral("out"));
    const QString situation = choice(opts, QStringLiteral("situation"),
                                     {QStringLiteral("both"), QStringLiteral("overdue"), QStringLiteral("open")});
    const bool analytic = choice(opts, QStringLiteral("layout"), {QStringLiteral("synthetic"), QStringLiteral("analytic")})
        == QLatin1String("analytic");
    followup::ReportFilter filter;
    // 0 means no company or supplier was chosen; the checks below are skipped for it.
    filter.company = cli::number(opts, QStringLiteral("company"), 0);
    filter.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    // choice has already refused other words, so what is neither "overdue" nor "open" here is
    // "both".
    filter.situation = situation == QLatin1String("overdue") ? followup::ReportSituation::Overdue
        : situation == QLatin1String("open")                 ? followup::ReportSituation::Open
                                                             : followup::ReportSituation::Both;
    // Done before the database is opened, so a bad path is reported without waiting for the query.
    cli::checkOutput(out);

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (filter.company != 0)
        cli::requirePermittedCompany(filter.company);
    // A null name is taken as an unknown supplier, which stops the command instead of giving an
    // empty report.
    if (filter.supplier != 0 && followup::supplierName(filter.supplier).isNull())
        fail(QStringLiteral("Fornecedor não Cadastrado no Sistema!"));

    progress(QStringLiteral("Consultando as ordens pendentes..."));
    db::Query q;
    // The statement must be in place before bindReport fills its parameters, and both before open.
    if (analytic)
        followup::prepareAnalyticReport(q);
    else
        followup::prepareSyntheticReport(q);
    followup::bindReport(q, filter);
    q.open();

    if (format == QLatin1String("csv")) {
        cli::writeDatasetFile(q, QStringLiteral("csv"), out);
    } else if (format == QLatin1String("xlsx")) {
        progress(QStringLiteral("Gravando a planilha..."));
        // Set before the writer starts reading. Nothing in this branch goes back to an earlier
        // row.
        q.setForwardOnly(true);
        report::writeDatasetXlsx(q, out);
    } else {
        // Chosen by the same flag as the statement above; a design over the other statement's rows
        // would not fit its columns.
        std::unique_ptr<report::Report> r = analytic ? followup::buildAnalyticReport() : followup::buildSyntheticReport();
        // The logo belongs to one company, so a report over several companies goes without one.
        if (filter.company != 0)
            followup::setReportLogo(*r, followup::companyLogo(filter.company));
        followup::tickReportSituation(*r, filter.situation);
        // The report only points to this local object, which is destroyed before r. The pointer is
        // therefore cleared as soon as render has built the pages; doc is enough for writing the
        // file.
        followup::ReportRows rows(&q);
        r->data = &rows;
        progress(QStringLiteral("Montando as páginas..."));
        const report::Document doc = r->render();
        r->data = nullptr;
        // Only the pdf branch makes this check. It leaves before writePdf, so a report without
        // pages does not replace a file.
        if (doc.pages.empty())
            fail(QStringLiteral("nenhuma ordem pendente para os filtros informados; nada foi gravado"));
        progress(QStringLiteral("Gravando %1 página(s)...").arg(doc.pageCount()));
        report::writePdf(doc, out);
    }
    progress(QStringLiteral("Relatório gravado em %1").arg(out));
    return 0;
}

// Registered while the program's statics are set up, so main can find the command by name. The
// final true is for drawsPages: main then creates a QGuiApplication, which page drawing needs for
// fonts.
const bool registered = cli::registerCommand(
    {"report", "o relatório de ordens de compra pendentes (sintético ou analítico) em pdf, xlsx ou csv",
     "--db ARQUIVO --user NOME [--company N] [--supplier N] [--situation overdue|open|both] "
     "[--layout synthetic|analytic] --format pdf|xlsx|csv --out ARQUIVO",
     run, true});

} // namespace
