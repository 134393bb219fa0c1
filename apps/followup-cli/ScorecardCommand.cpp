// followup-cli scorecard: how reliable each supplier is over a period, as the overview's measure columns
// and chart show it: a table, csv, a spreadsheet, or the printed report with its charts.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/CliOutput.h"
#include "apps/followup-cli/Command.h"

#include "followup/data/ReportStatements.h"
#include "followup/data/ScorecardReport.h"
#include "followup/data/SupplierScorecard.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/report/Spreadsheet.h"

#include <QTextStream>
#include <stdexcept>

namespace {

// Measures suppliers over a period with one query and sends the rows to the screen, a csv or table
// file, a spreadsheet or a printed report with charts. All options are checked into one
// ScorecardFilter before the database is opened; the company right and the supplier's existence
// are checked next, before the query. The query is prepared, bound, opened and given its display
// formats in that order, and the chosen output reads it last. The first format in this list is the
// default.
const QStringList kFormats = {QStringLiteral("table"), QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("pdf")};

QString companyHeading(double company)
{
    // No company is chosen, so there is no row to look up.
    if (company == 0)
        return QStringLiteral("0 - Todas");
    db::Query q;
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    q.open();
    // The cast keeps long codes whole: as a double, 1234567 would print as 1.23457e+06. A company
    // without a row gives its number with an empty name, such as "7 - ".
    return QStringLiteral("%1 - %2").arg(qint64(company)).arg(q.eof() ? QString() : q.field(0).asString());
}

// Expects q already open. The chart figures are taken from it first and the report then reads the
// same rows, so q must allow a second pass; the forward-only setting of the xlsx branch would not
// suit here.
void writePdf(db::Query& q, const followup::ScorecardFilter& filter, const QString& supplierName, const QString& out)
{
    const followup::ScorecardChartData chart = followup::chartDataOf(q);
    report::QueryRows rows(&q);
    followup::ScorecardHeading heading;
    heading.company = companyHeading(filter.company);
    heading.supplier = filter.supplier == 0 ? QStringLiteral("0 - <Todos>")
                                            : QStringLiteral("%1 - %2").arg(qint64(filter.supplier)).arg(supplierName);
    heading.from = filter.from;
    heading.to = filter.to;
    // The report gets the address of rows and is laid out only when written, so rows and q must
    // live until writePdf returns. rows is declared before r and so outlives it.
    const auto r = followup::buildScorecardReport(chart, heading, &rows);
    report::writePdf(*r, out);
}

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    followup::ScorecardFilter filter;
    // Taken out before Options is built, which is not given this name.
    filter.headOffice = cli::takeFlag(args, QStringLiteral("head-office"));
    const cli::Options opts(args, {"db", "user", "company", "supplier", "from", "to", "format", "out"});
    const QString format = opts.text(QStringLiteral("format"), kFormats.first());
    if (!kFormats.contains(format))
        throw cli::UsageError(QStringLiteral("--format deve ser %1: %2").arg(kFormats.join(QLatin1Char('|')), format));
    const QString out = opts.text(QStringLiteral("out"));
    // A spreadsheet or PDF cannot go to the terminal. Table and csv can, so for them an empty path
    // means stdout.
    if (out.isEmpty() && (format == QLatin1String("xlsx") || format == QLatin1String("pdf")))
        throw cli::UsageError(QStringLiteral("--format %1 pede --out ARQUIVO").arg(format));
    filter.company = cli::number(opts, QStringLiteral("company"), 0);
    filter.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    // Supplier 0 stands for all suppliers, and a head office can only be that of one.
    if (filter.headOffice && filter.supplier == 0)
        throw cli::UsageError(QStringLiteral("--head-office pede um fornecedor (--supplier)"));
    // Called for the check alone: the date calls below have an empty date as fallback, so they are
    // not relied on to report a missing option.
    opts.required(QStringLiteral("from"));
    opts.required(QStringLiteral("to"));
    filter.from = cli::date(opts, QStringLiteral("from"), {});
    filter.to = cli::date(opts, QStringLiteral("to"), {});
    // Equal dates pass and give a period of one day.
    if (filter.from > filter.to)
        throw cli::UsageError(QStringLiteral("A Data Final não pode ser menor que a Data Inicial!"));
    if (!out.isEmpty())
        cli::checkOutput(out);

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (filter.company != 0)
        cli::requirePermittedCompany(filter.company);
    QString supplierName;
    // The name fetched for this check is kept for the heading of the PDF.
    if (filter.supplier != 0) {
        supplierName = followup::supplierName(filter.supplier).toString();
        if (supplierName.isNull())
            throw std::runtime_error("Fornecedor não Cadastrado no Sistema!");
    }

    db::Query q;
    followup::prepareScorecard(q);
    followup::bindScorecard(q, filter);
    q.open();
    followup::setScorecardFormats(q);
    // The two formats that need a file come first; what remains is table or csv, where the path
    // decides. "--format table --out a.txt" writes a file, "--format table" alone prints.
    if (format == QLatin1String("xlsx")) {
        q.setForwardOnly(true);
        report::writeDatasetXlsx(q, out);
    }
    else if (format == QLatin1String("pdf"))
        writePdf(q, filter, supplierName, out);
    else if (!out.isEmpty())
        cli::writeDatasetFile(q, format, out);
    else
        cli::printDataset(q, format);
    return 0;
}

// The final true is for drawsPages. It holds for the whole command, so a table or csv run gets the
// GUI application too.
const bool registered = cli::registerCommand(
    {"scorecard",
     "por fornecedor, num período de emissão: entrega no prazo, dias de atraso, reprogramações e valor pendente por atraso",
     "--db ARQUIVO --user NOME [--company N] [--supplier N [--head-office]] --from dd/mm/aaaa --to dd/mm/aaaa "
     "[--format table|csv|xlsx|pdf] [--out ARQUIVO]",
     run, true});

} // namespace
