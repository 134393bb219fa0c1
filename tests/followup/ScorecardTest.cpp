// The supplier measures against figures worked out by hand from the scorecard fixture, the record of moved
// expected dates, and the overview's measure columns; on the file and, as pg.*, on the server.
#include "ScorecardFixture.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/data/SupplierScorecard.h"
#include <QMap>

using namespace followuptest;

namespace {

const QDate kYearStart(2025, 1, 1);

// A row's measures in statement order, whole numbers as such, others with two decimals, NULL as "-".
QString measures(db::Query& q)
{
    QStringList out;
    for (const followup::ScorecardColumn& c : followup::scorecardColumns()) {
        const db::Field& f = q.fieldByName(QString::fromLatin1(c.field));
        out << (f.isNull() ? QStringLiteral("-")
                : f.dataType() == db::FieldType::Integer ? QString::number(f.asInteger())
                                                          : QString::number(f.asFloat(), 'f', 2));
    }
    return out.join(QLatin1Char(' '));
}

class Scorecard : public ScorecardFixture {
protected:
    // supplier -> its measures
    QMap<qint64, QString> run(const followup::ScorecardFilter& filter)
    {
        db::Query q;
        followup::prepareScorecard(q);
        followup::bindScorecard(q, filter);
        q.open();
        QMap<qint64, QString> rows;
        for (; !q.eof(); q.next())
            rows[q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger()] = measures(q);
        return rows;
    }
    static followup::ScorecardFilter period(const QDate& from, const QDate& to)
    {
        followup::ScorecardFilter f;
        f.from = from;
        f.to = to;
        return f;
    }
};

// Columns: orders, their value, lines measured, lines on time, % lines, % quantity, lines received, average and
// maximum days late, moves, orders moved, pending value, and its part not yet due, 1-7, 8-30, 31-60, over 60 days.
TEST_F(Scorecard, eachRuleGivesTheFiguresWorkedOutByHand)
{
    const QMap<qint64, QString> rows = run(period(kYearStart, kToday));
    // 100: the written-off order never counts, the cancelled note receives nothing, the line not due yet is not
    // measured; 4 of 10 arrived by the promise and the rest 9 days late; the detail moved one order twice.
    EXPECT_EQ(rows.value(100).toStdString(), "5 282.00 5 1 20.00 36.67 2 4.50 9 2 1 166.00 10.00 100.00 44.00 12.00 0.00");
    // 101: index x 5; over-delivery completes a line on the day it reached the quantity; 0,7 + 0,1 is the 0,8
    // ordered; an expected date that differs from the first promise with no recorded move counts one move.
    EXPECT_EQ(rows.value(101).toStdString(), "1 90.00 3 1 33.33 21.05 2 7.00 14 1 1 20.00 0.00 0.00 0.00 0.00 20.00");
    // 102: a line without any expected date is never measured.
    EXPECT_EQ(rows.value(102).toStdString(), "1 7.00 0 0 - - 0 - - 0 0 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(rows.size(), 3);
}

TEST_F(Scorecard, theFiltersChooseTheOrdersAsTheOverviewDoes)
{
    struct Case {
        const char* name;
        followup::ScorecardFilter filter;
        const char* user;
        QList<qint64> suppliers;
    };
    auto f = [](double company, double supplier, bool headOffice, QDate from = kYearStart, QDate to = kToday) {
        return followup::ScorecardFilter{company, supplier, headOffice, from, to};
    };
    const Case cases[] = {
        {"company 1", f(1, 0, false), "COMPRADOR", {100}},
        {"company 3", f(3, 0, false), "COMPRADOR", {102}},
        {"one supplier", f(0, 101, false), "COMPRADOR", {101}},
        {"its head office", f(0, 101, true), "COMPRADOR", {100, 101}},
        {"a later period", f(0, 0, false, QDate(2025, 3, 1)), "COMPRADOR", {100}},
        {"a period with nothing", f(0, 0, false, QDate(2025, 6, 16), QDate(2025, 6, 30)), "COMPRADOR", {}},
        {"permitted companies only", f(0, 0, false), "LIMITADO", {100, 101}},
        {"a company not permitted", f(3, 0, false), "LIMITADO", {}},
    };
    for (const Case& c : cases) {
        open(QString::fromLatin1(c.user));
        EXPECT_EQ(run(c.filter).keys(), c.suppliers) << c.name;
    }
}

TEST_F(Scorecard, anOldLineUnreceivedCountsLateAndOverSixtyDays)
{
    const QMap<qint64, QString> rows = run(period(QDate(2024, 1, 1), QDate(2024, 12, 31)));
    EXPECT_EQ(rows.value(102).toStdString(), "1 5.00 1 0 0.00 0.00 0 - - 0 0 5.00 0.00 0.00 0.00 0.00 5.00");
    EXPECT_EQ(rows.size(), 1);
}

TEST_F(Scorecard, eachMoveToAnotherDayIsRecordedWhoeverMakesIt)
{
    const QString history = QStringLiteral(
        "SELECT SEQUENCIA, PREVISAO_ANTERIOR, PREVISAO_NOVA FROM ORVIK_MAT.ORDEM_COMPRA_REPROGRAMACAO"
        " WHERE ANO_ORDEM_COMPRA = :ano AND NUMERO_ORDEM_COMPRA = :numero ORDER BY SEQUENCIA");
    auto moves = [&](int number) {
        db::Query q;
        q.setSql(history);
        q.addField(QStringLiteral("PREVISAO_ANTERIOR"), db::FieldType::Date);
        q.addField(QStringLiteral("PREVISAO_NOVA"), db::FieldType::Date);
        q.paramByName(QStringLiteral("ano")).setAsFloat(2025);
        q.paramByName(QStringLiteral("numero")).setAsFloat(number);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QStringLiteral("%1:%2>%3").arg(q.field(0).asInteger()).arg(q.field(1).asString(), q.field(2).asString());
        return out.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(moves(102), "1:20/04/2025>05/05/2025 2:05/05/2025>20/05/2025");

    // The same day at another time, a first date and a cleared date are no moves.
    db::Query same;
    same.setSql(QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = :data WHERE NUMERO_ORDEM_COMPRA = 104"));
    same.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(QDate(2025, 5, 10), QTime(15, 30)));
    same.execSql();
    moveExpectedDate(2025, 301, QDate(2025, 7, 1));
    db::Query cleared;
    cleared.setSql(QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = NULL WHERE NUMERO_ORDEM_COMPRA = 105"));
    cleared.execSql();
    EXPECT_EQ(moves(104), "");
    EXPECT_EQ(moves(301), "");
    EXPECT_EQ(moves(105), "");

    // A later move counts on; a deleted order takes its record along.
    moveExpectedDate(2025, 106, QDate(2025, 6, 20));
    EXPECT_EQ(moves(106), "1:10/06/2025>20/06/2025");
    for (const char* table : {"ITEM_COMPRA", "ORDEM_COMPRA"}) {
        db::Query remove;
        remove.setSql(QStringLiteral("DELETE FROM ORVIK_MAT.%1 WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 106")
                          .arg(QLatin1String(table)));
        remove.execSql();
    }
    EXPECT_EQ(moves(106), "");
}

TEST_F(Scorecard, theOverviewShowsTheMeasuresOnlyWhenWanted)
{
    const QMap<qint64, QString> alone = run(period(kYearStart, kToday));
    for (const bool wanted : {false, true}) {
        db::Query q;
        followup::prepareSupplierTotalsWithScorecard(q);
        followup::bindSupplierTotals(q, {});
        followup::bindScorecardPeriod(q, kYearStart, kToday, wanted);
        q.open();
        QMap<qint64, QString> rows;
        for (; !q.eof(); q.next())
            rows[q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger()] =
                q.fieldByName(QStringLiteral("VALOR_TOTAL")).asString() + QLatin1Char('|') + measures(q);
        const QString none = QStringList(int(followup::scorecardColumns().size()), QStringLiteral("-")).join(QLatin1Char(' '));
        // The totals cover every sent order, the measures only those of the period that are not written off.
        EXPECT_EQ(rows.value(100), QStringLiteral("291|") + (wanted ? alone.value(100) : none)) << wanted;
        EXPECT_EQ(rows.value(101), QStringLiteral("90|") + (wanted ? alone.value(101) : none)) << wanted;
        EXPECT_EQ(rows.value(102), QStringLiteral("12|") + (wanted ? alone.value(102) : none)) << wanted;
        EXPECT_EQ(rows.size(), 3);
    }
}

} // namespace
