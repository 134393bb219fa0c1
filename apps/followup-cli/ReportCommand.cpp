// followup-cli report: the pending-orders report of the report screen, as PDF, spreadsheet or csv.
#include "apps/followup-cli/CliDatabase.h"
#include "apps/followup-cli/Command.h"

#include "followup/PendingOrdersReport.h"
#include "followup/ReportStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/report/Spreadsheet.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>
#include <stdexcept>

namespace {

void progress(const QString& text)
{
    QTextStream err(stderr);
    err << text << "\n";
    err.flush();
}

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString choice(const cli::Options& opts, const QString& name, const QStringList& allowed)
{
    const QString v = opts.text(name, allowed.first());
    if (!allowed.contains(v))
        throw cli::UsageError(QStringLiteral("--%1 deve ser %2: %3").arg(name, allowed.join(QLatin1Char('|')), v));
    return v;
}

// Refuses, before anything runs, an output whose folder is missing or not writable.
void checkOutput(const QString& out)
{
    const QFileInfo info(out);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": a pasta \"%2\" não existe").arg(out, folder));
    if (!QFileInfo(folder).isWritable())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": sem permissão de escrita na pasta \"%2\"")
                 .arg(out, folder));
    if (info.isDir())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": é uma pasta").arg(out));
}

// The company must be one of the report's own list for this user.
void checkCompany(double company)
{
    db::Query q;
    q.setSql(followup::reportCompaniesSql());
    q.open();
    for (q.first(); !q.eof(); q.next())
        if (q.field(0).asFloat() == company)
            return;
    fail(QStringLiteral("empresa não permitida para o usuário: %1").arg(company));
}

void writeCsv(db::Query& q, const QString& out)
{
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": %2").arg(out, file.errorString()));
    {
        QTextStream s(&file);
        cli::writeDataset(q, QStringLiteral("csv"), s);
    }
    if (!file.commit())
        fail(QStringLiteral("não foi possível gravar o arquivo \"%1\": %2").arg(out, file.errorString()));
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
    filter.company = cli::number(opts, QStringLiteral("company"), 0);
    filter.supplier = cli::number(opts, QStringLiteral("supplier"), 0);
    filter.situation = situation == QLatin1String("overdue") ? followup::ReportSituation::Overdue
        : situation == QLatin1String("open")                 ? followup::ReportSituation::Open
                                                             : followup::ReportSituation::Both;
    checkOutput(out);

    auto database = cli::openAs(opts.required(QStringLiteral("db")), opts.required(QStringLiteral("user")));
    if (filter.company != 0)
        checkCompany(filter.company);
    if (filter.supplier != 0 && followup::supplierName(filter.supplier).isNull())
        fail(QStringLiteral("Fornecedor não Cadastrado no Sistema!"));

    progress(QStringLiteral("Consultando as ordens pendentes..."));
    db::Query q;
    if (analytic)
        followup::prepareAnalyticReport(q);
    else
        followup::prepareSyntheticReport(q);
    followup::bindReport(q, filter);
    q.open();

    if (format == QLatin1String("csv")) {
        writeCsv(q, out);
    } else if (format == QLatin1String("xlsx")) {
        progress(QStringLiteral("Gravando a planilha..."));
        report::writeDatasetXlsx(q, out);
    } else {
        std::unique_ptr<report::Report> r = analytic ? followup::buildAnalyticReport() : followup::buildSyntheticReport();
        if (filter.company != 0)
            followup::setReportLogo(*r, followup::companyLogo(filter.company));
        followup::tickReportSituation(*r, filter.situation);
        followup::ReportRows rows(&q);
        r->data = &rows;
        progress(QStringLiteral("Montando as páginas..."));
        const report::Document doc = r->render();
        r->data = nullptr;
        if (doc.pages.empty())
            fail(QStringLiteral("nenhuma ordem pendente para os filtros informados; nada foi gravado"));
        progress(QStringLiteral("Gravando %1 página(s)...").arg(doc.pageCount()));
        report::writePdf(doc, out);
    }
    progress(QStringLiteral("Relatório gravado em %1").arg(out));
    return 0;
}

const bool registered = cli::registerCommand(
    {"report", "o relatório de ordens de compra pendentes (sintético ou analítico) em pdf, xlsx ou csv",
     "--db ARQUIVO --user NOME [--company N] [--supplier N] [--situation overdue|open|both] "
     "[--layout synthetic|analytic] --format pdf|xlsx|csv --out ARQUIVO",
     run, true});

} // namespace
