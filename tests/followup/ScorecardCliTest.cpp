// followup-cli scorecard on the scorecard fixture: the figures worked out by hand as csv (the same bytes on
// both engines), the sheet read back by openpyxl, the printed report read back by poppler, and bad input
// refused before anything is written.
#include "ScorecardFixture.h"
#include "tests/report/XlsxDump.h"
#include <QFile>
#include <QProcess>

using namespace followuptest;

namespace {

// Outcome of one run of the command. An exitCode of -1 stands for a process that crashed, a value
// no test expects.
struct Result {
    int exitCode = -1;
    QString out, err;
};

// The period shared by the tests, as a list so that each can append its own options. It starts
// after 01/12/2024, which keeps order 2024/302 out of Beta's figures.
const QStringList kYear = {"--from", "01/01/2025", "--to", "15/06/2025"};

class ScorecardCli : public ScorecardFixture {
protected:
    // The command's process runs on the fixture's day.
    Result run(const QStringList& options, const QString& user = QStringLiteral("COMPRADOR")) const
    {
        // The variable is added to a copy of the current environment, because setEnvironment
        // replaces the whole set and the command would otherwise lose PATH and the like. The
        // pinned day decides the overdue ranges: 20/05 to 15/06 is 26 days.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLLOWUP_NOW"), QStringLiteral("15/06/2025 12:00:00"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FOLLOWUP_CLI), QStringList{"scorecard", "--db", databaseName(), "--user", user} + options);
        // -1 waits without a time limit, so both outputs are complete when they are read below.
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString out(const QString& name) const { return dir_.filePath(name); }
};

// Alpha RJ's figures are at index 5: the order of 18,00 gives 90,00 and the missing 4,00 gives
// 20,00. On time it has 0,8 of 3,8 units, 21,05 %, and its lines received in full were 14 and 0
// days late, 7,00 on average. Beta's order has no expected date, so its rates and delays are blank
// while its counts and sums are zero.
TEST_F(ScorecardCli, csvPrintsTheFiguresWorkedOutByHand)
{
    const Result r = run(kYear + QStringList{"--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "CODIGO_FORNECEDOR,RAZAO_SOCIAL,ORDENS,VALOR_ORDENS,LINHAS_AVALIADAS,LINHAS_NO_PRAZO,PERC_LINHAS_NO_PRAZO,"
              "PERC_QTDE_NO_PRAZO,LINHAS_RECEBIDAS,MEDIA_DIAS_ATRASO,MAX_DIAS_ATRASO,REPROGRAMACOES,ORDENS_REPROGRAMADAS,"
              "PENDENTE_TOTAL,PENDENTE_A_VENCER,PENDENTE_1_7,PENDENTE_8_30,PENDENTE_31_60,PENDENTE_MAIS_60\n"
              "100,Alpha SP,5,282.00,5,1,20.00,36.67,2,4.50,9,2,1,166.00,10.00,100.00,44.00,12.00,0.00\n"
              "101,Alpha RJ,1,90.00,3,1,33.33,21.05,2,7.00,14,1,1,20.00,0.00,0.00,0.00,0.00,20.00\n"
              "102,Beta,1,7.00,0,0,,,0,,,0,0,0.00,0.00,0.00,0.00,0.00,0.00\n");

    // The same through a file, for one supplier's head office.
    const QString file = out(QStringLiteral("indicadores.csv"));
    // Asking for 101 with its head office must bring 100 as well, but not 102.
    const Result head = run(kYear + QStringList{"--supplier", "101", "--head-office", "--format", "csv", "--out", file});
    ASSERT_EQ(head.exitCode, 0) << head.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text ends in a newline, which would count as a fourth, empty line if empty parts were
    // kept.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("100,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("101,"))) << lines[2].toStdString();
}

TEST_F(ScorecardCli, tableShowsCaptionsAndBrazilianNumbers)
{
    // Without --format the command prints the table. Only supplier 100 has orders in company 1,
    // hence one line under the captions.
    const Result r = run(kYear + QStringList{"--company", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const char* caption : {"Fornecedor", "% Qtde no Prazo", "Média Dias Atraso", "Mais de 60 Dias"})
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(caption))) << caption;
    for (const char* value : {"Alpha SP", "282,00", "36,67", "4,50", "166,00"})
        EXPECT_TRUE(lines[1].contains(QString::fromUtf8(value))) << value;
}

TEST_F(ScorecardCli, spreadsheetReadsBackWithCaptionsAndNumbers)
{
    const QString file = out(QStringLiteral("indicadores.xlsx"));
    const Result r = run(kYear + QStringList{"--format", "xlsx", "--out", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = xlsxtest::dump(file)["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    const QJsonArray header = rows[0].toArray(), alpha = rows[1].toArray(), beta = rows[3].toArray();
    // The same 19 columns as the csv, so the indexes below count along its header from zero.
    ASSERT_EQ(header.size(), 19);
    const struct {
        int column;
        const char* caption;
        double value;
    } cells[] = {{0, "Fornecedor", 100}, {3, "Valor Ordens", 282}, {5, "Linhas no Prazo", 1},
                 {7, "% Qtde no Prazo", 36.67}, {9, "Média Dias Atraso", 4.5}, {15, "1 a 7 Dias", 100}};
    for (const auto& c : cells) {
        EXPECT_EQ(header[c.column].toObject()["v"].toString(), QString::fromUtf8(c.caption));
        // The type is checked apart from the value, so that a number stored as text is reported as
        // such.
        EXPECT_EQ(alpha[c.column].toObject()["t"].toString(), QStringLiteral("num")) << c.caption;
        // The comparison is all but exact: the sheet has to hold 36.67 itself, not 11/30 as a long
        // fraction.
        EXPECT_DOUBLE_EQ(alpha[c.column].toObject()["v"].toDouble(), c.value) << c.caption;
    }
    EXPECT_EQ(alpha[1].toObject()["v"].toString(), QStringLiteral("Alpha SP"));
    EXPECT_TRUE(beta[7].isNull());   // no line measured: no rate, not a zero
}

TEST_F(ScorecardCli, pdfHoldsTheChartsAndOneLinePerSupplier)
{
    const QString file = out(QStringLiteral("indicadores.pdf"));
    const Result r = run(kYear + QStringList{"--format", "pdf", "--out", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess p;
    // -layout keeps the words of a printed line together, and the final "-" sends the text to
    // standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected : {"Indicadores de Fornecedores", "Valor pendente por dias de atraso", "Mais de 60 Dias",
                                 "100 - Alpha SP", "36,67 %", "sem linhas avaliadas", "0 - Todas", "01/01/2025 a 15/06/2025",
                                 "166,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(ScorecardCli, badInputIsRefusedBeforeAnythingIsWritten)
{
    const QString file = out(QStringLiteral("nada.xlsx"));
    // Exit code 2 goes with options that are wrong in themselves, 1 with a well-formed request
    // refused for its user or its supplier.
    const struct {
        QStringList options;
        const char* user;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--from", "16/06/2025", "--to", "15/06/2025"}, "COMPRADOR", 2, "A Data Final não pode ser menor que a Data Inicial!"},
        {{"--to", "15/06/2025"}, "COMPRADOR", 2, "informe --from"},
        {kYear + QStringList{"--format", "xlsx"}, "COMPRADOR", 2, "--format xlsx pede --out"},
        {kYear + QStringList{"--format", "ods", "--out", file}, "COMPRADOR", 2, "--format deve ser"},
        {kYear + QStringList{"--head-office"}, "COMPRADOR", 2, "--head-office pede um fornecedor"},
        {kYear + QStringList{"--company", "3", "--format", "xlsx", "--out", file}, "LIMITADO", 1, "empresa não permitida"},
        {kYear + QStringList{"--supplier", "999", "--format", "xlsx", "--out", file}, "COMPRADOR", 1,
         "Fornecedor não Cadastrado no Sistema!"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.options, QString::fromLatin1(c.user));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // The cases share one path, so a file written by one of them would make the later checks
        // fail too.
        EXPECT_FALSE(QFile::exists(file)) << c.message;
    }
}

} // namespace
