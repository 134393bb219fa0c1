// The rules that compare a sum from the database against 100%, a quantity or a total, over random splits
// that add up exactly: none may be refused, and the same split one unit of the last decimal off always is.
// Values are bound as the screens bind them (the double nearest to what was typed) and added up by the
// engine, on the file and (in the server run) on the PostgreSQL server.
#include "PurchaseFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "purchase/DistributionRules.h"
#include "purchase/OrderSums.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace purchasetest;

namespace {

// cases() must stay a multiple of this: forEachCase runs whole batches and does not check the case
// count inside one, so 10000 makes 20 transactions and 1000 makes 2, while 1200 would run 1500
// cases.
constexpr int kBatch = 500;   // cases per transaction
// 10,000 cases on the file; the server run answers each statement over a socket, and 10,000 schedules
// alone took 561 s there on a loaded machine, past the suite's per-test limit.
int cases() { return testsupport::ErpFileFixture::onServer() ? 1000 : 10000; }

// Splits are drawn and added up in integer units, which keeps the expected sum exact; a value
// becomes a double only when it is divided for binding.
class SumsAtScale : public PurchaseFixture {
protected:
    // parts positive integers adding up to total (in units of the last decimal).
    std::vector<long long> split(long long total, int parts)
    {
        // Cuts lie strictly inside the total, so total must be at least 2 and parts no more than
        // total: only total - 1 distinct cuts exist, and asking for more would keep the loop below
        // running forever.
        std::uniform_int_distribution<long long> cut(1, total - 1);
        std::vector<long long> cuts;
        // A repeated cut is drawn again, since two equal cuts would give a part of zero.
        while (int(cuts.size()) < parts - 1) {
            const long long c = cut(rng_);
            if (std::find(cuts.begin(), cuts.end(), c) == cuts.end())
                cuts.push_back(c);
        }
        std::sort(cuts.begin(), cuts.end());
        std::vector<long long> out;
        long long last = 0;
        // Each part is the distance between neighbouring cuts: total 10000 with cuts 2500 and 6000
        // gives 2500 and 3500 here, and the 4000 up to the total is added after the loop.
        for (long long c : cuts) {
            out.push_back(c - last);
            last = c;
        }
        out.push_back(total - last);
        return out;
    }

    // Draws 2 to 6 parts but never more than total has units, as split() needs: a total of 2 comes
    // out as 1 + 1 whatever is drawn.
    int parts(long long total) { return int(std::min<long long>(total, std::uniform_int_distribution<int>(2, 6)(rng_))); }

    // Gives the query its text on first use only and ignores sql afterwards, so a query object
    // must stay with one statement for the whole test; later cases just bind new parameters.
    static db::Query& prepared(db::Query& q, const QString& sql)
    {
        if (q.sqlText().isEmpty())
            q.setSql(sql);
        return q;
    }

    // Runs every case, kBatch of them in one transaction.
    void forEachCase(const std::function<void(int)>& body)
    {
        for (int start = 0; start < cases(); start += kBatch) {
            db_->startTransaction();
            // A fatal failure ends the batch early, yet the commit below still runs, so the
            // transaction is closed before the loop gives up.
            for (int i = start; i < start + kBatch && !HasFatalFailure(); ++i)
                body(i);
            db_->commit();
            if (HasFatalFailure())
                return;
        }
    }

    // The fixed seed makes a failing case repeatable. GoogleTest builds a new fixture for each
    // test, so each starts from this seed, and changing the order or number of draws changes the
    // cases that follow.
    std::mt19937_64 rng_{20250615};
};

TEST_F(SumsAtScale, SchedulesThatAddUpTo100AreCompleteAndTheRemainderIsTheLastLine)
{
    db::Query insert, update, clear, scheduled, total;
    int refused = 0, passedOff = 0;
    forEachCase([&](int) {
        const std::vector<long long> lines = split(10000, std::uniform_int_distribution<int>(2, 6)(rng_));
        prepared(clear, QStringLiteral("DELETE FROM ORVIK_MAT.PAGAMENTO_ORDEM WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 2"))
            .execSql();
        prepared(insert, QStringLiteral("INSERT INTO ORVIK_MAT.PAGAMENTO_ORDEM (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, "
                                        "CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO) VALUES (2025, 2, 1, :DATA, :P)"));
        for (size_t l = 0; l < lines.size(); ++l) {
            // Read before the last line is inserted, when the table holds only the others: lines
            // of 33,33 and 33,33 must propose 33,34. The comparison is exact, so a remainder with
            // a binary residue fails too.
            if (l + 1 == lines.size()) {
                // The new line's proposal is what the others leave: exactly the last line.
                prepared(scheduled, purchase::scheduledPercentSql().join(u'\n'));
                scheduled.paramByName(QStringLiteral("numero_ordem_compra")).setAsFloat(2);
                scheduled.paramByName(QStringLiteral("ano_ordem_compra")).setAsFloat(2025);
                scheduled.open();
                EXPECT_EQ(purchase::proposedPercent(scheduled.field(0).asFloat()), double(lines[l]) / 100);
                scheduled.close();
            }
            // Each line gets its own day from 1 July on, which lets the update below reach the
            // first line alone by its date.
            insert.paramByName(QStringLiteral("DATA")).setAsDate(QDate(2025, 7, 1).addDays(qint64(l)));
            insert.paramByName(QStringLiteral("P")).setAsFloat(double(lines[l]) / 100);
            insert.execSql();
        }
        // Asked twice in a case, with the split intact and with its first line a hundredth higher,
        // when the sum is 100,01.
        auto complete = [&] {
            prepared(total, purchase::scheduleTotalSql().join(u'\n'));
            total.paramByName(QStringLiteral("numero_ordem")).setAsFloat(2);
            total.paramByName(QStringLiteral("ano_ordem")).setAsFloat(2025);
            total.open();
            const bool ok = purchase::scheduleComplete(total.field(0).asFloat());
            total.close();
            return ok;
        };
        refused += complete() ? 0 : 1;
        prepared(update, QStringLiteral("UPDATE ORVIK_MAT.PAGAMENTO_ORDEM SET PERCENTUAL_PAGAMENTO = :P "
                                        "WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 2 AND DATA = :DATA"));
        update.paramByName(QStringLiteral("DATA")).setAsDate(QDate(2025, 7, 1));
        update.paramByName(QStringLiteral("P")).setAsFloat(double(lines[0] + 1) / 100);
        update.execSql();
        passedOff += complete() ? 1 : 0;
    });
    EXPECT_EQ(refused, 0) << "schedules adding up to 100,00 warned about";
    EXPECT_EQ(passedOff, 0) << "schedules one hundredth off taken as complete";
}

TEST_F(SumsAtScale, LotsThatAddUpToTheQuantityCoverIt)
{
    db::Query item, insert, update, clear, lotTotal;
    int refused = 0, passedOff = 0;
    forEachCase([&](int) {
        const long long quantity = std::uniform_int_distribution<long long>(2, 99999999)(rng_);   // 0,0002 .. 9.999,9999
        const std::vector<long long> lots = split(quantity, parts(quantity));
        prepared(clear, QStringLiteral("DELETE FROM ORVIK_MAT.LOTE_VALIDADE WHERE ID_ITEM_COMPRA = 503")).execSql();
        prepared(item, QStringLiteral("UPDATE ORVIK_MAT.ITEM_COMPRA SET QUANTIDADE = :Q WHERE ID_ITEM_COMPRA = 503"));
        item.paramByName(QStringLiteral("Q")).setAsFloat(double(quantity) / 10000);
        item.execSql();
        prepared(insert, QStringLiteral("INSERT INTO ORVIK_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, ID_ITEM_COMPRA, "
                                        "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (:ID, 503, 1, :Q)"));
        for (size_t l = 0; l < lots.size(); ++l) {
            // Ids from 100 on keep clear of the fixture's lot 1, which belongs to item 501 and so
            // survives the delete above; 100 is the first lot, the one changed below.
            insert.paramByName(QStringLiteral("ID")).setAsFloat(double(100 + l));
            insert.paramByName(QStringLiteral("Q")).setAsFloat(double(lots[l]) / 10000);
            insert.execSql();
        }
        auto covered = [&] {
            prepared(lotTotal, purchase::lotTotalSql().join(u'\n'));
            lotTotal.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(503);
            lotTotal.open();
            // The engine's sum is held against the same double that was bound as the item's
            // quantity: 25000 units split as 10000 and 15000 means 1,0 + 1,5 against 2,5.
            const bool ok = purchase::lotTotalMatches(lotTotal.field(0).asFloat(), double(quantity) / 10000);
            lotTotal.close();
            return ok;
        };
        refused += covered() ? 0 : 1;
        prepared(update, QStringLiteral("UPDATE ORVIK_MAT.LOTE_VALIDADE SET QUANTIDADE = :Q WHERE ID_LOTE_VALIDADE = 100"));
        update.paramByName(QStringLiteral("Q")).setAsFloat(double(lots[0] + 1) / 10000);
        update.execSql();
        passedOff += covered() ? 1 : 0;
    });
    EXPECT_EQ(refused, 0) << "lot splits adding up to the quantity refused";
    EXPECT_EQ(passedOff, 0) << "lot splits a ten-thousandth off accepted";
}

TEST_F(SumsAtScale, DistributionsThatAddUpToTheTotalBalance)
{
    namespace distrib = purchase::distrib;
    db::Query item, insert, update, clear, totals, sum;
    int refused = 0, passedOff = 0;
    // Leaves the query open on the item's totals; the caller reads its fields and closes it.
    auto openTotals = [&] {
        prepared(totals, purchase::distributionTotalsSql().join(u'\n'));
        totals.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(503);
        totals.open();
    };
    forEachCase([&](int) {
        const long long cents = std::uniform_int_distribution<long long>(2, 100000000)(rng_);   // 0,02 .. 1.000.000,00
        const std::vector<long long> rows = split(cents, parts(cents));
        const double itemTotal = double(cents) / 100;
        prepared(clear, QStringLiteral("DELETE FROM ORVIK_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = 503")).execSql();
        prepared(item, QStringLiteral("UPDATE ORVIK_MAT.ITEM_COMPRA SET VALOR_TOTAL = :V WHERE ID_ITEM_COMPRA = 503"));
        item.paramByName(QStringLiteral("V")).setAsFloat(itemTotal);
        item.execSql();
        prepared(insert, QStringLiteral("INSERT INTO ORVIK_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, "
                                        "CODIGO_EMPENHO, VALOR) VALUES (:ID, 503, 7, :V)"));
        for (size_t r = 0; r < rows.size(); ++r) {
            const double value = double(rows[r]) / 100;
            // Each row as the entry screen stores it: what is left takes it, and not a cent more.
            openTotals();
            const double left = totals.fieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).asFloat();
            totals.close();
            // An empty refusal means the row is accepted. This counts rows, so one case can add
            // more than one.
            refused += distrib::rowValueRefusal(value, left, 0).isEmpty() ? 0 : 1;
            // Only the last row fills the remainder exactly: with 10,00 split as 3,00 and 7,00, a
            // first row of 3,01 would still fit, but 7,01 against the 7,00 left must be refused.
            if (r + 1 == rows.size())
                passedOff += distrib::rowValueRefusal(double(rows[r] + 1) / 100, left, 0).isEmpty() ? 1 : 0;
            insert.paramByName(QStringLiteral("ID")).setAsFloat(double(1000 + r));
            insert.paramByName(QStringLiteral("V")).setAsFloat(value);
            insert.execSql();
        }
        // Two rules judge the same rows, the sum against the item's total and the closing balance;
        // they must agree, and a case counts as balanced only when both say so.
        auto balanced = [&] {
            prepared(sum, purchase::distributionSumSql().join(u'\n'));
            sum.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(503);
            sum.open();
            const bool matches = distrib::sumMatchesTotal(itemTotal, sum.fieldByName(QStringLiteral("valor")).asFloat());
            sum.close();
            openTotals();
            const bool even = distrib::closingBalance(totals.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat(),
                                                      totals.fieldByName(QStringLiteral("VALOR_A_DISTRIBUIR")).asFloat())
                              == distrib::Balance::Even;
            totals.close();
            EXPECT_EQ(matches, even);
            return matches && even;
        };
        refused += balanced() ? 0 : 1;
        prepared(update, QStringLiteral("UPDATE ORVIK_MAT.ITEM_COMPRA_CUSTO SET VALOR = :V WHERE ID_ITEM_COMPRA_CUSTO = 1000"));
        // Here the first row loses a cent, so the distribution falls short, the opposite side from
        // the row check above; a first row of 0,01 becomes zero.
        update.paramByName(QStringLiteral("V")).setAsFloat(double(rows[0] - 1) / 100);
        update.execSql();
        passedOff += balanced() ? 1 : 0;
    });
    EXPECT_EQ(refused, 0) << "distributions adding up to the item's total refused";
    EXPECT_EQ(passedOff, 0) << "distributions a cent off accepted";
}

} // namespace
