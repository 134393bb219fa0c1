// The demo keeps its showcases whatever its reference date: for each day of the table the scale-1 demo is
// built, every promise of erpdb/DemoData.md is checked, and the strict tour runs over it on that day.
#include "SqlHelpers.h"

#include "erpdb/DemoData.h"
#include "platform/db/Clock.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using erpdbtest::Connection;

namespace {

// Generates a demo database for a given reference day, counts the rows behind each showcase with
// SQL, then starts the host program on the same file as a separate process. Each Day in the table
// becomes one parameterised test: its date goes to the generator and, turned into day numbers,
// into the queries of promises(). The file must be generated first, and the test's own connection
// ends before the host starts. Everything a run writes lies in its own temporary directory, so the
// days share no files.
struct Day {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores only.
    const char* name;
    QDate date;
};

// A year's first day, the end of February in a leap year, month ends of 30 and 31 days, a year's last day,
// a Sunday, and a day more than a year from now.
const Day kDays[] = {
    {"NewYear2028", QDate(2028, 1, 1)},      {"Feb28Leap2028", QDate(2028, 2, 28)},
    {"Feb29Leap2028", QDate(2028, 2, 29)},   {"Mar31_2027", QDate(2027, 3, 31)},
    {"Jun30_2027", QDate(2027, 6, 30)},      {"Dec31_2026", QDate(2026, 12, 31)},
    {"Sunday2027", QDate(2027, 1, 3)},       {"In400Days", db::today().addDays(400)},
};

// Writes a day number as an SQL literal with six decimals: 46753 becomes "46753.000000". SQLite
// reads that as a real and compares it by value with whole day numbers.
std::string num(double v) { return std::to_string(v); }

// Orders with their pending state over approved items, as the follow-up counts them.
const std::string kOrders =
    "WITH S AS (SELECT O.ANO_ORDEM_COMPRA A, O.NUMERO_ORDEM_COMPRA N, O.CODIGO_EMPRESA E, O.CODIGO_FORNECEDOR F,"
    " O.ENVIADA, O.DATA_EMISSAO, O.DATA_BAIXA, O.PREVISAO_ENTREGA, O.REDESPACHO, O.SITUACAO_REDESPACHO,"
    " SUM(MIN(I.QUANTIDADE_RECEBIDA, I.QUANTIDADE)) CAPPED, SUM(I.QUANTIDADE) ORDERED,"
    " MAX(I.QUANTIDADE_RECEBIDA > I.QUANTIDADE) OVER_DELIVERED"
    " FROM ORVIK_MAT__ORDEM_COMPRA O JOIN ORVIK_MAT__ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
    " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1"
    " GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA) ";

// Each promise of the demo as a count that must not be zero, for reference day t (a day number) whose
// previous month starts on day p (write-offs before it lie in closed accounting periods).
std::vector<std::pair<const char*, std::string>> promises(double t, double p)
{
    const std::string T = num(t), P = num(p);
    // CAPPED limits each item to its ordered quantity before summing, so a surplus on one item
    // cannot hide a shortage on another. With two items of 10 ordered and 15 and 5 received,
    // CAPPED is 10 + 5 = 15 against 20 ordered: the order is pending and over-delivered at once,
    // though the plain sum received is also 20.
    const std::string pending = " ENVIADA = 1 AND DATA_BAIXA IS NULL AND CAPPED < ORDERED";
    // Limits the orders to supplier 1 at company 1. It ends in AND, so a condition must follow it.
    const std::string showcase = " F = 1 AND E = 1 AND";
    // Starts a count of supplier 1's items, in whatever company. Unlike kOrders it does not filter
    // on approval, so a query that cares must test I.APROVADO itself.
    const std::string item = "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA I JOIN ORVIK_MAT__ORDEM_COMPRA O"
                             " ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
                             " WHERE O.CODIGO_FORNECEDOR = 1 AND ";
    // A missing expected date makes both comparisons with T null, so such an order counts only
    // under "no expected date"; one expected on the day itself is open, not overdue. The detail's
    // year reaches back 365 days: for 1 January 2028 the limit is 46753 - 365 = 46388, which is 1
    // January 2027. The redispatch query returns the comparison's 1 or 0 instead of a row count,
    // which suits the same "greater than zero" check; its DISTINCT count leaves nulls out.
    return {
        {"open", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + pending + " AND PREVISAO_ENTREGA >= " + T},
        {"overdue", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + pending + " AND PREVISAO_ENTREGA < " + T},
        {"no expected date", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + pending + " AND PREVISAO_ENTREGA IS NULL"},
        {"fully received", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " ENVIADA = 1 AND DATA_BAIXA IS NULL"
                                     " AND CAPPED >= ORDERED AND OVER_DELIVERED = 0"},
        {"over-delivered, closed", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " DATA_BAIXA IS NULL"
                                             " AND CAPPED >= ORDERED AND OVER_DELIVERED = 1"},
        {"over-delivered, pending", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + pending + " AND OVER_DELIVERED = 1"},
        {"written off in a closed period", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " DATA_BAIXA < " + P},
        {"written off in an open period", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " DATA_BAIXA >= " + P +
                                              " AND DATA_BAIXA <= " + T},
        {"unsent", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " ENVIADA = 0"},
        {"older than the detail's year", kOrders + "SELECT COUNT(*) FROM S WHERE" + showcase + " DATA_EMISSAO < " +
                                             num(t - 365)},
        {"redispatch in every situation", "SELECT COUNT(DISTINCT SITUACAO_REDESPACHO) = 5 FROM ORVIK_MAT__ORDEM_COMPRA"
                                          " WHERE CODIGO_FORNECEDOR = 1 AND REDESPACHO = 1"},
        {"future deliveries on a pending order", item + "O.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM"
                                                 " ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA D WHERE D.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)"},
        {"room for future deliveries", item + "O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND I.APROVADO = 1"
                                       " AND O.PREVISAO_ENTREGA >= " + T + " AND I.QUANTIDADE - I.QUANTIDADE_RECEBIDA - IFNULL((SELECT"
                                       " SUM(D.QUANTIDADE) FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA D"
                                       " WHERE D.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA), 0) >= 1"},
        {"size grade", item + "EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA_GRADE G WHERE G.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)"},
        {"lots", item + "EXISTS (SELECT 1 FROM ORVIK_MAT__LOTE_VALIDADE L WHERE L.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA)"},
        {"unapproved item", item + "I.APROVADO IS NULL AND O.ENVIADA = 1"},
        {"note with divergences from orders only",
         "SELECT COUNT(*) FROM ORVIK_MAT__NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = 1 AND EXISTS (SELECT 1 FROM"
         " ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA D WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
         " AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA D WHERE"
         " D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND D.ORIGEM <> 'OC')"},
        {"note with mixed divergences",
         "SELECT COUNT(*) FROM ORVIK_MAT__NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = 1 AND EXISTS (SELECT 1 FROM"
         " ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA D WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
         " AND D.ORIGEM = 'OC') AND EXISTS (SELECT 1 FROM ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA D WHERE"
         " D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND D.ORIGEM <> 'OC')"},
        {"item split over two commitments in the detail's year",
         "SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA I JOIN ORVIK_MAT__ORDEM_COMPRA O"
         " ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"
         " WHERE O.CODIGO_EMPRESA = 2 AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND O.DATA_EMISSAO >= " + num(t - 365) +
         " AND I.TIPO_APLICACAO = 'A' AND I.QUANTIDADE_RECEBIDA < I.QUANTIDADE AND I.APROVADO = 1"
         " AND I.VALOR_TOTAL = ROUND(I.QUANTIDADE * I.VALOR_UNITARIO, 2)"
         " AND (SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA_CUSTO C WHERE C.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA) = 2"
         " AND NOT EXISTS (SELECT 1 FROM ORVIK_MAT__ITEM_COMPRA D WHERE D.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA"
         " AND D.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA AND D.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
         " AND D.ID_ITEM_COMPRA <> I.ID_ITEM_COMPRA)"},
        {"pending order of company 3 in the detail's year",
         kOrders + "SELECT COUNT(*) FROM S WHERE E = 3 AND" + pending + " AND DATA_EMISSAO >= " + num(t - 365)},
    };
}

class DemoDates : public ::testing::TestWithParam<Day> {};

// The promises are checked with EXPECT, so one run names every showcase that is lost on that day,
// and the tour still runs after such a failure.
TEST_P(DemoDates, showcasesHoldAndTheTourShowsThem)
{
    const QDate day = GetParam().date;
    QTemporaryDir dir;
    erpdb::DemoOptions o;
    o.outFile = dir.filePath(QStringLiteral("demo.db"));
    o.today = day;
    // The host gets no date on its command line, so the day has to travel inside the file.
    o.keepToday = true;
    erpdb::generateDemoDatabase(o);

    // Day numbers count from 30 December 1899, which makes 1 January 2028 day 46753. The queries
    // compare them with stored dates, so both must use the same day zero.
    const double t = double(QDate(1899, 12, 30).daysTo(day));
    // Goes to the first of the month before stepping back, so the length of the months plays no
    // part: 31 March 2027 becomes 1 March, then 1 February. January steps into the year before: 1
    // January 2028 gives 1 December 2027.
    const double p = double(QDate(1899, 12, 30).daysTo(QDate(day.year(), day.month(), 1).addMonths(-1)));
    {
        // The inner block ends this connection's life before the host opens the same file.
        Connection db(o.outFile);
        for (const auto& [name, sql] : promises(t, p))
            EXPECT_GT(db.number(sql), 0) << name;
    }

    // The demo keeps its day, so the host sees that day without being told.
    QProcess host;
    // setProcessEnvironment replaces the whole environment, so the copy starts from the system's;
    // the host keeps its search paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value set in the calling shell would be inherited, and the run would no longer show that
    // the day comes from the file.
    env.remove(QStringLiteral("FOLLOWUP_NOW"));
    // Lets Qt run the host's windows on a machine with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(ERP_HOST), {QStringLiteral("--db"), o.outFile, QStringLiteral("--tour"),
                                          dir.filePath(QStringLiteral("pics")), QStringLiteral("--strict-tour")});
    // Waits up to 300000 ms, five minutes. False means the host did not start or did not end in
    // time; there is no exit code to judge then, so the test stops here.
    ASSERT_TRUE(host.waitForFinished(300000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
}

// The generator turns the table's names into test names such as
// Days/DemoDates.showcasesHoldAndTheTourShowsThem/NewYear2028, so a failure tells its day.
INSTANTIATE_TEST_SUITE_P(Days, DemoDates, ::testing::ValuesIn(kDays),
                         [](const ::testing::TestParamInfo<Day>& info) { return std::string(info.param.name); });

} // namespace
