// The overview's supplier totals, run as the screen runs them.
#include "FollowUpFixture.h"
#include "followup/data/FollowUpStatements.h"

using namespace followuptest;

namespace {

class OverviewStatement : public FollowUpFixture {
protected:
    // "supplier:total/pending" per row in supplier order; "-" for a NULL pending value.
    QString run(const followup::OverviewFilter& filter)
    {
        db::Query q;
        followup::prepareSupplierTotals(q);
        followup::bindSupplierTotals(q, filter);
        q.open();
        QMap<qint64, QString> rows;
        for (; !q.eof(); q.next()) {
            const db::Field& pending = q.fieldByName(QStringLiteral("VALOR_PENDENTE"));
            rows[q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger()] =
                q.fieldByName(QStringLiteral("VALOR_TOTAL")).asString() + QLatin1Char('/') +
                (pending.isNull() ? QStringLiteral("-") : pending.asString());
        }
        QStringList out;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            out << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        return out.join(QLatin1Char(','));
    }
};

TEST_F(OverviewStatement, filtersAndTheirCombinations)
{
    struct Case {
        const char* name;
        followup::OverviewFilter filter;
        const char* expected;
    };
    // Supplier 105 holds the detail's orders. Supplier 100's 2024 order is in index 2 (6 x 5 = 30); its unsent order never counts.
    const Case cases[] = {
        {"no filter", {0, 0, 0, false}, "100:140/96,101:5/-,102:50/50,103:30/-,104:14/14,105:93/67.92"},
        {"company 1", {1, 0, 0, false}, "100:110/66,101:5/-,103:30/-,105:86/61.25"},
        {"company 2", {2, 0, 0, false}, "100:30/30,104:14/14,105:7/6.67"},
        {"supplier", {0, 100, 0, false}, "100:140/96"},
        // An order qualifies by one item of the material and then counts whole.
        {"material 10", {0, 0, 10, false}, "100:110/66,101:5/-,102:50/50,104:14/14,105:93/67.92"},
        {"material 20", {0, 0, 20, false}, "100:140/96,103:30/-,105:20/10"},
        {"head office by CGC_MATRIZ", {0, 100, 0, true}, "100:140/96,101:5/-"},
        {"head office by CGC", {0, 103, 0, true}, "102:50/50,103:30/-"},
        // An empty head-office tax id matches nobody else.
        {"head office with empty CGC_MATRIZ", {0, 104, 0, true}, "104:14/14"},
        {"company, material and head office", {1, 101, 10, true}, "100:110/66,101:5/-"},
        {"company and material", {1, 0, 20, false}, "100:110/66,103:30/-,105:20/10"},
        {"nothing matches", {3, 100, 0, false}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.filter).toStdString(), c.expected) << c.name;
}

TEST_F(OverviewStatement, companyZeroMeansEveryPermittedCompany)
{
    open(QStringLiteral("LIMITADO"));
    EXPECT_EQ(run({0, 0, 0, false}).toStdString(), "100:140/96,101:5/-,103:30/-,104:14/14,105:93/67.92");
    EXPECT_EQ(run({3, 0, 0, false}).toStdString(), "");
}

TEST_F(OverviewStatement, rowFiguresOfPendingAndSettledSuppliers)
{
    db::Query q;
    followup::prepareSupplierTotals(q);
    followup::bindSupplierTotals(q, {});
    followup::setSupplierTotalsFormats(q);
    q.open();
    QMap<qint64, QStringList> rows;
    for (; !q.eof(); q.next())
        rows[q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger()] = {
            q.fieldByName(QStringLiteral("DATA_ENTREGA")).asString(),
            q.fieldByName(QStringLiteral("QUANTIDADE")).asString(),
            q.fieldByName(QStringLiteral("QUANTIDADE_PENDENTE")).asString(),
            q.fieldByName(QStringLiteral("VALOR_PENDENTE")).displayText(),
        };
    // Two pending orders numbered 1 (2024 and 2025) count once; the earliest expected date is shown.
    EXPECT_EQ(rows[100], (QStringList{"10/06/2025", "2", "1", "96,00"}));
    // Sent orders with nothing pending (received, unapproved remainder, written off): no date, 0, no value.
    EXPECT_EQ(rows[101], (QStringList{"", "1", "0", ""}));
    EXPECT_EQ(rows[103], (QStringList{"", "1", "0", ""}));
    // Pending without an expected date.
    EXPECT_EQ(rows[102], (QStringList{"", "1", "1", "50,00"}));
}

TEST_F(OverviewStatement, companyListHasPermittedCompaniesAndAll)
{
    open(QStringLiteral("LIMITADO"));
    db::Query q;
    q.setSql(followup::companiesSql());
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString() + QLatin1Char(' ') +
                     q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    EXPECT_EQ(names, (QStringList{"1 (01) Alfa", "2 (02) Beta", "0 <Todos>"}));
}

} // namespace
