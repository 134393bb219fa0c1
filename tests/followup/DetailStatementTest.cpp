// The detail's order list (three groups and list-wide figures) and an order's items, as the screen runs them.
#include "FollowUpFixture.h"
#include "followup/data/FollowUpStatements.h"
#include <cmath>
#include <map>

using namespace followuptest;

namespace {

// None of the expected pending values is negative, so -1 cannot be taken for an amount, and a NULL
// stays apart from a real zero.
constexpr double kNull = -1;   // stands for a NULL value in the expectations

class DetailStatement : public FollowUpFixture {
protected:
    // Supplier 105 over the period from January to the pinned today. Material and company keep
    // their defaults, which the tests narrow afterwards; with all three flags off the list is
    // empty, not complete.
    static followup::DetailFilter filter(bool overdue, bool open, bool closed)
    {
        followup::DetailFilter f;
        f.supplier = 105;
        f.from = QDate(2025, 1, 1);
        f.to = kToday;
        f.overdue = overdue;
        f.open = open;
        f.closed = closed;
        return f;
    }
    // Parameters can be bound once the text is prepared, and the formats are set before the tests
    // read displayText. After open the query stands on its first row, so callers loop without
    // calling first().
    void openOrders(db::Query& q, const followup::DetailFilter& f)
    {
        followup::prepareSupplierOrders(q);
        followup::bindSupplierOrders(q, f);
        followup::setOrderListFormats(q);
        q.open();
    }
    // Order number -> pending value (kNull for NULL).
    std::map<int, double> pending(const followup::DetailFilter& f)
    {
        db::Query q;
        openOrders(q, f);
        std::map<int, double> out;
        for (; !q.eof(); q.next()) {
            const db::Field& v = q.fieldByName(QStringLiteral("VALOR_PENDENTE"));
            // The number alone is enough as a key, because supplier 105 has each of the numbers 10
            // to 16 once.
            out[int(q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger())] = v.isNull() ? kNull : v.asFloat();
        }
        return out;
    }
    // The size check catches orders that should not be listed, the loop those that are missing. A
    // failed ASSERT leaves just this helper, so the caller goes on with its next case. The
    // tolerance is far below a cent: 8.667 would fail against 8.67.
    static void expectValues(const std::map<int, double>& actual, const std::map<int, double>& expected,
                             const char* name)
    {
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (const auto& [order, value] : expected) {
            ASSERT_TRUE(actual.count(order)) << name << ": order " << order;
            EXPECT_NEAR(actual.at(order), value, 1e-9) << name << ": order " << order;
        }
    }
};

TEST_F(DetailStatement, groupsAndTheirPendingValues)
{
    // 10: over-delivered item capped, no expected date -> open; discount applied and rounded (8.667).
    // 11: ten days late -> overdue, no discount (3 x 2.5 x 1.1). 12: due today -> open (6.666).
    // 13: written off, 14: fully received -> closed. 15: index 2 (2 x 4 x 5). 16: outside the period.
    struct Case {
        const char* name;
        bool overdue, open, closed;
        std::map<int, double> expected;
    };
    // An order's value must not depend on which other groups are listed. Order 14 counts as closed
    // without a write-off date, since 4 of its 4 units were received. Order 10 is 5 x 2, less 10 %
    // and 0.333, its first item adding nothing.
    const Case cases[] = {
        {"overdue and open", true, true, false, {{10, 8.67}, {11, 8.25}, {12, 6.67}, {15, 40}}},
        {"open", false, true, false, {{10, 8.67}, {12, 6.67}, {15, 40}}},
        {"overdue", true, false, false, {{11, 8.25}}},
        {"closed", false, false, true, {{13, kNull}, {14, kNull}}},
        {"all", true, true, true, {{10, 8.67}, {11, 8.25}, {12, 6.67}, {13, kNull}, {14, kNull}, {15, 40}}},
        {"none", false, false, false, {}},
    };
    for (const Case& c : cases)
        expectValues(pending(filter(c.overdue, c.open, c.closed)), c.expected, c.name);
}

TEST_F(DetailStatement, filtersByMaterialCompanyAndPeriod)
{
    // Each block starts from a fresh filter, so that an earlier restriction does not carry over to
    // the next.
    auto f = filter(true, true, true);
    f.material = 20;
    EXPECT_EQ(pending(f).size(), 1u);   // only order 10 has a "Porca"
    f = filter(true, true, true);
    f.company = 2;
    expectValues(pending(f), {{12, 6.67}}, "company 2");
    f = filter(true, true, true);
    // Order 16 is numbered in 2025 but issued on 1 May 2023, so this shows that the period applies
    // to the issue date and not to the order's year.
    f.from = QDate(2023, 1, 1);
    f.to = QDate(2023, 12, 31);
    EXPECT_EQ(pending(f).size(), 1u);   // order 16
}

TEST_F(DetailStatement, delaysAndListWideFigures)
{
    db::Query q;
    openOrders(q, filter(true, true, false));
    ASSERT_FALSE(q.isEmpty());
    std::map<int, QString> delay;
    for (; !q.eof(); q.next())
        delay[int(q.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger())] =
            q.fieldByName(QStringLiteral("ATRASO")).displayText();
    // A zero delay is shown empty.
    EXPECT_EQ(delay, (std::map<int, QString>{{10, ""}, {11, "10"}, {12, ""}, {15, ""}}));
    // The loop above ran to the end, so the query goes back to a row before the list-wide columns
    // are read.
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("QUANTIDADE_ORDENS")).asInteger(), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ATRASO_MEDIO")).displayText(), QStringLiteral("2"));   // trunc(10 / 4)
    // Order 15 enters converted, 8 x 5 = 40.
    EXPECT_NEAR(q.fieldByName(QStringLiteral("VALOR_TOTAL_GERAL")).asFloat(), 20 + 10 + 7 + 40, 1e-9);
    // The sum is taken over values already rounded to cents: 63.59, where the unrounded values
    // would give 63.583 and fail.
    EXPECT_NEAR(q.fieldByName(QStringLiteral("VALOR_PENDENTE_GERAL")).asFloat(), 8.67 + 8.25 + 6.67 + 40, 1e-9);

    // None of the open orders is late, so the average is zero and shown empty like a single zero
    // delay.
    db::Query onTime;
    openOrders(onTime, filter(false, true, false));
    EXPECT_EQ(onTime.fieldByName(QStringLiteral("ATRASO_MEDIO")).displayText(), QString());
}

TEST_F(DetailStatement, itemsWithDiscountsAndConversion)
{
    struct Row {
        QString name;
        double pending, unit, discount, total, unitIndex, totalIndex, itemsPending, itemsBought;
    };
    // The conversion multiplies index values into national currency, and material 0 means every
    // item of the order.
    auto items = [](double number, double conversion, double material) {
        db::Query q;
        followup::prepareOrderItems(q);
        followup::bindOrderItems(q, 2025, number, conversion, material);
        q.open();
        std::vector<Row> rows;
        for (; !q.eof(); q.next()) {
            auto f = [&](const char* n) { return q.fieldByName(QString::fromLatin1(n)).asFloat(); };
            rows.push_back({q.fieldByName(QStringLiteral("NOME")).asString(), f("QUANTIDADE_PENDENTE"),
                            f("VALOR_UNITARIO"), f("DESCONTO_CALCULADO"), f("VALOR_TOTAL"), f("UNITARIO_INDICE"),
                            f("TOTAL_INDICE"), f("TOTAL_ITEM_PENDENTE"), f("TOTAL_ITEM_COMPRADO")});
        }
        return rows;
    };
    const auto order10 = items(10, 1, 0);
    ASSERT_EQ(order10.size(), 2u);
    EXPECT_EQ(order10[0].name, QStringLiteral("Parafuso"));
    EXPECT_NEAR(order10[0].pending, -6, 1e-9);   // over-delivery shown as it is
    // The two counts cover the whole order: both items were bought, but the over-delivered one is
    // no longer pending.
    EXPECT_EQ(order10[0].itemsBought, 2);
    EXPECT_EQ(order10[0].itemsPending, 1);
    EXPECT_EQ(order10[1].name, QStringLiteral("Porca"));
    // 10 % of 10 plus the value discount, 0,333 kept at its column's cents.
    EXPECT_NEAR(order10[1].discount, 1 + 0.33, 1e-9);
    EXPECT_NEAR(order10[1].total, 9 - 0.33, 1e-9);

    const auto order15 = items(15, 5, 0);
    ASSERT_EQ(order15.size(), 1u);
    // The item costs 4 in index 2, so 4 x 5 = 20 per unit and 40 for two, while the index columns
    // keep 4 and 8.
    EXPECT_NEAR(order15[0].unit, 20, 1e-9);
    EXPECT_NEAR(order15[0].total, 40, 1e-9);
    EXPECT_NEAR(order15[0].unitIndex, 4, 1e-9);
    EXPECT_NEAR(order15[0].totalIndex, 8, 1e-9);

    EXPECT_EQ(items(10, 1, 20).size(), 1u);
}

TEST_F(DetailStatement, newExpectedDateMovesAnOrderBetweenGroups)
{
    db::Query update;
    update.setSql(followup::expectedDateUpdateSql());
    update.paramByName(QStringLiteral("PREVISAO_ENTREGA")).setAsDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    update.paramByName(QStringLiteral("OLD_ANO_ORDEM_COMPRA")).setAsFloat(2025);
    // Order 10 had no expected date, which kept it in the open group until this update.
    update.paramByName(QStringLiteral("OLD_NUMERO_ORDEM_COMPRA")).setAsFloat(10);
    EXPECT_EQ(update.execSql(), 1);
    // Now 14 days late: overdue, pending without the discount (5 x 2).
    expectValues(pending(filter(true, false, false)), {{10, 10}, {11, 8.25}}, "after the update");
}

} // namespace
