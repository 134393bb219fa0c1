/*
 * Builds the supplier scorecard as one SQL statement, assembled from nested text. noteLines() is
 * the source of lineFacts(), that of orderFacts(), and that of supplierMeasures(), so the rows
 * narrow from receipts to lines, orders and suppliers. The result is used alone or joined to the
 * overview's totals, where a parameter can switch it off. The same column list drives the declared
 * fields, their types and their formats, so it has to agree with the aliases in the SQL. A query
 * is prepared first, then bound.
 */
#include "followup/data/SupplierScorecard.h"
#include "followup/data/FollowUpStatements.h"
#include "platform/db/Query.h"

namespace followup {

namespace {

// Quantities are kept with four decimals: sums of receipts are compared with the ordered quantity at that
// scale, never as raw binary sums.
const char* const kQuantityScale = "4";

// The position matters: supplierMeasures() pairs each entry with the delay condition at the same
// index. A bucket added, removed or moved here needs the same change in that list of conditions,
// or values land under the wrong heading or the loop reads beyond the conditions.
const std::vector<ScorecardColumn> kAging = {
    {"PENDENTE_A_VENCER", "A Vencer", ",0.00"},
    {"PENDENTE_1_7", "1 a 7 Dias", ",0.00"},
    {"PENDENTE_8_30", "8 a 30 Dias", ",0.00"},
    {"PENDENTE_31_60", "31 a 60 Dias", ",0.00"},
    {"PENDENTE_MAIS_60", "Mais de 60 Dias", ",0.00"},
};

// Each name must match an alias produced by supplierMeasures(), because the joined statement
// selects the measures by these names. The aging buckets close the list, as they close the SELECT.
std::vector<ScorecardColumn> allColumns()
{
    std::vector<ScorecardColumn> c = {
        {"ORDENS", "Ordens", ",0"},
        {"VALOR_ORDENS", "Valor Ordens", ",0.00"},
        {"LINHAS_AVALIADAS", "Linhas Avaliadas", ",0"},
        {"LINHAS_NO_PRAZO", "Linhas no Prazo", ",0"},
        {"PERC_LINHAS_NO_PRAZO", "% Linhas no Prazo", ",0.00"},
        {"PERC_QTDE_NO_PRAZO", "% Qtde no Prazo", ",0.00"},
        {"LINHAS_RECEBIDAS", "Linhas Recebidas", ",0"},
        {"MEDIA_DIAS_ATRASO", "Média Dias Atraso", ",0.00"},
        {"MAX_DIAS_ATRASO", "Máx. Dias Atraso", ",0"},
        {"REPROGRAMACOES", "Reprogramações", ",0"},
        {"ORDENS_REPROGRAMADAS", "Ordens Reprogramadas", ",0"},
        {"PENDENTE_TOTAL", "Valor Pendente", ",0.00"},
    };
    c.insert(c.end(), kAging.begin(), kAging.end());
    return c;
}

// The format also decides the type: declareMeasures() declares a column shown as ",0" as an
// integer and the others as floats. Giving decimals to a count here therefore changes its field
// type too.
bool isCount(const QString& format) { return format == QLatin1String(",0"); }

// Receipts of the period's lines: one row per line and entry note line (one row with no note for a line
// never received), with the quantity received up to each note in date order. Cancelled notes receive nothing.
QStringList noteLines(bool gated)
{
    // The test for cancelled notes sits in the join and not in the WHERE, where it would also drop
    // lines that have no note. The pending value covers what is still to come, with tax: 100
    // ordered, 40 received, at 10.00 each and 5% IPI, gives 60 * 10 * 1.05 = 630. It repeats on
    // each note row of the line, so it must not be summed at this level.
    QStringList s = {
        QStringLiteral("SELECT O.CODIGO_FORNECEDOR, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_INDICE, O.DATA_EMISSAO,"),
        QStringLiteral("       O.VALOR_TOTAL, O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL,"),
        QStringLiteral("       TRUNC(NVL(O.PREVISAO_ENTREGA_ORIGINAL, O.PREVISAO_ENTREGA)) PROMESSA,"),
        QStringLiteral("       I.ID_ITEM_COMPRA, I.QUANTIDADE,"),
        QStringLiteral("       CASE WHEN I.QUANTIDADE_RECEBIDA < I.QUANTIDADE"),
        QStringLiteral("            THEN (I.QUANTIDADE - I.QUANTIDADE_RECEBIDA) * I.VALOR_UNITARIO * (1 + NVL(I.PERCENTUAL_IPI, 0) / 100)"),
        QStringLiteral("            ELSE 0 END PENDENTE,"),
        QStringLiteral("       TRUNC(N.DATA_ENTRADA) DATA_ENTRADA,"),
        QStringLiteral("       DECODE(N.SEQUENCIAL_NOTA_ENTRADA, NULL, 0, INE.QUANTIDADE) QTDE_NOTA,"),
        QStringLiteral("       SUM(DECODE(N.SEQUENCIAL_NOTA_ENTRADA, NULL, 0, INE.QUANTIDADE))"),
        QStringLiteral("         OVER (PARTITION BY I.ID_ITEM_COMPRA"),
        QStringLiteral("               ORDER BY N.DATA_ENTRADA, INE.SEQUENCIAL_NOTA_ENTRADA, INE.SEQUENCIA) ACUMULADO"),
        QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral("  JOIN ORVIK_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  LEFT JOIN ORVIK_MAT.ITEM_NOTA_ENTRADA INE ON INE.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA"),
        QStringLiteral("  LEFT JOIN ORVIK_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = INE.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("                                     AND N.SITUACAO <> 'C'"),
        QStringLiteral(" WHERE O.DATA_EMISSAO BETWEEN :DATA_INI AND :DATA_FIM"),
        QStringLiteral("   AND O.ENVIADA = 1"),
        QStringLiteral("   AND O.DATA_BAIXA IS NULL"),
        QStringLiteral("   AND I.APROVADO = 1"),
        QStringLiteral("   AND I.QUANTIDADE > 0"),
    };
    // The appended conditions continue the WHERE above, so nothing that ends that clause may be
    // placed before them.
    s << orderChoiceSql();
    // Bound to 0, this is false for every row and the measures come out empty; the statement's
    // text is the same either way.
    if (gated)
        s << QStringLiteral("   AND :INDICADORES = 1");
    return s;
}

// Per line: the quantity received by the first promised date and the day the line was received in full.
QStringList lineFacts(bool gated)
{
    // The same list serves the SELECT and the GROUP BY, so the two cannot drift apart. Grouping by
    // PENDENTE also folds its repeated copies back into one per line.
    const QString orderColumns = QStringLiteral(
        "W.CODIGO_FORNECEDOR, W.ANO_ORDEM_COMPRA, W.NUMERO_ORDEM_COMPRA, W.CODIGO_INDICE, W.DATA_EMISSAO, W.VALOR_TOTAL,"
        " W.PREVISAO_ENTREGA, W.PREVISAO_ENTREGA_ORIGINAL, W.PROMESSA, W.QUANTIDADE, W.PENDENTE");
    QStringList s;
    s << QStringLiteral("SELECT %1,").arg(orderColumns);
    // Example: 100 ordered for the 10th, 60 received on the 8th and 40 on the 12th. The quantity
    // by the promise is 60. A row without a note date fails the comparison and adds 0.
    s << QStringLiteral("       SUM(CASE WHEN W.DATA_ENTRADA <= W.PROMESSA THEN W.QTDE_NOTA ELSE 0 END) QTDE_ATE_PROMESSA,");
    // The line is complete on the earliest day its running total reaches the ordered quantity, the
    // 12th in that example. If it never does, the CASE yields nulls and the day stays null, which
    // the next level reads as not received in full.
    s << QStringLiteral("       MIN(CASE WHEN ROUND(W.ACUMULADO, %1) >= ROUND(W.QUANTIDADE, %1) THEN W.DATA_ENTRADA END) CONCLUSAO")
             .arg(QLatin1String(kQuantityScale));
    s << QStringLiteral("  FROM (");
    s << noteLines(gated);
    s << QStringLiteral("       ) W");
    // The line's id is grouped though not selected. Without it, two lines of one order with equal
    // quantity and pending value would merge into one.
    s << QStringLiteral(" GROUP BY W.ID_ITEM_COMPRA, %1").arg(orderColumns);
    return s;
}

// Per order: its value, delay and moves, and its lines' figures. The source is aliased O so that the
// conversion factor reads the order's columns as everywhere else.
QStringList orderFacts(bool gated)
{
    // This expression stands outside the aggregates, so any column of the order it reads must be
    // in the GROUP BY at the end.
    const QString factor = orderFactorSql();
    // A line is measured once its first promise has passed or it was received in full.
    const QString measured = QStringLiteral("O.PROMESSA IS NOT NULL AND (O.PROMESSA < TRUNC(SYSDATE) OR O.CONCLUSAO IS NOT NULL)");
    const QString received = QStringLiteral("O.PROMESSA IS NOT NULL AND O.CONCLUSAO IS NOT NULL");
    // Both dates were cut to the day, so the difference is in whole days: promised on the 10th and
    // complete on the 13th gives 3. An early line counts 0 and does not offset a late one.
    const QString late = QStringLiteral("CASE WHEN O.CONCLUSAO > O.PROMESSA THEN O.CONCLUSAO - O.PROMESSA ELSE 0 END");
    QStringList s;
    s << QStringLiteral("SELECT O.CODIGO_FORNECEDOR,");
    s << QStringLiteral("       O.VALOR_TOTAL * %1 VALOR_ORDEM,").arg(factor);
    s << QStringLiteral("       %1 FATOR,").arg(factor);
    // Whole days overdue by the current expected date; none without one.
    s << QStringLiteral("       NVL(DECODE(SIGN(TRUNC(SYSDATE) - TRUNC(O.PREVISAO_ENTREGA)), -1, 0,");
    // A future date gives sign -1 and so 0 days. A missing date makes the difference null, which
    // NVL turns into 0, so both fall in the "not yet due" bucket.
    s << QStringLiteral("                  TRUNC(SYSDATE) - TRUNC(O.PREVISAO_ENTREGA)), 0) ATRASO,");
    s << QStringLiteral("       (SELECT COUNT(*) FROM ORVIK_MAT.ORDEM_COMPRA_REPROGRAMACAO R");
    s << QStringLiteral("         WHERE R.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND R.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA) REGISTRADAS,");
    // With either date missing the comparison is not true, and the order counts as not moved.
    s << QStringLiteral("       CASE WHEN TRUNC(O.PREVISAO_ENTREGA) <> TRUNC(O.PREVISAO_ENTREGA_ORIGINAL) THEN 1 ELSE 0 END MOVIDA,");
    s << QStringLiteral("       SUM(CASE WHEN %1 THEN 1 ELSE 0 END) LINHAS_AVALIADAS,").arg(measured);
    // The measured condition need not be repeated: a completion day on or before the promise means
    // both exist, so such a line is already among the measured ones.
    s << QStringLiteral("       SUM(CASE WHEN O.CONCLUSAO <= O.PROMESSA THEN 1 ELSE 0 END) LINHAS_NO_PRAZO,");
    s << QStringLiteral("       SUM(CASE WHEN %1 THEN O.QUANTIDADE ELSE 0 END) QTDE_AVALIADA,").arg(measured);
    // What arrived by the promise is capped at each line's ordered quantity, so a surplus on one
    // line cannot hide a shortage on another. Two lines of 100 with 120 and 60 received count 100
    // + 60, which is 80% and not 90%.
    s << QStringLiteral("       SUM(CASE WHEN %1 THEN CASE WHEN ROUND(O.QTDE_ATE_PROMESSA, %2) > ROUND(O.QUANTIDADE, %2)")
             .arg(measured, QLatin1String(kQuantityScale));
    s << QStringLiteral("                              THEN O.QUANTIDADE ELSE O.QTDE_ATE_PROMESSA END ELSE 0 END) QTDE_NO_PRAZO,");
    s << QStringLiteral("       SUM(CASE WHEN %1 THEN 1 ELSE 0 END) LINHAS_RECEBIDAS,").arg(received);
    // On-time lines add 0 days but are counted in LINHAS_RECEBIDAS, so the supplier's average is
    // over every line received in full, not just the late ones.
    s << QStringLiteral("       SUM(CASE WHEN %1 THEN %2 ELSE 0 END) DIAS_ATRASO,").arg(received, late);
    // There is no ELSE here, so an order without a line received in full gives null, not a maximum
    // of 0 days.
    s << QStringLiteral("       MAX(CASE WHEN %1 THEN %2 END) MAX_DIAS_ATRASO,").arg(received, late);
    s << QStringLiteral("       SUM(O.PENDENTE) PENDENTE");
    s << QStringLiteral("  FROM (");
    s << lineFacts(gated);
    s << QStringLiteral("       ) O");
    s << QStringLiteral(" GROUP BY O.CODIGO_FORNECEDOR, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_INDICE, O.DATA_EMISSAO,");
    s << QStringLiteral("          O.VALOR_TOTAL, O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL");
    return s;
}

// Per supplier: the measures. An order without a recorded move whose expected date differs from its first
// promise was moved before moves were recorded: it counts one.
QStringList supplierMeasures(bool gated)
{
    // Each order's pending value is multiplied by its own factor before the sums, since orders of
    // one supplier may use different indices.
    const QString pending = QStringLiteral("X.PENDENTE * X.FATOR");
    QStringList s;
    s << QStringLiteral("SELECT /*PRG#1640*/ X.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL,");
    s << QStringLiteral("       COUNT(*) ORDENS,");
    s << QStringLiteral("       ROUND(SUM(X.VALOR_ORDEM), 2) VALOR_ORDENS,");
    s << QStringLiteral("       SUM(X.LINHAS_AVALIADAS) LINHAS_AVALIADAS,");
    s << QStringLiteral("       SUM(X.LINHAS_NO_PRAZO) LINHAS_NO_PRAZO,");
    // The percentage is taken over the summed lines, not averaged over orders: 1 of 1 and 1 of 3
    // on time give 2 of 4, or 50%. NULLIF leaves it null when no line was measured, where a zero
    // divisor would fail the whole statement.
    s << QStringLiteral("       ROUND(100 * SUM(X.LINHAS_NO_PRAZO) / NULLIF(SUM(X.LINHAS_AVALIADAS), 0), 2) PERC_LINHAS_NO_PRAZO,");
    s << QStringLiteral("       ROUND(100 * SUM(X.QTDE_NO_PRAZO) / NULLIF(SUM(X.QTDE_AVALIADA), 0), 2) PERC_QTDE_NO_PRAZO,");
    s << QStringLiteral("       SUM(X.LINHAS_RECEBIDAS) LINHAS_RECEBIDAS,");
    s << QStringLiteral("       ROUND(SUM(X.DIAS_ATRASO) / NULLIF(SUM(X.LINHAS_RECEBIDAS), 0), 2) MEDIA_DIAS_ATRASO,");
    s << QStringLiteral("       MAX(X.MAX_DIAS_ATRASO) MAX_DIAS_ATRASO,");
    // Recorded moves win when there are any: 3 records count 3, while no record with a differing
    // date counts 1.
    s << QStringLiteral("       SUM(CASE WHEN X.REGISTRADAS = 0 THEN X.MOVIDA ELSE X.REGISTRADAS END) REPROGRAMACOES,");
    s << QStringLiteral("       SUM(CASE WHEN X.REGISTRADAS > 0 OR X.MOVIDA = 1 THEN 1 ELSE 0 END) ORDENS_REPROGRAMADAS,");
    s << QStringLiteral("       ROUND(SUM(%1), 2) PENDENTE_TOTAL,").arg(pending);
    // ATRASO is a whole number of days, so these ranges leave no gap and do not overlap, and the
    // buckets add up to the pending total apart from rounding. The delay is the order's, so its
    // whole pending value falls in one bucket.
    const char* const buckets[] = {"X.ATRASO <= 0", "X.ATRASO BETWEEN 1 AND 7", "X.ATRASO BETWEEN 8 AND 30",
                                   "X.ATRASO BETWEEN 31 AND 60", "X.ATRASO > 60"};
    // The last bucket takes no comma, because FROM follows it.
    for (size_t k = 0; k < kAging.size(); ++k)
        s << QStringLiteral("       ROUND(SUM(CASE WHEN %1 THEN %2 ELSE 0 END), 2) %3%4")
                 .arg(QLatin1String(buckets[k]), pending, QLatin1String(kAging[k].field),
                      k + 1 < kAging.size() ? QStringLiteral(",") : QString());
    s << QStringLiteral("  FROM (");
    s << orderFacts(gated);
    s << QStringLiteral("       ) X");
    s << QStringLiteral("  JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = X.CODIGO_FORNECEDOR");
    s << QStringLiteral(" GROUP BY X.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL");
    return s;
}

// Goes through the list in its own order, the one in which the SELECT returns the measures.
void declareMeasures(db::Query& q)
{
    for (const ScorecardColumn& c : scorecardColumns())
        q.addField(QString::fromLatin1(c.field),
                   isCount(QString::fromLatin1(c.format)) ? db::FieldType::Integer : db::FieldType::Float);
}

} // namespace

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid.
const std::vector<ScorecardColumn>& scorecardColumns()
{
    static const std::vector<ScorecardColumn> columns = allColumns();
    return columns;
}

const std::vector<ScorecardColumn>& agingColumns() { return kAging; }

// Ungated, so the text has no :INDICADORES parameter and bindScorecard() does not set one. The
// sort is added here because the joined form uses the measures as a subquery.
QStringList scorecardSql()
{
    QStringList s = supplierMeasures(false);
    s << QStringLiteral(" ORDER BY X.CODIGO_FORNECEDOR");
    return s;
}

void prepareScorecard(db::Query& q)
{
    q.setSql(scorecardSql());
    q.addField(QStringLiteral("CODIGO_FORNECEDOR"), db::FieldType::Integer).displayLabel = QStringLiteral("Fornecedor");
    q.addField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String).displayLabel = QStringLiteral("Razão Social");
    declareMeasures(q);
}

// Goes with the statement of prepareScorecard(). With company or supplier 0 the value is still
// bound; the condition in the SQL gives it its meaning.
void bindScorecard(db::Query& q, const ScorecardFilter& f)
{
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(f.company);
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(f.supplier);
    q.paramByName(QStringLiteral("matriz")).setAsFloat(f.headOffice ? 1 : 0);
    q.paramByName(QStringLiteral("data_ini")).setAsDateTime(QDateTime(f.from, QTime(0, 0)));
    q.paramByName(QStringLiteral("data_fim")).setAsDateTime(QDateTime(f.to, QTime(0, 0)));
}

// The left join keeps each supplier of the totals when it has no measures, or when the gate is
// closed; its measure columns are then null. The measures are named one by one, so the supplier's
// code and name from that side are not returned twice.
QStringList supplierTotalsWithScorecardSql()
{
    QStringList measures;
    for (const ScorecardColumn& c : scorecardColumns())
        measures << QStringLiteral("S.") + QLatin1String(c.field);
    QStringList s;
    s << QStringLiteral("SELECT /*PRG#1640*/ T.*, %1").arg(measures.join(QStringLiteral(", ")));
    s << QStringLiteral("  FROM (");
    s << supplierTotalsSql();
    s << QStringLiteral("       ) T");
    s << QStringLiteral("  LEFT JOIN (");
    s << supplierMeasures(true);
    s << QStringLiteral("       ) S ON S.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR");
    return s;
}

// The totals' own preparation runs first and the wider statement is set after it, so that this one
// is the text that stays. The measure fields then follow the totals' fields.
void prepareSupplierTotalsWithScorecard(db::Query& q)
{
    prepareSupplierTotals(q);
    q.setSql(supplierTotalsWithScorecardSql());
    declareMeasures(q);
}

// Sets the period and the gate alone; the other parameters of the totals are left to the caller.
// The dates are bound even when the measures are not wanted, since the statement still contains
// them.
void bindScorecardPeriod(db::Query& q, const QDate& from, const QDate& to, bool wanted)
{
    q.paramByName(QStringLiteral("data_ini")).setAsDateTime(QDateTime(from, QTime(0, 0)));
    q.paramByName(QStringLiteral("data_fim")).setAsDateTime(QDateTime(to, QTime(0, 0)));
    q.paramByName(QStringLiteral("indicadores")).setAsFloat(wanted ? 1 : 0);
}

// Fields that are absent are skipped, so this also works on a query that holds some of the
// measures or none.
void setScorecardFormats(db::Query& q)
{
    for (const ScorecardColumn& c : scorecardColumns())
        if (db::Field* f = q.findField(QString::fromLatin1(c.field))) {
            f->displayFormat = QString::fromLatin1(c.format);
            f->displayLabel = QString::fromUtf8(c.caption);
        }
}

} // namespace followup
