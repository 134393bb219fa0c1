/*
 * Builds the SQL text for the follow-up's supplier overview, one supplier's order list and an
 * order's items, then readies db::Query objects to run it. A caller first has a prepare function
 * set the statement and declare fields, then a bind function fill the parameters by name, then
 * opens the query; the format functions look up fields that the prepare step declares. One index
 * conversion expression is spliced into the overview, the order list and the single-order lookup,
 * so their amounts agree. It refers to the order as O, so each statement that uses it must give
 * ORDEM_COMPRA that alias. Numeric filters share one convention: a bound 0 switches the condition
 * off.
 */
#include "followup/data/FollowUpStatements.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLines.h"

namespace followup {

using db::lines;

namespace {

// The order's index conversion factor (1 when the index has no conversion).
const char* const kFactor =
    "NVL(ORVIK_FIN.VALOR_INDICE_FUTURO(O.CODIGO_INDICE, "
    "ORVIK_MAT.PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA), "
    "O.DATA_EMISSAO), 1)";

} // namespace

// Exposes the same expression the lists splice in, so SQL built elsewhere converts amounts alike.
// The NVL around the lookup turns a missing index value into 1, which leaves an amount unchanged
// when multiplied.
QString orderFactorSql()
{
    return QString::fromLatin1(kFactor);
}

QStringList orderChoiceSql()
{
    // DECODE(:X, 0, column, :X) compares the column with itself when 0 is bound, so the condition
    // holds for each row whose column is not NULL; bound to 5 it becomes column = 5. The 0 = all
    // reading of :FORNECEDOR exists only in the :MATRIZ = 0 branch. With :MATRIZ = 1, FS is the
    // chosen supplier and FM the candidates, matched by the same CGC or the same non-empty
    // CGC_MATRIZ, so the chosen supplier must be a real one.
    return lines({
        "           AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, O.CODIGO_EMPRESA, :CODIGO_EMPRESA)",
        "           AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)",
        "           AND ((:MATRIZ = 0 AND O.CODIGO_FORNECEDOR = DECODE(:FORNECEDOR, 0, O.CODIGO_FORNECEDOR, :FORNECEDOR))",
        "             OR (:MATRIZ = 1 AND O.CODIGO_FORNECEDOR IN (SELECT FM.CODIGO_FORNECEDOR",
        "                                                           FROM ORVIK_MAT.FORNECEDOR FM, ORVIK_MAT.FORNECEDOR FS",
        "                                                          WHERE FS.CODIGO_FORNECEDOR = :FORNECEDOR",
        // An empty head-office tax id names no head office (Oracle reads '' as NULL; SQLite would match it).
        "                                                            AND (FM.CGC = FS.CGC OR (FM.CGC_MATRIZ = FS.CGC_MATRIZ",
        "                                                                                     AND LENGTH(FS.CGC_MATRIZ) > 0)))))",
    });
}

QStringList conversionFactorSql()
{
    // The order table must carry the alias O here, because the spliced expression names O's index,
    // key and issue date.
    return {QStringLiteral("SELECT %1 VALOR_CONVERSAO").arg(QString::fromLatin1(kFactor)),
            QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
            QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = :ano AND O.NUMERO_ORDEM_COMPRA = :numero")};
}

std::optional<double> conversionFactorOf(double year, double number)
{
    db::Query q;
    q.setSql(conversionFactorSql());
    q.paramByName(QStringLiteral("ano")).setAsFloat(year);
    q.paramByName(QStringLiteral("numero")).setAsFloat(number);
    q.open();
    // No row means the order does not exist. An order without a conversion still returns a row,
    // holding 1, so callers can tell the two cases apart.
    if (q.eof())
        return std::nullopt;
    return q.field(0).asFloat();
}

// The inner query yields one row per order and the outer one adds these up per supplier.
// QUANTIDADE carries the order's ROWID, so counting distinct values counts orders.
// QUANTIDADE_PENDENTE carries the order number when the order is not closed and has an approved
// item still short, and NULL otherwise, which COUNT ignores. When nothing is pending that count is
// 0 and the DECODE leaves the delivery date empty.
QStringList supplierTotalsSql()
{
    const QString factor = QString::fromLatin1(kFactor);
    QStringList sql = lines({
        "SELECT /*PRG#1640*/ X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL, X.CIDADE, X.FONE, X.FAX,",
        "       DECODE(COUNT(X.QUANTIDADE_PENDENTE), 0, NULL, MIN(X.DATA_ENTREGA)) DATA_ENTREGA,",
        "       COUNT(DISTINCT X.QUANTIDADE) QUANTIDADE,",
        "       COUNT(DISTINCT X.QUANTIDADE_PENDENTE) QUANTIDADE_PENDENTE,",
        "       SUM(X.VALOR_TOTAL) VALOR_TOTAL,",
        "       ROUND(SUM(X.VALOR_PENDENTE), 2) VALOR_PENDENTE",
        "  FROM (SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.CIDADE, F.FONE, F.FAX,",
        "               O.ROWID QUANTIDADE,",
        "               O.PREVISAO_ENTREGA DATA_ENTREGA,",
        "               CASE WHEN O.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM ORVIK_MAT.ITEM_COMPRA IP",
        "                          WHERE IP.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA",
        "                            AND IP.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA",
        "                            AND IP.APROVADO = 1",
        "                            AND IP.QUANTIDADE_RECEBIDA < IP.QUANTIDADE)",
        "                    THEN O.NUMERO_ORDEM_COMPRA END QUANTIDADE_PENDENTE,",
    });
    // The order's own total is converted here, once per order. This works because the inner query
    // does not join the items: a join would repeat the total for each item and inflate the
    // supplier's sum.
    sql << QStringLiteral("               O.VALOR_TOTAL * %1 VALOR_TOTAL,").arg(factor);
    // Values what is still to come: 10 ordered, 4 received, unit price 5.00 and 10% IPI give 6 * 5
    // * 1.10 = 33.00 before the factor. Items received in full or beyond are left out, so a
    // surplus on one item cannot reduce another's pending value. A closed order, or one with
    // nothing short, yields NULL, which the outer SUM skips.
    sql << lines({
        "               CASE WHEN O.DATA_BAIXA IS NULL THEN",
        "                 (SELECT SUM((IP.QUANTIDADE - IP.QUANTIDADE_RECEBIDA) * IP.VALOR_UNITARIO * (1 + NVL(IP.PERCENTUAL_IPI, 0) / 100))",
        "                    FROM ORVIK_MAT.ITEM_COMPRA IP",
        "                   WHERE IP.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA",
        "                     AND IP.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA",
        "                     AND IP.APROVADO = 1",
        "                     AND IP.QUANTIDADE_RECEBIDA < IP.QUANTIDADE)",
    });
    sql << QStringLiteral("                 * %1 END VALOR_PENDENTE").arg(factor);
    sql << lines({
        "          FROM ORVIK_MAT.ORDEM_COMPRA O",
        "          JOIN ORVIK_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE",
        "          JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR",
        "          LEFT JOIN ORVIK_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO",
        "         WHERE O.ENVIADA = 1",
    });
    // These lines begin with AND, so they must come after a WHERE that already has a condition,
    // here O.ENVIADA = 1.
    sql << orderChoiceSql();
    // The material filter is an EXISTS and not a join, so an order with three matching items still
    // gives one row. Even with :MATERIAL = 0 the order needs at least one item whose material and
    // group exist.
    sql << lines({
        "           AND EXISTS (SELECT 1",
        "                         FROM ORVIK_MAT.ITEM_COMPRA I",
        "                         JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "                         JOIN ORVIK_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
        "                        WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA",
        "                          AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA",
        "                          AND I.CODIGO_MATERIAL = DECODE(:MATERIAL, 0, I.CODIGO_MATERIAL, :MATERIAL))",
        "       ) X",
        " GROUP BY X.CODIGO_FORNECEDOR, X.RAZAO_SOCIAL, X.CIDADE, X.FONE, X.FAX",
        // A listing ends its order with the row's key, so both engines list the same rows alike.
        " ORDER BY X.CODIGO_FORNECEDOR",
    });
    return sql;
}

QStringList companiesSql()
{
    // The code is padded to two digits, so company 3 reads as "(03) " followed by its name; TRIM
    // drops the blank TO_CHAR reserves for the sign. The extra row has code 0, the value the
    // company filters treat as no restriction. ORDER BY 2 sorts the whole union by the text
    // column.
    return lines({
        "SELECT /*PRG#1640*/ codigo_empresa, '(' || TRIM(TO_CHAR(codigo_empresa, '09')) || ') ' || razao_social razao_social",
        "  FROM orvik_fis.empresa",
        " WHERE orvik.permissao_empresa(codigo_empresa) = 1",
        "UNION ALL",
        "SELECT 0 codigo_empresa, '<Todos>' razao_social FROM DUAL",
        " ORDER BY 2",
    });
}

// Joins three variants of one grouped query with UNION ALL, then wraps them to add totals and
// reminder data. Each variant's HAVING tests its own flag, so a flag bound to 0 empties that group
// while the statement text stays the same. The groups exclude one another: an order still short is
// either at most on time or late, and a closed or fully received one goes to the third. UNION ALL
// therefore does not list an order twice.
QStringList supplierOrdersSql()
{
    const QString factor = QString::fromLatin1(kFactor);
    // Caps an item's receipts at its ordered quantity, so that a surplus does not hide a shortage.
    // With items of 10 and 5 ordered and 12 and 3 received, the raw sum is 15 of 15 and would look
    // complete; the capped sum is 13 of 15, still pending.
    const QString received =
        QStringLiteral("CASE WHEN I.QUANTIDADE_RECEBIDA > I.QUANTIDADE THEN I.QUANTIDADE ELSE I.QUANTIDADE_RECEBIDA END");
    // Days late, never below 0: an order expected three days ago gives 3, one expected next week
    // gives 0. A missing expected date makes the difference NULL, which NVL turns into 0, so such
    // an order counts as not late and falls in the open group.
    const QString delay = QStringLiteral(
        "NVL(DECODE( SIGN(TRUNC(SYSDATE)-O.PREVISAO_ENTREGA), -1, 0, TRUNC(SYSDATE)-O.PREVISAO_ENTREGA),0)");

    // The columns every group shares; the delay and the pending value differ per group.
    auto group = [&](const QString& label, const QString& delayColumn, const QString& pending,
                     const QString& having) {
        // All three variants must return the same columns in the same order for the union to work,
        // so a column is added here once for all. One that is not aggregated must also go into the
        // GROUP BY below.
        QStringList s;
        // The label is an SQL line comment and needs a line of its own: were the list joined
        // without line breaks, everything after it would be commented out.
        s << label;
        s << QStringLiteral("SELECT O.ROWID ID, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA,");
        // Gives a text key such as 2024/153. Oracle treats the start position 0 as 1, so the text
        // is taken from its first character.
        s << QStringLiteral("       SUBSTR(O.ANO_ORDEM_COMPRA||'/'||O.NUMERO_ORDEM_COMPRA,0,20) ORDEM_COMPRA,");
        s << QStringLiteral("       O.NUMERO_ORDEM DOCUMENTO, O.CODIGO_EMPRESA, O.DATA_EMISSAO,");
        // The purchase process is outer joined and may be absent; the DECODE then returns NULL
        // where plain concatenation would show a lone slash.
        s << QStringLiteral("       DECODE(P.ANO_PROCESSO, NULL, NULL, SUBSTR(P.ANO_PROCESSO||'/'||P.NUMERO_PROCESSO,0,20)) PROCESSO_COMPRA,");
        s << QStringLiteral("       O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL,");
        s << QStringLiteral("       %1 ATRASO,").arg(delayColumn);
        // The order total is a grouping column and is not summed, so joining several items does
        // not multiply it.
        s << QStringLiteral("       O.VALOR_TOTAL * %1 VALOR_TOTAL,").arg(factor);
        s << QStringLiteral("       %1 VALOR_PENDENTE,").arg(pending);
        s << QStringLiteral("       SUM(I.QUANTIDADE_RECEBIDA) QUANTIDADE_RECEBIDA,");
        s << QStringLiteral("       SUM(%1) QUANTIDADE_RECEBIDA_SOLICITADA,").arg(received);
        // This column holds the ordered quantity of the order's listed items, with receipts not
        // taken off. Comparing it with the capped receipts above shows how much of the order has
        // arrived.
        s << QStringLiteral("       SUM(I.QUANTIDADE) QUANTIDADE_PENDENTE,");
        s << QStringLiteral("       D.DESCRICAO DESCRICAO_INDICE, O.VALOR_TOTAL VALOR_INDICE,");
        s << QStringLiteral("       %1 VALOR_CONVERSAO,").arg(factor);
        s << QStringLiteral("       O.DATA_BAIXA, O.USUARIO_BAIXA, O.JUSTIFICATIVA_BAIXA,");
        s << QStringLiteral("       SUBSTR(O.OBSERVACAO_FOLLOWUP, 1, 250) OBSERVACAO_FOLLOWUP,");
        s << QStringLiteral("       O.ID_INTEGRACAO,");
        s << QStringLiteral("       DECODE(O.SITUACAO_REDESPACHO, 'P', 'Aguardando', 'F', 'Conferência Física', 'A', 'Aceito',");
        s << QStringLiteral("              'R', 'Recusado', 'C', 'Concluído', NULL) SITUACAO_REDESPACHO,");
        s << QStringLiteral("       0 SEL,");
        s << QStringLiteral("       F.E_MAIL, F.RAZAO_SOCIAL NOME_FORNECEDOR, F.ID_ENTIDADE,");
        s << QStringLiteral("       E.RAZAO_SOCIAL, E.FONE, E.ENDERECO ||' '|| E.NUMERO ENDERECO_EMPRESA,");
        s << QStringLiteral("       E.E_MAIL_COMPRADOR, E.SMTP HOST_SMTP, E.PORTA PORTA_SMTP, E.SMTP HOST_POP3, E.POP3 PORTA_POP3,");
        s << QStringLiteral("       E.POSSUI_CONEXAO_SEGURA_SSL, E.UTILIZA_AUTENTICACAO_SERVIDOR, E.GRAVAR_SENHA_AUTENTICACAO,");
        s << QStringLiteral("       E.SENHA_AUTENTICACAO");
        s << QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O");
        s << QStringLiteral("  JOIN ORVIK_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE");
        s << QStringLiteral("  JOIN ORVIK_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA");
        s << QStringLiteral("  JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL");
        s << QStringLiteral("  JOIN ORVIK_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO");
        s << QStringLiteral("  JOIN ORVIK_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA");
        s << QStringLiteral("  JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR");
        s << QStringLiteral("  LEFT JOIN ORVIK_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO");
        // The material filter drops item rows before grouping. With a material chosen, the
        // quantities, the pending value and the pending test cover that material's items alone,
        // while VALOR_TOTAL remains that of the whole order.
        s << QStringLiteral(" WHERE M.CODIGO_MATERIAL   = DECODE(:CODIGO_MATERIAL,0,M.CODIGO_MATERIAL,:CODIGO_MATERIAL)");
        s << QStringLiteral("   /* FILTER */");
        s << QStringLiteral("   AND O.DATA_EMISSAO BETWEEN :DATA_INI AND :DATA_FIM");
        s << QStringLiteral("   AND O.ENVIADA = 1");
        s << QStringLiteral("   AND I.APROVADO = 1");
        s << QStringLiteral("   AND O.CODIGO_FORNECEDOR = :FORNECEDOR");
        s << QStringLiteral("   AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,O.CODIGO_EMPRESA,:CODIGO_EMPRESA)");
        s << QStringLiteral("   AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)");
        // ROWID already makes one group per order. The other columns are listed because the SELECT
        // or the HAVING uses them outside an aggregate, including the four that the conversion
        // expression reads.
        s << QStringLiteral(" GROUP BY O.ROWID, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.CODIGO_EMPRESA,");
        s << QStringLiteral("          O.DATA_EMISSAO, P.ANO_PROCESSO, P.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL,");
        s << QStringLiteral("          O.VALOR_TOTAL, O.CODIGO_INDICE, D.DESCRICAO, O.DATA_BAIXA, O.USUARIO_BAIXA, O.JUSTIFICATIVA_BAIXA,");
        s << QStringLiteral("          SUBSTR(O.OBSERVACAO_FOLLOWUP, 1, 250), O.ID_INTEGRACAO, O.SITUACAO_REDESPACHO,");
        s << QStringLiteral("          F.E_MAIL, F.RAZAO_SOCIAL, F.ID_ENTIDADE, E.RAZAO_SOCIAL, E.FONE, E.ENDERECO, E.NUMERO,");
        s << QStringLiteral("          E.E_MAIL_COMPRADOR, E.SMTP, E.PORTA, E.POP3, E.POSSUI_CONEXAO_SEGURA_SSL,");
        s << QStringLiteral("          E.UTILIZA_AUTENTICACAO_SERVIDOR, E.GRAVAR_SENHA_AUTENTICACAO, E.SENHA_AUTENTICACAO");
        s << having;
        return s;
    };

    // Pending value of the open group, with tax and both discounts. For 10 ordered, 4 received,
    // price 5.00, 10% IPI, 5% discount, a fixed discount of 1.00 and a factor of 2: 6 * 5 * 1.10 *
    // 0.95 = 31.35, less 1.00 is 30.35, times 2 is 60.70. A missing percentage discount multiplies
    // by 1.
    const QString openPending = QStringLiteral(
        "ROUND(SUM(((I.QUANTIDADE - %1) * I.VALOR_UNITARIO * (1 + NVL(I.PERCENTUAL_IPI,0)/100)"
        " * DECODE(NVL(I.DESCONTO_PERCENTUAL,0), 0, 1, 1 - I.DESCONTO_PERCENTUAL/100)) - NVL(I.VALOR_DESCONTO,0))"
        " * %2, 2)").arg(received, factor);
    // The overdue group takes tax into account but no discounts, and does not round; the item in
    // the example above gives 33.00 * 2 = 66.00 here.
    const QString overduePending = QStringLiteral(
        "SUM((I.QUANTIDADE - %1) * I.VALOR_UNITARIO * (1 + NVL(I.PERCENTUAL_IPI,0)/100)) * %2").arg(received, factor);
    // Shared by the open and overdue HAVING clauses; the closed group tests the opposite, so a
    // change here needs the matching change there.
    const QString pendingNow = QStringLiteral("O.DATA_BAIXA IS NULL AND SUM(%1) < SUM(I.QUANTIDADE)").arg(received);

    QStringList sql;
    sql << QStringLiteral("SELECT /*PRG#1590*/ Q.*,");
    // OVER() with no partition runs across the whole result, so these totals repeat on each row
    // and can be read from whichever row is current. Closed orders take part in the average with a
    // delay of 0: delays of 0, 3 and 5 average 2.67 and show as 2.
    sql << QStringLiteral("       COUNT(DISTINCT ID)    OVER() QUANTIDADE_ORDENS,");
    sql << QStringLiteral("       TRUNC(AVG(ATRASO)OVER())     ATRASO_MEDIO,");
    sql << QStringLiteral("       SUM(VALOR_TOTAL)      OVER() VALOR_TOTAL_GERAL,");
    sql << QStringLiteral("       SUM(VALOR_PENDENTE)   OVER() VALOR_PENDENTE_GERAL,");
    // The order's last reminder to the supplier (sent or queued): its date, and its level.
    const QString reminders = QStringLiteral(
        "FROM ORVIK_MAT.LEMBRETE_FOLLOW_UP %1 JOIN ORVIK_MAT.LEMBRETE_FOLLOW_UP_ITEM %1I"
        " ON %1I.ID_LEMBRETE_FOLLOW_UP = %1.ID_LEMBRETE_FOLLOW_UP"
        " WHERE %1I.ANO_ORDEM_COMPRA = Q.ANO_ORDEM_COMPRA AND %1I.NUMERO_ORDEM_COMPRA = Q.NUMERO_ORDEM_COMPRA"
        " AND %1.SITUACAO IN ('E', 'F')");
    sql << QStringLiteral("       (SELECT MAX(L.NIVEL) %1").arg(reminders.arg(QStringLiteral("L")));
    sql << QStringLiteral("           AND L.DATA_ENVIO = (SELECT MAX(LU.DATA_ENVIO) %1)) NIVEL_LEMBRETE,")
               .arg(reminders.arg(QStringLiteral("LU")));
    sql << QStringLiteral("       (SELECT MAX(LU.DATA_ENVIO) %1) DATA_LEMBRETE").arg(reminders.arg(QStringLiteral("LU")));
    sql << QStringLiteral("  FROM (");
    sql << group(QStringLiteral("--ABERTAS"), delay, openPending,
                 QStringLiteral("HAVING :ABERTO = 1 AND %1 <= 0 AND %2").arg(delay, pendingNow));
    sql << QStringLiteral("UNION ALL");
    sql << group(QStringLiteral("--VENCIDAS"), delay, overduePending,
                 QStringLiteral("HAVING :VENCIDO  = 1 AND %1 > 0 AND %2").arg(delay, pendingNow));
    sql << QStringLiteral("UNION ALL");
    // A closed order has no delay and no pending value. The CAST gives the NULL a numeric type
    // that matches the other two variants, and the overall SUM skips it.
    sql << group(QStringLiteral("--BAIXADAS"), QStringLiteral("0"), QStringLiteral("CAST(NULL AS NUMBER)"),
                 QStringLiteral("HAVING :BAIXADOS  = 1 AND (O.DATA_BAIXA IS NOT NULL OR SUM(%1) >= SUM(I.QUANTIDADE))")
                     .arg(received));
    sql << QStringLiteral("       ) Q");
    // Sorting happens after the union, so the three groups come out mixed, by order year and
    // number.
    sql << QStringLiteral(" ORDER BY Q.ANO_ORDEM_COMPRA, Q.NUMERO_ORDEM_COMPRA");
    return sql;
}

// Returns amounts both converted by :VALOR_CONVERSAO and in the order's index. An item total of
// 100 with 10% IPI, 5% discount, a fixed discount of 2 and a factor of 2 gives VALOR_TOTAL 100 *
// 1.10 * 0.95 * 2 - 2 = 207, and TOTAL_INDICE 104.50 - 2 = 102.50. The last two counts run over
// the whole result and repeat on each row; with a material chosen they count that material's items
// alone.
QStringList orderItemsSql()
{
    return lines({
        "SELECT /*PRG#1590*/ I.CODIGO_MATERIAL, M.NOME,",
        "       NVL(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA) CODIGO_UNIDADE_MEDIDA,",
        "       I.QUANTIDADE, I.QUANTIDADE_RECEBIDA,",
        "       I.QUANTIDADE - I.QUANTIDADE_RECEBIDA QUANTIDADE_PENDENTE,",
        "       I.VALOR_UNITARIO * :Valor_Conversao VALOR_UNITARIO,",
        "       I.VALOR_TOTAL * NVL(I.PERCENTUAL_IPI,0)/100 * :VALOR_CONVERSAO IPI_VALOR_TOTAL,",
        "       ROUND(I.VALOR_TOTAL * NVL(I.DESCONTO_PERCENTUAL,0)/100 * :VALOR_CONVERSAO, 2) + NVL(I.VALOR_DESCONTO,0) DESCONTO_CALCULADO,",
        "       ROUND(I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100)",
        "             * DECODE(NVL(I.DESCONTO_PERCENTUAL,0), 0, 1, 1 - I.DESCONTO_PERCENTUAL/100) * :VALOR_CONVERSAO, 2)",
        "         - NVL(I.VALOR_DESCONTO,0) VALOR_TOTAL,",
        "       I.VALOR_UNITARIO UNITARIO_INDICE,",
        "       I.VALOR_UNITARIO * NVL(I.PERCENTUAL_IPI,0)/100 IPI_VALOR_UNITARIO,",
        "       I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100)",
        "         * DECODE(NVL(I.DESCONTO_PERCENTUAL,0), 0, 1, 1 - I.DESCONTO_PERCENTUAL/100) - NVL(I.VALOR_DESCONTO,0) TOTAL_INDICE,",
        "       I.ID_ITEM_COMPRA, F.LOTE_VALIDADE_COMPRA,",
        "       I.NUMERO_ORDEM_COMPRA ORDEM_COMPRA,",
        "       sum(case when ((I.quantidade - I.quantidade_recebida) > 0) then 1 else 0 end) over() TOTAL_ITEM_PENDENTE,",
        "       count(1) over() TOTAL_ITEM_COMPRADO",
        "  FROM ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.MATERIAL M, ORVIK_MAT.FAMILIA F, ORVIK_MAT.GRUPO G",
        " WHERE I.Ano_Ordem_Compra           = :ano_compra",
        "   AND I.Numero_Ordem_Compra        = :ordem_compra",
        "   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "   AND F.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
        "   AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA",
        "   AND G.CODIGO_GRUPO = M.CODIGO_GRUPO",
        "   AND I.APROVADO = 1",
        "   AND M.CODIGO_MATERIAL   = DECODE(:CODIGO_MATERIAL,0,M.CODIGO_MATERIAL,:CODIGO_MATERIAL)",
        "   /* Filter */",
        " ORDER BY M.Nome, I.ID_ITEM_COMPRA",
    });
}

// Writes PREVISAO_ENTREGA alone; PREVISAO_ENTREGA_ORIGINAL, which the order list shows beside it,
// is left as it was. The order's key is bound through the OLD_ names.
QStringList expectedDateUpdateSql()
{
    return lines({
        "UPDATE ORVIK_MAT.ORDEM_COMPRA",
        "   SET PREVISAO_ENTREGA = :PREVISAO_ENTREGA",
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA",
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA",
    });
}

// Must run before bindSupplierTotals, which looks up this statement's parameters by name.
void prepareSupplierTotals(db::Query& q)
{
    q.setSql(supplierTotalsSql());
    q.addField(QStringLiteral("DATA_ENTREGA"), db::FieldType::Date);
    for (const char* f : {"VALOR_TOTAL", "VALOR_PENDENTE"})
        q.addField(QString::fromLatin1(f), db::FieldType::Float);
}

void prepareSupplierOrders(db::Query& q)
{
    q.setSql(supplierOrdersSql());
    for (const char* f : {"DATA_EMISSAO", "PREVISAO_ENTREGA", "PREVISAO_ENTREGA_ORIGINAL", "DATA_BAIXA"})
        q.addField(QString::fromLatin1(f), db::FieldType::Date);
    // Declared with a time part, unlike the order's own dates: the reminder level is found by
    // comparing exact sending times, though the list format shows the day alone.
    q.addField(QStringLiteral("DATA_LEMBRETE"), db::FieldType::DateTime);
    q.addField(QStringLiteral("NIVEL_LEMBRETE"), db::FieldType::Integer);
    // Computed numbers: the first row may hold a whole number, later rows fractions.
    for (const char* f : {"ATRASO", "VALOR_TOTAL", "VALOR_PENDENTE", "VALOR_CONVERSAO", "VALOR_INDICE",
                          "QUANTIDADE_RECEBIDA", "QUANTIDADE_RECEBIDA_SOLICITADA", "QUANTIDADE_PENDENTE",
                          "ATRASO_MEDIO", "VALOR_TOTAL_GERAL", "VALOR_PENDENTE_GERAL"})
        q.addField(QString::fromLatin1(f), db::FieldType::Float);
}

void prepareOrderItems(db::Query& q)
{
    q.setSql(orderItemsSql());
    for (const char* f : {"QUANTIDADE", "QUANTIDADE_RECEBIDA", "QUANTIDADE_PENDENTE", "VALOR_UNITARIO", "IPI_VALOR_TOTAL",
                          "DESCONTO_CALCULADO", "VALOR_TOTAL", "UNITARIO_INDICE", "IPI_VALOR_UNITARIO", "TOTAL_INDICE"})
        q.addField(QString::fromLatin1(f), db::FieldType::Float);
}

// The names here differ in letter case from those in the SQL, so the binding relies on a lookup
// that ignores case. A parameter used several times in the text is set once.
void bindSupplierTotals(db::Query& q, const OverviewFilter& f)
{
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(f.company);
    q.paramByName(QStringLiteral("Material")).setAsFloat(f.material);
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(f.supplier);
    q.paramByName(QStringLiteral("matriz")).setAsFloat(f.headOffice ? 1 : 0);
}

// Each group flag becomes the 1 or 0 its HAVING compares; with all three false the list is empty.
// Supplier has no "all" value here: the statement compares it directly, so 0 does not widen the
// list as it does for company and material.
void bindSupplierOrders(db::Query& q, const DetailFilter& f)
{
    q.paramByName(QStringLiteral("fornecedor")).setAsFloat(f.supplier);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(f.company);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(f.material);
    // Both bounds are bound at midnight, and BETWEEN includes them, so the last day is covered for
    // issue dates stored without a time.
    q.paramByName(QStringLiteral("data_ini")).setAsDateTime(QDateTime(f.from, QTime(0, 0)));
    q.paramByName(QStringLiteral("data_fim")).setAsDateTime(QDateTime(f.to, QTime(0, 0)));
    q.paramByName(QStringLiteral("vencido")).setAsFloat(f.overdue ? 1 : 0);
    q.paramByName(QStringLiteral("Aberto")).setAsFloat(f.open ? 1 : 0);
    q.paramByName(QStringLiteral("Baixados")).setAsFloat(f.closed ? 1 : 0);
}

// All four values are doubles, so swapping year and number still compiles. Conversion multiplies
// the converted columns, and 1 leaves them equal to the index amounts before rounding; material 0
// lists all the order's approved items.
void bindOrderItems(db::Query& q, double year, double number, double conversion, double material)
{
    q.paramByName(QStringLiteral("ordem_compra")).setAsFloat(number);
    q.paramByName(QStringLiteral("ano_compra")).setAsFloat(year);
    q.paramByName(QStringLiteral("valor_conversao")).setAsFloat(conversion);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
}

// A field the query lacks is skipped silently, so a mistyped name shows up as a missing format and
// not as an error. The field must exist by then, declared or created on opening.
static void setFormat(db::Query& q, const char* field, const char* format)
{
    if (db::Field* f = q.findField(QString::fromLatin1(field)))
        f->displayFormat = QString::fromLatin1(format);
}

void setSupplierTotalsFormats(db::Query& q)
{
    setFormat(q, "VALOR_TOTAL", ",0.00");
    setFormat(q, "VALOR_PENDENTE", ",0.00");
}

void setOrderListFormats(db::Query& q)
{
    for (const char* f : {"VALOR_TOTAL", "VALOR_PENDENTE", "VALOR_TOTAL_GERAL", "VALOR_PENDENTE_GERAL", "VALOR_INDICE"})
        setFormat(q, f, ",0.00");
    setFormat(q, "ATRASO_MEDIO", ",#.##");
    setFormat(q, "ATRASO", ",#.##");
    setFormat(q, "DATA_LEMBRETE", "dd/mm/yyyy");
}

// The converted unit price keeps six decimals, since multiplying by the factor can leave digits
// that two decimals would hide; the other amounts and quantities show two.
void setItemFormats(db::Query& q)
{
    setFormat(q, "VALOR_UNITARIO", ",0.000000");
    for (const char* f : {"VALOR_TOTAL", "QUANTIDADE", "QUANTIDADE_RECEBIDA", "TOTAL_INDICE", "UNITARIO_INDICE",
                          "IPI_VALOR_TOTAL", "IPI_VALOR_UNITARIO", "DESCONTO_CALCULADO"})
        setFormat(q, f, ",0.00");
}

} // namespace followup
