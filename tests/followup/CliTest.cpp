// The command-line tool on the fixture: its csv is the screen's dataset, and bad input fails in one line.
#include "FollowUpFixture.h"
#include "followup/data/FollowUpStatements.h"
#include <QProcess>

using namespace followuptest;

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

class Cli : public FollowUpFixture {
protected:
    // Runs the tool to its end with no time limit and returns both streams decoded as UTF-8. A
    // crash gives -1, since the exit code means something only after a normal exit.
    Result run(QStringList args) const
    {
        QProcess p;
        p.start(QStringLiteral(FOLLOWUP_CLI), args);
        p.waitForFinished(-1);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The csv an open dataset should print: field names, then each field as text (numbers in C notation at
    // their listing's scale, dates dd/mm/yyyy, NULL empty); the fixture's texts need no quoting.
    static QString csvOf(db::Query& q)
    {
        QStringList lines, header;
        // The field list is fetched once; the same objects give the values of whichever record the
        // cursor is on. The loop leaves the query at its end.
        const QList<db::Field*> fields = q.fields();
        for (const db::Field* f : fields)
            header << f->fieldName();
        lines << header.join(QLatin1Char(','));
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            // A null number takes the asString() branch, so that it prints as empty and not as a
            // formatted zero.
            for (const db::Field* f : fields)
                row << (f->dataType() == db::FieldType::Float && !f->isNull() ? csvNumber(*f) : f->asString());
            lines << row.join(QLatin1Char(','));
        }
        // The text ends in a line feed, and an empty dataset still gives its header line.
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
};

TEST_F(Cli, overviewCsvEqualsTheDataset)
{
    // The filter values are company, supplier, material and head office. An option left out
    // corresponds to 0 or false, so {1, 0, 10, false} matches company 1 with material 10 and no
    // supplier.
    const struct {
        QStringList options;
        followup::OverviewFilter filter;
    } cases[] = {
        {{}, {}},
        {{"--company", "1", "--material", "10"}, {1, 0, 10, false}},
        {{"--supplier", "103", "--head-office"}, {0, 103, 0, true}},
    };
    for (const auto& c : cases) {
        db::Query q;
        followup::prepareSupplierTotals(q);
        followup::bindSupplierTotals(q, c.filter);
        q.open();
        // Formats are set on the open query before csvOf() reads it, because the number of
        // decimals printed comes from them.
        followup::setSupplierTotalsFormats(q);
        const Result r = run(QStringList{"overview", "--db", databaseName(), "--user", "COMPRADOR", "--format", "csv"} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), csvOf(q).toStdString()) << c.options.join(' ').toStdString();
    }
}

TEST_F(Cli, itemsCsvEqualsTheDatasetWithTheOrdersFactor)
{
    db::Query q;
    followup::prepareOrderItems(q);
    // The command line below names only the order, 2025/15. The last two values bound here have no
    // option there, so the tool must reach the same rows without being given them.
    followup::bindOrderItems(q, 2025, 15, 5, 0);
    q.open();
    followup::setItemFormats(q);
    const Result r = run({"detail", "--db", databaseName(), "--user", "COMPRADOR", "--items", "2025/15", "--format", "csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), csvOf(q).toStdString());
}

TEST_F(Cli, badInputFailsWithOneLine)
{
    // In turn: a company that is not a number, an unknown format, an unknown option, an unknown
    // user, a database file that does not exist, an order with the wrong separator, and a
    // write-off given nothing but its order.
    const QStringList cases[] = {
        {"overview", "--db", databaseName(), "--user", "COMPRADOR", "--company", "abc"},
        {"overview", "--db", databaseName(), "--user", "COMPRADOR", "--format", "xml"},
        {"overview", "--db", databaseName(), "--user", "COMPRADOR", "--colour", "red"},
        {"overview", "--db", databaseName(), "--user", "NINGUEM"},
        {"overview", "--db", dir_.filePath("missing.db"), "--user", "COMPRADOR"},
        {"detail", "--db", databaseName(), "--user", "COMPRADOR", "--items", "2025-15"},
        {"write-off", "--db", databaseName(), "--user", "COMPRADOR", "--order", "2025/6"},
    };
    for (const QStringList& args : cases) {
        const Result r = run(args);
        EXPECT_NE(r.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        // Exactly one line feed means one complete line, so neither a usage text nor a second
        // message may follow the error.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // Nothing was written off by the refused command.
    EXPECT_EQ(text("SELECT COUNT(*) FROM ORVIK_MAT__ORDEM_COMPRA WHERE DATA_BAIXA IS NOT NULL"), QStringLiteral("2"));
}

TEST_F(Cli, outputCarriesNoStoredPasswordAndNoControlCharacters)
{
    // Plants a password on all companies and terminal control sequences in one order: escape (27),
    // carriage return (13) and bell (7), plus a line feed (10) that is legitimate in an
    // observation.
    exec(QStringLiteral("UPDATE ORVIK_FIS__EMPRESA SET SENHA_AUTENTICACAO = 'segredo-cifrado';"
                        "UPDATE ORVIK_MAT__ORDEM_COMPRA SET JUSTIFICATIVA_BAIXA = 'ATRASO' || char(27) || '[2J' || char(13) || 'FIM',"
                        " OBSERVACAO_FOLLOWUP = 'linha 1' || char(10) || char(27) || ']0;titulo' || char(7) || 'linha 2'"
                        " WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 13"));
    // The list ends with --format so that each run only appends its value.
    const QStringList detail = {"detail", "--db", databaseName(), "--user", "COMPRADOR", "--supplier", "105", "--closed",
                                "--from", "01/01/2023", "--to", "31/12/2026", "--format"};
    const Result table = run(detail + QStringList{"table"});
    const Result csv = run(detail + QStringList{"csv"});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const Result observation = run({"observation", "--db", databaseName(), "--user", "COMPRADOR", "--order", "2025/13"});
    ASSERT_EQ(observation.exitCode, 0) << observation.err.toStdString();
    // The table turns the carriage return into a space, while the csv below keeps it visible as
    // \x0D. Both print the escape as \x1B.
    EXPECT_TRUE(table.out.contains(QStringLiteral("ATRASO\\x1B[2J FIM"))) << table.out.toStdString();
    EXPECT_TRUE(csv.out.contains(QStringLiteral("ATRASO\\x1B[2J\\x0DFIM"))) << csv.out.toStdString();
    // The real line feed survives and splits the observation in two; the escape and the bell
    // become visible text.
    EXPECT_EQ(observation.out, QStringLiteral("linha 1\n\\x1B]0;titulo\\x07linha 2\n"));
    for (const Result& r : {table, csv, observation}) {
        EXPECT_FALSE(r.out.contains(QChar(27)) || r.out.contains(QChar(13)) || r.out.contains(QChar(7))) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains(QLatin1String("segredo"))) << r.out.toStdString();
    }
    // The header is split into whole names because one contains the other: a plain text search for
    // SENHA_AUTENTICACAO would also hit GRAVAR_SENHA_AUTENTICACAO, which is allowed.
    const QStringList header = csv.out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(','));
    EXPECT_TRUE(header.contains(QLatin1String("GRAVAR_SENHA_AUTENTICACAO")));
    EXPECT_FALSE(header.contains(QLatin1String("SENHA_AUTENTICACAO")));
}

} // namespace
