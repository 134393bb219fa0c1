/*
 * Builds the text of the pending-orders statements from shared fragments and sets up the queries
 * that run them. Both reports wrap one UNION ALL of overdue and open orders in the same outer
 * select; they differ in their columns and in their grouping, by order or by item line. A prepare
 * function puts the statement into the query, then declares the date and number fields, then gives
 * the columns their titles. bindReport fills the three parameters after that, before the query is
 * opened. The fragments rely on the table aliases of the FROM clause built here, so renaming one
 * means changing them together.
 */
#include "followup/data/ReportStatements.h"
#include "platform/db/Query.h"
#include <functional>

namespace followup {

namespace {

// The order's index conversion factor (1 when the index has no conversion).
const QString kFactor = QStringLiteral(
    "NVL(ORVIK_FIN.VALOR_INDICE_FUTURO(O.CODIGO_INDICE, "
    "ORVIK_MAT.PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA), "
    "O.DATA_EMISSAO), 1)");
// Received quantity capped at the ordered one, line by line, so that a surplus on one line cannot
// make up for a shortage on another once the lines are summed. With 12 received of 10 and 3 of 5,
// the plain sums are 15 and 15 and the order would look complete; capped, 13 stands against 15 and
// it stays pending.
const QString kReceived =
    QStringLiteral("CASE WHEN I.QUANTIDADE_RECEBIDA > I.QUANTIDADE THEN I.QUANTIDADE ELSE I.QUANTIDADE_RECEBIDA END");
// Days past the expected date: 3 when it was three days ago, 0 when it is today or still to come.
// Without an expected date the subtraction gives NULL and the NVL turns it into 0, so such an
// order counts as open, not overdue.
const QString kDelay = QStringLiteral(
    "NVL(DECODE( SIGN(TRUNC(SYSDATE)-O.PREVISAO_ENTREGA), -1, 0, TRUNC(SYSDATE)-O.PREVISAO_ENTREGA),0)");
// Pending value of the item lines: what is still to come, with IPI, no discounts, no rounding.
const QString kPending = QStringLiteral(
    "SUM((I.QUANTIDADE - %1) * I.VALOR_UNITARIO * (1 + NVL(I.PERCENTUAL_IPI,0)/100)) * %2").arg(kReceived, kFactor);

// The outer select every report statement shares: user, company and supplier headings.
QStringList outer()
{
    // The parenthesis opened on the last line is closed by the ") TMP" that both report functions
    // append. A parameter of 0 prints a fixed heading; any other value takes the heading from the
    // row, where company 3 reads '03 - ' and its name, TRIM removing the blank that TO_CHAR leaves
    // for the sign.
    return {
        QStringLiteral("SELECT TMP.*,"),
        QStringLiteral("       TRIM(USER) USUARIO,"),
        QStringLiteral("       DECODE(:CODIGO_EMPRESA,   0, '0 - Todas', TRIM(TO_CHAR(TMP.CODIGO_EMPRESA,'09'))||' - '||TMP.RAZAO_SOCIAL) CABECALHO_EMPRESA,"),
        QStringLiteral("       DECODE(:FORNECEDOR, 0, '0 - <Todos>', TMP.NOME_FORNECEDOR) FORNECEDOR"),
        QStringLiteral("  FROM ("),
    };
}

// Tables, joins and filters of the detail's order list, without its period and material.
QStringList fromAndFilters()
{
    // A parameter of 0 makes DECODE compare the column with itself, which switches that filter
    // off; the test against the permitted companies still applies then. The purchase process is an
    // outer join because an order may have none. INDICE and GRUPO supply no column, but as inner
    // joins they still drop rows that have no match there.
    return {
        QStringLiteral("  FROM ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral("  JOIN ORVIK_FIN.INDICE D ON D.CODIGO_INDICE = O.CODIGO_INDICE"),
        QStringLiteral("  JOIN ORVIK_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("  JOIN ORVIK_MAT.GRUPO G ON G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"),
        QStringLiteral("  JOIN ORVIK_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA"),
        QStringLiteral("  JOIN ORVIK_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"),
        QStringLiteral("  LEFT JOIN ORVIK_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO"),
        QStringLiteral(" WHERE /* FILTER */"),
        QStringLiteral("       O.ENVIADA = 1"),
        QStringLiteral("   AND I.APROVADO = 1"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR = DECODE(:FORNECEDOR, 0, O.CODIGO_FORNECEDOR, :FORNECEDOR)"),
        QStringLiteral("   AND O.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA,0,O.CODIGO_EMPRESA,:CODIGO_EMPRESA)"),
        QStringLiteral("   AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
    };
}

// The overdue and the open sub-query differ only in their label and their situation test.
QStringList overdueAndOpen(const std::function<QStringList(const QString& label)>& select,
                           const QStringList& groupBy)
{
    const QString pendingNow = QStringLiteral("O.DATA_BAIXA IS NULL AND SUM(%1) < SUM(I.QUANTIDADE)").arg(kReceived);
    QStringList s;
    // The "--" label comments out the rest of its line, so it has to remain a string of its own;
    // joined to the next one it would swallow the start of the select.
    s << QStringLiteral("--VENCIDAS") << select(QStringLiteral("'Vencidas'")) << fromAndFilters() << groupBy;
    // Situation 0 lets through the overdue half, 1 the open half and 2 both. The delay is never
    // NULL, and the tests "> 0" and "<= 0" exclude each other, so no group appears in both halves
    // and UNION ALL needs no duplicate removal. An order expected today has delay 0 and comes out
    // as 'Abertas'.
    s << QStringLiteral("HAVING (:SITUACAO  IN (0,2)) AND %1 > 0 AND %2").arg(kDelay, pendingNow);
    s << QStringLiteral("UNION ALL");
    s << QStringLiteral("--ABERTAS") << select(QStringLiteral("'Abertas'")) << fromAndFilters() << groupBy;
    s << QStringLiteral("HAVING (:SITUACAO  IN (1,2)) AND %1 <= 0 AND %2").arg(kDelay, pendingNow);
    return s;
}

// ROWID alone would separate the orders; the other columns are here because the selects, the
// conversion factor or the HAVING use them outside an aggregate. A new plain order column in a
// select has to be added here too, or the database rejects the statement.
const QString kOrderGroup = QStringLiteral(
    " GROUP BY O.ROWID, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.CODIGO_EMPRESA, E.RAZAO_SOCIAL, O.DATA_EMISSAO,\n"
    "          P.ANO_PROCESSO, P.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL, O.VALOR_TOTAL,\n"
    "          O.CODIGO_INDICE, O.OBSERVACAO_FOLLOWUP, F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, O.DATA_BAIXA");

} // namespace

// The code is padded to two digits, so ordering by the text also orders the companies by code:
// company 3 reads '( 03) ' and its name, ahead of '( 12) '.
QStringList reportCompaniesSql()
{
    return {
        QStringLiteral("SELECT /*PRG# 6247*/ codigo_empresa, '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social"),
        QStringLiteral("  FROM ORVIK_FIS.EMPRESA EMPRESA"),
        QStringLiteral(" WHERE ORVIK.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 0 codigo_empresa, '<Todas>' razao_social FROM DUAL"),
        QStringLiteral(" ORDER BY razao_social"),
    };
}

QStringList syntheticReportSql()
{
    // Called once per half of the union, which keeps the columns of both halves equal in number,
    // order and type. The label arrives already in SQL quotes. QUANTIDADE_PENDENTE is the full
    // ordered quantity; what is still to come is that less QUANTIDADE_RECEBIDA_SOLICITADA.
    auto select = [](const QString& label) {
        return QStringList{
            QStringLiteral("SELECT %1 SITUACAO, O.CODIGO_EMPRESA, E.RAZAO_SOCIAL,").arg(label),
            QStringLiteral("       SUBSTR(O.ANO_ORDEM_COMPRA||'/'||O.NUMERO_ORDEM_COMPRA,0,20) ORDEM_COMPRA,"),
            QStringLiteral("       O.DATA_EMISSAO,"),
            QStringLiteral("       DECODE(P.ANO_PROCESSO, NULL, NULL, SUBSTR(P.ANO_PROCESSO||'/'||P.NUMERO_PROCESSO,0,20)) PROCESSO_COMPRA,"),
            QStringLiteral("       O.PREVISAO_ENTREGA_ORIGINAL, O.PREVISAO_ENTREGA,"),
            QStringLiteral("       %1 ATRASO,").arg(kDelay),
            QStringLiteral("       O.VALOR_TOTAL * %1 VALOR_TOTAL,").arg(kFactor),
            QStringLiteral("       %1 VALOR_PENDENTE,").arg(kPending),
            QStringLiteral("       SUM(I.QUANTIDADE_RECEBIDA) QUANTIDADE_RECEBIDA,"),
            QStringLiteral("       SUM(I.QUANTIDADE) QUANTIDADE_PENDENTE,"),
            QStringLiteral("       SUM(%1) QUANTIDADE_RECEBIDA_SOLICITADA,").arg(kReceived),
            QStringLiteral("       O.OBSERVACAO_FOLLOWUP,"),
            QStringLiteral("       F.CODIGO_FORNECEDOR||' - '||F.RAZAO_SOCIAL NOME_FORNECEDOR,"),
            QStringLiteral("       O.DATA_BAIXA"),
        };
    };
    QStringList sql = outer();
    sql << overdueAndOpen(select, {kOrderGroup});
    sql << QStringLiteral("       ) TMP");
    // NOME_FORNECEDOR and ORDEM_COMPRA are text here, so they sort character by character: '100 -
    // ' comes before '20 - ', and '2024/10' before '2024/9'.
    sql << QStringLiteral(" ORDER BY CODIGO_EMPRESA, NOME_FORNECEDOR, SITUACAO, ORDEM_COMPRA");
    return sql;
}

QStringList analyticReportSql()
{
    // The grouping holds the item's key, so the sums run over a single line. TOTAL covers the
    // pending part, converted: 10 ordered, 4 received, unit price 5, IPI 10% and factor 1 give 6 *
    // 5 * 1.1 = 33. TOTAL_INDICE covers the whole line, unconverted: 55 if its VALOR_TOTAL is 50.
    // VALOR_TOTAL belongs to the order and repeats on its lines, so adding it up over rows counts
    // it several times.
    auto select = [](const QString& label) {
        return QStringList{
            QStringLiteral("SELECT %1 SITUACAO, O.CODIGO_EMPRESA, E.RAZAO_SOCIAL,").arg(label),
            QStringLiteral("       SUBSTR(O.ANO_ORDEM_COMPRA||'/'||O.NUMERO_ORDEM_COMPRA,0,20) ORDEM_COMPRA,"),
            QStringLiteral("       O.DATA_EMISSAO, O.PREVISAO_ENTREGA,"),
            QStringLiteral("       M.NOME MATERIAL,"),
            QStringLiteral("       I.QUANTIDADE,"),
            QStringLiteral("       NVL(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA) UNIDADE_MEDIDA,"),
            QStringLiteral("       SUM(I.QUANTIDADE_RECEBIDA) QUANTIDADE_RECEBIDA,"),
            QStringLiteral("       I.VALOR_UNITARIO,"),
            QStringLiteral("       I.VALOR_TOTAL * NVL(I.PERCENTUAL_IPI,0)/100 VALOR_IPI,"),
            QStringLiteral("       %1 TOTAL,").arg(kPending),
            QStringLiteral("       I.VALOR_UNITARIO UNITARIO_INDICE,"),
            QStringLiteral("       I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100) TOTAL_INDICE,"),
            QStringLiteral("       F.CODIGO_FORNECEDOR||' - '||F.RAZAO_SOCIAL NOME_FORNECEDOR,"),
            QStringLiteral("       SUM(%1) QUANTIDADE_RECEBIDA_SOLICITADA,").arg(kReceived),
            QStringLiteral("       O.VALOR_TOTAL * %1 VALOR_TOTAL,").arg(kFactor),
            QStringLiteral("       %1 ATRASO,").arg(kDelay),
            QStringLiteral("       SUM(I.QUANTIDADE) QUANTIDADE_PENDENTE,"),
            QStringLiteral("       O.DATA_BAIXA, I.ID_ITEM_COMPRA"),
        };
    };
    // One row per approved item of an order, grouped by the item's key: two identical lines of one order
    // stay two rows, each with its own received quantity and total, and the pending test applies to each.
    const QString itemGroup = kOrderGroup + QStringLiteral(
        ",\n          I.ID_ITEM_COMPRA, M.NOME, I.QUANTIDADE, NVL(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA), I.VALOR_UNITARIO,\n"
        "          I.VALOR_TOTAL * NVL(I.PERCENTUAL_IPI,0)/100, I.VALOR_TOTAL * (1 + NVL(I.PERCENTUAL_IPI,0)/100)");
    QStringList sql = outer();
    sql << overdueAndOpen(select, {itemGroup});
    sql << QStringLiteral("       ) TMP");
    sql << QStringLiteral(" ORDER BY CODIGO_EMPRESA, NOME_FORNECEDOR, SITUACAO, ORDEM_COMPRA, MATERIAL, ID_ITEM_COMPRA");
    return sql;
}

namespace {

void declare(db::Query& q, std::initializer_list<const char*> dates, std::initializer_list<const char*> numbers)
{
    // Fields read through the union: their types come from here, not from the first row.
    for (const char* f : dates)
        q.addField(QString::fromLatin1(f), db::FieldType::Date);
    // Numbers carry the layouts' patterns, so an export shows them at the scale the report prints them.
    for (const char* f : numbers) {
        const QString name = QString::fromLatin1(f);
        // The pattern is chosen by column name, and a name without a case of its own gets two
        // decimals. Unit prices keep six, since 0.012345 would otherwise show as 0.01.
        db::Field& field = q.addField(name, db::FieldType::Float);
        if (name == QLatin1String("CODIGO_EMPRESA"))
            field.displayFormat = QStringLiteral("0");
        else if (name == QLatin1String("ATRASO"))
            field.displayFormat = QStringLiteral("#,0");
        else if (name == QLatin1String("VALOR_UNITARIO"))
            field.displayFormat = QStringLiteral("#,0.000000");
        else
            field.displayFormat = QStringLiteral("#,0.00;-#,0.00");
    }
}

// What exports show as the columns' titles; `columns` are the statement's own.
void label(db::Query& q, std::initializer_list<const char*> columns)
{
    static const char* const labels[][2] = {
        {"SITUACAO", "Situação"}, {"CODIGO_EMPRESA", "Empresa"}, {"RAZAO_SOCIAL", "Razão Social"},
        {"ORDEM_COMPRA", "O. Compra"}, {"DATA_EMISSAO", "Emissão"}, {"PROCESSO_COMPRA", "Processo Compra"},
        {"PREVISAO_ENTREGA_ORIGINAL", "Prev. Entrega Original"}, {"PREVISAO_ENTREGA", "Prev. Entrega"},
        {"ATRASO", "Atraso"}, {"VALOR_TOTAL", "Valor Total"}, {"VALOR_PENDENTE", "Valor Pendente"},
        {"QUANTIDADE_RECEBIDA", "Qtde Recebida"}, {"QUANTIDADE_PENDENTE", "Qtde Pendente"},
        {"QUANTIDADE_RECEBIDA_SOLICITADA", "Qtde Recebida Solicitada"}, {"OBSERVACAO_FOLLOWUP", "Observação"},
        {"NOME_FORNECEDOR", "Fornecedor"}, {"DATA_BAIXA", "Data de Baixa"}, {"USUARIO", "Usuário"},
        {"CABECALHO_EMPRESA", "Empresa do Relatório"}, {"FORNECEDOR", "Fornecedor do Relatório"},
        {"MATERIAL", "Material"}, {"QUANTIDADE", "Qtde"}, {"UNIDADE_MEDIDA", "Und"}, {"VALOR_UNITARIO", "Unit."},
        {"VALOR_IPI", "Valor IPI"}, {"TOTAL", "Total"}, {"UNITARIO_INDICE", "Unit. Índice"},
        {"TOTAL_INDICE", "Total Índice"},
    };
    // Runs after declare, so the date and number columns are found here with their types. A column
    // not declared, such as SITUACAO, is added with the default type, and a name missing from the
    // table keeps the title it had.
    for (const char* column : columns) {
        const QString name = QString::fromLatin1(column);
        db::Field* f = q.findField(name);
        if (!f)
            f = &q.addField(name);
        for (const auto& l : labels)
            if (name == QLatin1String(l[0]))
                f->displayLabel = QString::fromUtf8(l[1]);
    }
}

} // namespace

void prepareSyntheticReport(db::Query& q)
{
    q.setSql(syntheticReportSql());
    // The names must match the statement's column aliases exactly; a column added to the select
    // needs an entry here if it is a date or a number, and one in the titles below.
    declare(q, {"DATA_EMISSAO", "PREVISAO_ENTREGA_ORIGINAL", "PREVISAO_ENTREGA", "DATA_BAIXA"},
            {"CODIGO_EMPRESA", "ATRASO", "VALOR_TOTAL", "VALOR_PENDENTE", "QUANTIDADE_RECEBIDA",
             "QUANTIDADE_PENDENTE", "QUANTIDADE_RECEBIDA_SOLICITADA"});
    label(q, {"SITUACAO", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "ORDEM_COMPRA", "DATA_EMISSAO", "PROCESSO_COMPRA",
              "PREVISAO_ENTREGA_ORIGINAL", "PREVISAO_ENTREGA", "ATRASO", "VALOR_TOTAL", "VALOR_PENDENTE",
              "QUANTIDADE_RECEBIDA", "QUANTIDADE_PENDENTE", "QUANTIDADE_RECEBIDA_SOLICITADA", "OBSERVACAO_FOLLOWUP",
              "NOME_FORNECEDOR", "DATA_BAIXA", "USUARIO", "CABECALHO_EMPRESA", "FORNECEDOR"});
}

void prepareAnalyticReport(db::Query& q)
{
    q.setSql(analyticReportSql());
    declare(q, {"DATA_EMISSAO", "PREVISAO_ENTREGA", "DATA_BAIXA"},
            {"CODIGO_EMPRESA", "QUANTIDADE", "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO", "VALOR_IPI", "TOTAL",
             "UNITARIO_INDICE", "TOTAL_INDICE", "QUANTIDADE_RECEBIDA_SOLICITADA", "VALOR_TOTAL", "ATRASO",
             "QUANTIDADE_PENDENTE"});
    // Same order as the statement's columns. ID_ITEM_COMPRA is selected for grouping and sorting
    // but is listed neither here nor in declare, so it gets no title or type from this function.
    label(q, {"SITUACAO", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "ORDEM_COMPRA", "DATA_EMISSAO", "PREVISAO_ENTREGA",
              "MATERIAL", "QUANTIDADE", "UNIDADE_MEDIDA", "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO", "VALOR_IPI", "TOTAL",
              "UNITARIO_INDICE", "TOTAL_INDICE", "NOME_FORNECEDOR", "QUANTIDADE_RECEBIDA_SOLICITADA", "VALOR_TOTAL",
              "ATRASO", "QUANTIDADE_PENDENTE", "DATA_BAIXA", "USUARIO", "CABECALHO_EMPRESA", "FORNECEDOR"});
}

void bindReport(db::Query& q, const ReportFilter& f)
{
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(f.company);
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(f.supplier);
    // The enum's numbers go straight into the statement, where the HAVING clauses test for 0, 1
    // and 2; renumbering the enum would silently change which orders are listed.
    q.paramByName(QStringLiteral("SITUACAO")).setAsFloat(double(int(f.situation)));
}

QVariant supplierName(double code)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL FROM ORVIK_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :codigo"));
    q.paramByName(QStringLiteral("codigo")).setAsFloat(code);
    q.open();
    // No row gives a null value, which a caller can tell apart from a name.
    return q.eof() ? QVariant() : q.field(0).value();
}

} // namespace followup
