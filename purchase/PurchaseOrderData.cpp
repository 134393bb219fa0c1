/*
 * Builds the Oracle statements for purchase orders, their items, the size-grade lines and the
 * stock panel, and applies the rules on order data that need no window. The functions ending in
 * Sql only return text; the prepare and format functions load that text into a caller's query and
 * set up its fields. The rules from itemsTotal on run their own short queries or work on values
 * passed in. Nothing is kept between calls, so rows, edit buffers and transactions belong to the
 * callers. Totals are computed from stored rows, so item changes must reach the database before
 * itemsTotal, orderIpi or storeSizeGradeQuantity is called.
 */
#include "purchase/PurchaseOrderData.h"
#include "purchase/ItemValue.h"
#include "purchase/SqlLines.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace purchase {

namespace msg {
// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what let the screens link to these texts.
const QString semDireito = QStringLiteral("Usuário sem direito para esta operação !");
// TRecordEditor::ExcluiRegistro asks the same question with its own literal, so a change of
// wording here does not reach it.
const QString excluirRegistro = QStringLiteral("Deseja excluir registro?");
const QString transportadoraInativa = QStringLiteral(
    "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ");
const QString percentualPagamento = QStringLiteral("ATENÇÃO: A soma dos percentuais de pagamento é diferente de 100% !");
// Differs from materialInvalidoItem only by the word "de", so the two are separate constants and a
// change to one leaves the other as it was.
const QString materialInvalido =
    QStringLiteral("Material inválido ou não cadastrado.Verifique se sua forma compra é direta !");
const QString distribuicaoCusto =
    QStringLiteral("Existe Distribuição de Custo para este Item.\nExclua essa Distribuição antes de excluir o registro.");
const QString advertencia = QStringLiteral(".:: Advertência ::.");
const QString materialInvalidoItem =
    QStringLiteral("Material inválido ou não cadastrado.Verifique se sua forma de compra é direta !");
const QString aplicacaoDireta = QStringLiteral("Para o material informado, o tipo de Aplicação deve ser Direta.");
const QString loteDivergente = QStringLiteral("Quantidade de compra divergente da quantidade do Lote!");
// TRecordEditor::FormCloseQuery repeats this text as a literal; keep the two in step.
const QString dadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
} // namespace msg

namespace {

// "T1, T2, ... T15" with a pattern per size: %1 is the size number.
QString perSize(const QString& pattern, const QString& separator)
{
    // arg() replaces each %1 in the pattern, so "T%1 = :T%1" gives "T1 = :T1" for size 1. The
    // separator goes between entries only: a statement that continues after the list must add its
    // own comma.
    QStringList parts;
    for (int n = 1; n <= 15; ++n)
        parts << pattern.arg(n);
    return parts.join(separator);
}

} // namespace

// Currency index, supplier and company are inner joins, so an order without one of them returns no
// row at all. Commitment, carrier and delivery place are outer joins: an order that lacks them
// still opens, with those descriptions null. The descriptions are for display and have no
// counterpart in headerModifySql.
QStringList headerSql()
{
    return lines({
        "SELECT /*PRG #1506*/ Ordem_Compra.*,",
        "       Fornecedor.cgc CGC_FORNECEDOR,",
        "       Fornecedor.razao_social,",
        "       Empenho.Descricao DESCRICAO_EMPENHO,",
        "       Transportadora.razao_social RAZAO_SOCIAL_TRANSPORTADORA,",
        "       Local_Entrega.descricao_local,",
        "       Empresa.Razao_Social RAZAO_SOCIAL_EMPRESA,",
        "       Indice.descricao DESCRICAO_INDICE",
        "  FROM orvik_mat.Ordem_Compra Ordem_Compra",
        "  JOIN orvik_fin.indice Indice ON Indice.codigo_indice = Ordem_Compra.codigo_indice",
        "  JOIN orvik_mat.Fornecedor Fornecedor ON Fornecedor.codigo_fornecedor = Ordem_Compra.codigo_fornecedor",
        "  JOIN orvik_fis.empresa Empresa ON Empresa.codigo_empresa = Ordem_Compra.codigo_empresa",
        "  LEFT JOIN orvik_ger.Empenho Empenho ON Empenho.codigo_empenho = Ordem_Compra.codigo_empenho",
        "  LEFT JOIN orvik_ven.transportadora Transportadora",
        "         ON Transportadora.sequencial_transportadora = Ordem_Compra.sequencial_transportadora",
        "  LEFT JOIN orvik_mat.local_entrega Local_Entrega",
        "         ON Local_Entrega.sequencial_local_entrega = Ordem_Compra.sequencial_local_entrega",
        " WHERE Ordem_Compra.ano_ordem_compra = :ano_ordem",
        "   AND Ordem_Compra.numero_ordem_compra = :numero_ordem",
    });
}

// The year and number appear only in the WHERE, under their OLD_ names, so an edit cannot renumber
// an order. The six discounts are stored as 0 when null, which suits the arithmetic in orderTotal;
// the other columns are written as they come, null included.
QStringList headerModifySql()
{
    QStringList sql = lines({
        "UPDATE /*PRG #1506*/ orvik_mat.Ordem_Compra",
        "   SET DATA_EMISSAO = :DATA_EMISSAO,",
        "       PREVISAO_ENTREGA = :PREVISAO_ENTREGA,",
        "       DATA_FATURAMENTO = :DATA_FATURAMENTO,",
        "       VALOR_TOTAL = :VALOR_TOTAL,",
        "       FRETE = :FRETE,",
        "       IPI = :IPI,",
        "       DESCONTO = NVL(:DESCONTO,0),",
    });
    // Adds DESCONTO2 to DESCONTO6; the first discount has no number and is written above. Each
    // line keeps its trailing comma because TIPO_FRETE follows.
    for (int n = 2; n <= 6; ++n)
        sql << QStringLiteral("       DESCONTO%1 = NVL(:DESCONTO%1,0),").arg(n);
    sql << lines({
        "       TIPO_FRETE = :TIPO_FRETE,",
        "       SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,",
        "       SEQUENCIAL_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA,",
        "       LIMITE_FRETE_CIF = :LIMITE_FRETE_CIF,",
        "       OBSERVACAO = :OBSERVACAO,",
        "       OBSERVACAO_SIGILOSA = :OBSERVACAO_SIGILOSA,",
        "       CODIGO_EMPRESA = :CODIGO_EMPRESA,",
        "       CODIGO_INDICE = :CODIGO_INDICE,",
        "       CODIGO_EMPENHO = :CODIGO_EMPENHO",
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA",
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA",
    });
    return sql;
}

// Removes the header row alone. deleteOrder clears the schedule, lots and items before this
// statement is applied.
QStringList headerDeleteSql()
{
    return lines({
        "DELETE /*PRG #1506*/ FROM orvik_mat.Ordem_Compra",
        " WHERE ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA",
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA",
    });
}

// Cached updates hold edits and deletions in the query until applyUpdates. deleteOrder depends on
// this to send the header's deletion inside its own transaction and to cancel it on failure, and
// TRecordEditor::FormCloseQuery asks about unsaved data only when the flag is on.
void prepareHeader(db::Query& query)
{
    query.setSql(headerSql());
    query.cachedUpdates = true;
}

// Fields are looked up with findField and skipped when absent, so this can run on a query that
// selects only part of the columns. It has no effect on stored values, only on how they are shown.
void setHeaderFormats(db::Query& query)
{
    for (const char* f : {"DESCONTO", "DESCONTO2", "DESCONTO3", "DESCONTO4", "DESCONTO5", "DESCONTO6"})
        if (db::Field* field = query.findField(QString::fromLatin1(f)))
            field->displayFormat = QStringLiteral(",0.00");
    for (const char* f : {"IPI", "FRETE", "VALOR_TOTAL"})
        if (db::Field* field = query.findField(QString::fromLatin1(f)))
            field->displayFormat = QStringLiteral("###,###,##0.00");
}

// The family is joined only to bring LOTE_VALIDADE_COMPRA to each item. It is an inner join, so an
// item whose family code has no match is left out of the list. The order by material means that a
// newly added item may appear anywhere in the list after a refresh.
QStringList itemsSql()
{
    return lines({
        "SELECT /*PRG #1506*/ V.*, F.LOTE_VALIDADE_COMPRA",
        "  FROM ORVIK_MAT.V_ITEM_COMPRA V, ORVIK_MAT.FAMILIA F",
        " WHERE F.CODIGO_FAMILIA      = V.CODIGO_FAMILIA",
        "   AND V.ANO_ORDEM_COMPRA    = :ANO_ORDEM",
        "   AND V.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM",
        " ORDER BY V.CODIGO_MATERIAL",
    });
}

// Items are changed and deleted by their own identifier: an order may hold one material more than once.
QStringList itemModifySql()
{
    // Order year, order number and material are not in the SET list, so an edit cannot move an
    // item to another order or change its material. Of the amounts, only QUANTIDADE_RECEBIDA turns
    // a null into 0 here.
    return lines({
        "UPDATE /*PRG #1506*/ ORVIK_MAT.ITEM_COMPRA",
        "   SET QUANTIDADE = :QUANTIDADE,",
        "       VALOR_UNITARIO = :VALOR_UNITARIO,",
        "       VALOR_TOTAL = :VALOR_TOTAL,",
        "       QUANTIDADE_RECEBIDA = NVL(:QUANTIDADE_RECEBIDA,0),",
        "       APROVADO = :APROVADO,",
        "       USUARIO = :USUARIO,",
        "       FRETE = :FRETE,",
        "       PERCENTUAL_IPI = :PERCENTUAL_IPI,",
        "       APLICACAO_DIRETA = :APLICACAO_DIRETA,",
        "       CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,",
        "       DESCONTO_PERCENTUAL = :DESCONTO_PERCENTUAL,",
        "       DESCONTO_PROMOCIONAL = :DESCONTO_PROMOCIONAL,",
        "       DESCONTO_OUTROS = :DESCONTO_OUTROS,",
        "       ACRESCIMO_PERCENTUAL = :ACRESCIMO_PERCENTUAL,",
        "       CODIGO_UNIDADE_MEDIDA = :CODIGO_UNIDADE_MEDIDA,",
        "       TIPO_APLICACAO = :TIPO_APLICACAO",
        " WHERE ID_ITEM_COMPRA = :OLD_ID_ITEM_COMPRA",
    });
}

// The value list must follow the column list position by position; add a column to both at the
// same place. Oracle's DECODE treats two nulls as equal, so DECODE(:FRETE,NULL,0,:FRETE) stores 0
// for null and the value otherwise. The three discounts and the surcharge have no such default and
// may be stored null. ID_ITEM_COMPRA is an ordinary parameter, so the new identifier must be set
// before the insert is applied.
QStringList itemInsertSql()
{
    return lines({
        "INSERT /*PRG #1506*/ INTO ORVIK_MAT.ITEM_COMPRA",
        "  (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL,",
        "   QUANTIDADE_RECEBIDA, APROVADO, USUARIO, FRETE, PERCENTUAL_IPI, APLICACAO_DIRETA, CODIGO_OBJETO_CUSTO,",
        "   DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS, ACRESCIMO_PERCENTUAL, ID_ITEM_COMPRA,",
        "   CODIGO_UNIDADE_MEDIDA, TIPO_APLICACAO)",
        "VALUES",
        "  (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_MATERIAL,",
        "   DECODE(:QUANTIDADE,NULL,0,:QUANTIDADE),",
        "   DECODE(:VALOR_UNITARIO,NULL,0,:VALOR_UNITARIO),",
        "   DECODE(:VALOR_TOTAL,NULL,0,:VALOR_TOTAL),",
        "   DECODE(:QUANTIDADE_RECEBIDA,NULL,0,:QUANTIDADE_RECEBIDA),",
        "   :APROVADO, :USUARIO,",
        "   DECODE(:FRETE,NULL,0,:FRETE),",
        "   DECODE(:PERCENTUAL_IPI,NULL,0,:PERCENTUAL_IPI),",
        "   DECODE(:APLICACAO_DIRETA,NULL,0,:APLICACAO_DIRETA),",
        "   :CODIGO_OBJETO_CUSTO, :DESCONTO_PERCENTUAL, :DESCONTO_PROMOCIONAL, :DESCONTO_OUTROS,",
        "   :ACRESCIMO_PERCENTUAL, :ID_ITEM_COMPRA, :CODIGO_UNIDADE_MEDIDA, :TIPO_APLICACAO)",
    });
}

// Uses the item's identifier rather than order and material, so a second line of the same material
// stays in place.
QStringList itemDeleteSql()
{
    return lines({
        "DELETE /*PRG #1506*/ FROM ORVIK_MAT.ITEM_COMPRA",
        " WHERE ID_ITEM_COMPRA = :OLD_ID_ITEM_COMPRA",
    });
}

void setItemFormats(db::Query& query)
{
    // Missing columns are passed over, as in setHeaderFormats. The unit price shows six decimals
    // and the totals two, so a total worked out by hand from displayed figures can differ in the
    // last digit.
    auto format = [&](const char* name, const char* pattern) {
        if (db::Field* f = query.findField(QString::fromLatin1(name)))
            f->displayFormat = QString::fromLatin1(pattern);
    };
    format("QUANTIDADE", "###,###,##0.00");
    format("VALOR_TOTAL", "###,###,##0.00");
    format("VALOR_UNITARIO", "###,###,##0.000000");
    for (const char* f : {"DESCONTO_PERCENTUAL", "DESCONTO_PROMOCIONAL", "DESCONTO_OUTROS", "ACRESCIMO_PERCENTUAL"})
        format(f, "###,##0.0000");
    format("PERCENTUAL_IPI", "###,##0.00");
}

// Works in two levels so that the outer SELECT can use the alias QUANTIDADE, which the inner one
// computes as the sum of the 15 sizes. With sizes 2 and 3 and a CONTA_CARACTER result of 2, a line
// has QUANTIDADE 5 and QUANTIDADE_TOTAL 10. If the other line totals 4, the empty OVER() puts 14
// in QUANTIDADE_TOTAL_GERAL on both rows.
QStringList gradeSql()
{
    QStringList sql = lines({
        "SELECT /*PRG #1506*/ X.*,",
        "       (QUANTIDADE * ORVIK.CONTA_CARACTER(DESTINO, ',')) QUANTIDADE_TOTAL,",
        "       SUM(QUANTIDADE * ORVIK.CONTA_CARACTER(DESTINO, ',')) OVER() QUANTIDADE_TOTAL_GERAL",
        "  FROM (SELECT I.*,",
    });
    // NVL around each size is essential: in Oracle a sum with one null operand is null, so a
    // single blank size would blank the whole line's quantity.
    sql << QStringLiteral("               ") + perSize(QStringLiteral("NVL(I.T%1,0)"), QStringLiteral(" + "))
               + QStringLiteral(" QUANTIDADE");
    sql << lines({
        "          FROM ORVIK_MAT.Item_Compra_Grade I",
        "         WHERE I.ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
        "           AND I.TIPO = 2) X",
    });
    return sql;
}

// ID_ITEM_COMPRA is not updated, so a line stays with its item for life. The comma after the size
// list is added by hand because perSize does not end with one.
QStringList gradeModifySql()
{
    return QStringList{
        QStringLiteral("UPDATE /*PRG #1506*/ ORVIK_MAT.ITEM_COMPRA_GRADE"),
        QStringLiteral("   SET ") + perSize(QStringLiteral("T%1 = :T%1"), QStringLiteral(", ")) + QStringLiteral(","),
        QStringLiteral("       DESTINO = :DESTINO, TIPO = :TIPO, COMPLEMENTO = :COMPLEMENTO,"),
        QStringLiteral("       VALOR_UNITARIO = NVL( :VALOR_UNITARIO ,0)"),
        QStringLiteral(" WHERE ID_ITEM_COMPRA_GRADE = :OLD_ID_ITEM_COMPRA_GRADE"),
    };
}

// Both size lists come from perSize with the same numbering, which keeps T1 to T15 opposite :T1 to
// :T15. Sizes may be stored null, which is why the reading statements wrap them in NVL; the unit
// price is stored as 0 instead.
QStringList gradeInsertSql()
{
    return QStringList{
        QStringLiteral("INSERT /*PRG #1506*/ INTO ORVIK_MAT.ITEM_COMPRA_GRADE"),
        QStringLiteral("  (ID_ITEM_COMPRA_GRADE, ID_ITEM_COMPRA, ") + perSize(QStringLiteral("T%1"), QStringLiteral(", "))
            + QStringLiteral(", DESTINO, TIPO, COMPLEMENTO, VALOR_UNITARIO)"),
        QStringLiteral("VALUES (:ID_ITEM_COMPRA_GRADE, :ID_ITEM_COMPRA, ")
            + perSize(QStringLiteral(":T%1"), QStringLiteral(", "))
            + QStringLiteral(", :DESTINO, :TIPO, :COMPLEMENTO, NVL(:VALOR_UNITARIO,0))"),
    };
}

QStringList gradeDeleteSql()
{
    return lines({
        "DELETE /*PRG #1506*/ FROM ORVIK_MAT.ITEM_COMPRA_GRADE",
        " WHERE ID_ITEM_COMPRA_GRADE = :OLD_ID_ITEM_COMPRA_GRADE",
    });
}

void prepareGrade(db::Query& query)
{
    query.setSql(gradeSql());
    query.cachedUpdates = true;
    // The grand total column doubles as the mark that the fields were already declared, so a
    // second call replaces the SQL without adding the fields twice. A new computed column belongs
    // inside this block.
    if (!query.findField(QStringLiteral("QUANTIDADE_TOTAL_GERAL"))) {
        // The computed columns are declared so their type and format hold before the first row is read.
        // Persistent fields come first, so the table's columns are declared too, in the statement's order.
        query.addField(QStringLiteral("ID_ITEM_COMPRA_GRADE"), db::FieldType::Float);
        query.addField(QStringLiteral("ID_ITEM_COMPRA"), db::FieldType::Float);
        query.addField(QStringLiteral("TIPO"), db::FieldType::Float);
        for (int n = 1; n <= 15; ++n)
            query.addField(QStringLiteral("T%1").arg(n), db::FieldType::Float);
        query.addField(QStringLiteral("DESTINO"), db::FieldType::String);
        query.addField(QStringLiteral("COMPLEMENTO"), db::FieldType::String);
        query.addField(QStringLiteral("VALOR_UNITARIO"), db::FieldType::Float).displayFormat = QStringLiteral(",0.00");
        query.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Float);
        query.addField(QStringLiteral("QUANTIDADE_TOTAL"), db::FieldType::Float);
        query.addField(QStringLiteral("QUANTIDADE_TOTAL_GERAL"), db::FieldType::Float).displayFormat =
            QStringLiteral(",0.00");
    }
}

// Returns up to two rows per company, 'Estoque' and 'Venda', with one quantity column for each of
// 15 product slots. Stock is taken at :data_final, while sales cover :data_inicial to :data_final.
// Both halves of the UNION ALL must keep the same columns in the same order, since the outer
// SELECT takes its names from the first.
QStringList stockSql()
{
    QStringList sql = lines({
        "SELECT /*PRG #1506*/ X.*,",
    });
    sql << QStringLiteral("       ") + perSize(QStringLiteral("X.QUANTIDADE%1"), QStringLiteral(" + "))
               + QStringLiteral(" QUANTIDADE_TOTAL");
    sql << lines({
        "  FROM (SELECT A.Codigo_Empresa CODIGO_EMPRESA, 'Estoque' DESCRICAO,",
    });
    // A slot whose parameter is 0 yields 0 straight from the DECODE, so Estoque_Atual is not
    // evaluated for unused slots.
    QStringList stock;
    for (int n = 1; n <= 15; ++n)
        stock << QStringLiteral("               SUM(DECODE(:P%1, 0, 0, ORVIK_VEN.Estoque_Atual(:P%1, CODIGO_ALMOXARIFADO, "
                                ":data_final) )) QUANTIDADE%1")
                     .arg(n);
    // Joining with a comma and a line break and then splitting on the break leaves a comma at the
    // end of each line but the last, just before FROM, where a comma would be a syntax error.
    sql << stock.join(QStringLiteral(",\n")).split(QLatin1Char('\n'));
    sql << lines({
        "          FROM ORVIK_MAT.ALMOXARIFADO A",
        "         WHERE ORVIK.PERMISSAO_EMPRESA(A.CODIGO_EMPRESA) = 1",
        "         GROUP BY A.Codigo_Empresa",
        "        UNION ALL",
        "        SELECT A.Codigo_Empresa CODIGO_EMPRESA, 'Venda' DESCRICAO,",
    });
    // All slots are filled in one pass over the movements: each CASE adds a row's quantity only to
    // the column of its own product. A product of the material that is in no slot adds 0
    // everywhere.
    QStringList sales;
    for (int n = 1; n <= 15; ++n)
        sales << QStringLiteral("               SUM(CASE WHEN PR.SEQUENCIAL_PRODUTO = :P%1 THEN C.QUANTIDADE ELSE 0 END) "
                                "QUANTIDADE%1")
                     .arg(n);
    sql << sales.join(QStringLiteral(",\n")).split(QLatin1Char('\n'));
    // Counts outgoing movements ('S') of class 'V' only. The movement type is outer joined, but a
    // movement without one has a null class, fails the comparison and is left out.
    sql << lines({
        "          FROM ORVIK_VEN.CONTA_CORRENTE_PRODUTO C",
        "          JOIN ORVIK_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO",
        "          JOIN ORVIK_MAT.ALMOXARIFADO A ON C.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO",
        "          LEFT JOIN ORVIK_MAT.TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = C.CODIGO_TIPO_MOVIMENTACAO",
        "         WHERE C.OPERACAO = 'S'",
        "           AND T.CLASSIFICACAO = 'V'",
        "           AND PR.CODIGO_MATERIAL = :codigo_material",
        "           AND C.DATA_SALDO BETWEEN :data_inicial AND :data_final",
        "           AND ORVIK.PERMISSAO_EMPRESA(A.CODIGO_EMPRESA) = 1",
        "         GROUP BY A.Codigo_Empresa) X",
    });
    // Drops rows in which no slot has a quantity, so a company with neither stock nor sales does
    // not appear. A negative stock is different from 0 and is kept.
    sql << QStringLiteral(" WHERE (") + perSize(QStringLiteral("X.QUANTIDADE%1 <> 0"), QStringLiteral(" OR "))
               + QStringLiteral(")");
    sql << QStringLiteral(" ORDER BY CODIGO_EMPRESA, DESCRICAO");
    return sql;
}

void prepareStock(db::Query& query)
{
    query.setSql(stockSql());
    // Field declaration and the zeroing of the product parameters are both first-time work; a
    // later call only sets the SQL again.
    if (query.findField(QStringLiteral("QUANTIDADE_TOTAL")))
        return;
    query.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
    // Seven characters is the length of 'Estoque', the longer of the two labels in stockSql; a
    // longer label needs a larger size here.
    query.addField(QStringLiteral("DESCRICAO"), db::FieldType::String).size = 7;
    for (int n = 1; n <= 15; ++n)
        query.addField(QStringLiteral("QUANTIDADE%1").arg(n), db::FieldType::Float).displayFormat =
            QStringLiteral("#,###,##0");
    query.addField(QStringLiteral("QUANTIDADE_TOTAL"), db::FieldType::Float).displayFormat = QStringLiteral("#,###,##0");
    // Starts each slot at 0, the value stockSql reads as unused. A material with four sizes then
    // needs only P1 to P4 set.
    for (int n = 1; n <= 15; ++n)
        query.paramByName(QStringLiteral("P%1").arg(n)).setAsFloat(0);
}

// Returns a row only when the code is present in the view, so an empty result means the warehouse
// is not accepted.
QStringList warehouseSql()
{
    return lines({
        "SELECT /*PRG #1506*/ codigo_almoxarifado",
        "  FROM orvik_mat.v_almoxarifado",
        " WHERE codigo_almoxarifado=:almoxarifado",
    });
}

// Stops at 15 rows because the stock statement has 15 product parameters and a size-grade line has
// 15 size columns. Products without a size are left out by the join.
QStringList sizesOfMaterialSql()
{
    return lines({
        "SELECT /*PRG #1506*/ pr.sequencial_produto, pr.codigo_produto, t.sigla",
        "  FROM orvik_ven.produto pr, orvik_ven.tamanho t",
        " WHERE t.id_tamanho = pr.id_tamanho",
        "   AND pr.codigo_material = :codigo_material",
        "   AND ROWNUM < 16",
        " ORDER BY pr.codigo_produto",
    });
}

double itemsTotal(const OrderKey& order)
{
    db::Query q;
    q.setSql(lines({
        "SELECT /*PRG #1506*/ SUM(VALOR_TOTAL) TOTAL",
        "  FROM ORVIK_MAT.Item_Compra",
        " WHERE Item_Compra.Numero_Ordem_Compra = :numero_ordem",
        "   AND Item_Compra.Ano_Ordem_Compra = :ano_ordem",
    }));
    q.paramByName(QStringLiteral("numero_ordem")).setAsFloat(order.number);
    q.paramByName(QStringLiteral("ano_ordem")).setAsFloat(order.year);
    // An aggregate without GROUP BY returns one row even when no item matches, and TOTAL is then
    // null.
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("TOTAL")).asFloat();
}

// Each discount applies to what the previous one left, and freight comes last so that it is not
// discounted. With 1000, discounts of 10 and 5 and freight of 50: 1000 becomes 900, then 855, then
// 905. Adding the percentages first would give 850 plus 50, or 900.
double orderTotal(double total, const std::array<double, 6>& discounts, double freight)
{
    for (double d : discounts)
        total -= total * d / 100;
    return total + freight;
}

// Only VALOR_TOTAL is written, and nothing is posted, so the query must already be in edit or
// insert state. Call it again after any change to the fields read here, since the total does not
// follow them by itself.
void computeItemTotal(db::Query& item, bool sizeGrade)
{
    const auto value = [&](const char* f) { return item.fieldByName(QString::fromLatin1(f)).asFloat(); };
    ItemValues v;
    v.quantidade = value("QUANTIDADE");
    v.valorUnitario = value("VALOR_UNITARIO");
    v.descontoPercentual = value("DESCONTO_PERCENTUAL");
    v.descontoPromocional = value("DESCONTO_PROMOCIONAL");
    v.descontoOutros = value("DESCONTO_OUTROS");
    v.percentualIpi = value("PERCENTUAL_IPI");
    v.acrescimoPercentual = value("ACRESCIMO_PERCENTUAL");
    // The surcharge is loaded in both cases; which formula runs depends on the caller's flag
    // alone.
    item.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(sizeGrade ? sizeGradeItemTotal(v) : itemTotal(v));
}

// Derives the tax from stored totals instead of the IPI percentage. The three discounts are each
// taken on the full unit price: price 10, quantity 5 and one discount of 10 give a net value of
// 45, so a stored total of 49.5 leaves 4.5. Whatever else a stored total contains, such as a
// surcharge, is part of the difference too.
double orderIpi(const OrderKey& order)
{
    db::Query q;
    q.setSql(lines({
        "SELECT /*PRG #1506*/ sum(valor_total - ((valor_unitario - (valor_unitario * (desconto_percentual/100))"
        " - (valor_unitario * (desconto_outros/100)) - (valor_unitario * (desconto_promocional/100)) ) * quantidade))"
        " valor_ipi",
        "  FROM orvik_mat.item_compra",
        " WHERE ano_ordem_compra = :ano",
        "   AND numero_ordem_compra = :numero",
    }));
    q.paramByName(QStringLiteral("ano")).setAsFloat(order.year);
    q.paramByName(QStringLiteral("numero")).setAsFloat(order.number);
    q.open();
    return q.fieldByName(QStringLiteral("valor_ipi")).asFloat();
}

double storeSizeGradeQuantity(double idItemCompra)
{
    // Uses the same formula and the same TIPO = 2 filter as gradeSql, so the stored quantity
    // agrees with the grand total on screen; change both together. NVL outside the SUM gives 0
    // once the last line is deleted, and the item is then stored with quantity 0.
    db::Query quantityLines;
    quantityLines.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #1506*/ NVL(SUM((") + perSize(QStringLiteral("NVL(T%1,0)"), QStringLiteral(" + "))
            + QStringLiteral(") * ORVIK.CONTA_CARACTER(DESTINO, ',')),0) QUANTIDADE"),
        QStringLiteral("  FROM ORVIK_MAT.Item_Compra_Grade"),
        QStringLiteral(" WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA"),
        QStringLiteral("   AND TIPO = 2"),
    });
    quantityLines.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    quantityLines.open();
    ItemValues v;
    v.quantidade = quantityLines.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();

    db::Query item;
    item.setSql(lines({
        "SELECT /*PRG #1506*/ VALOR_UNITARIO, DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS,",
        "       PERCENTUAL_IPI",
        "  FROM ORVIK_MAT.Item_Compra",
        " WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    }));
    item.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    item.open();
    // Without an item row there is nothing to update, but the caller still gets the sum of the
    // lines.
    if (item.isEmpty())
        return v.quantidade;
    const auto value = [&](const char* f) { return item.fieldByName(QString::fromLatin1(f)).asFloat(); };
    // The price comes from the item row, not from the VALOR_UNITARIO of its size lines. The
    // surcharge is not read, because size-grade items have none.
    v.valorUnitario = value("VALOR_UNITARIO");
    v.descontoPercentual = value("DESCONTO_PERCENTUAL");
    v.descontoPromocional = value("DESCONTO_PROMOCIONAL");
    v.descontoOutros = value("DESCONTO_OUTROS");
    v.percentualIpi = value("PERCENTUAL_IPI");

    db::Query update;
    update.setSql(lines({
        "UPDATE /*PRG #1506*/ ORVIK_MAT.Item_Compra",
        "   SET QUANTIDADE = :QUANTIDADE, VALOR_TOTAL = :VALOR_TOTAL",
        " WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    }));
    update.paramByName(QStringLiteral("QUANTIDADE")).setAsFloat(v.quantidade);
    update.paramByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(sizeGradeItemTotal(v));
    update.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    update.execSql();
    return v.quantidade;
}

void deleteOrder(db::Query& header)
{
    // The key is copied before anything is removed: after header.remove() the current record is no
    // longer this order.
    const OrderKey order{header.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                         header.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat()};
    db::Transaction tx(header.database());
    try {
        // Checked inside the try, so a refusal takes the same way out as a database error:
        // rollback, header back in edit, exception passed on. It also comes before the first
        // DELETE.
        host::requireOrderChange(order.year, order.number, host::Right::Delete, QStringLiteral("F_Compra_Direta_Altera"));
        // Both key parameters are set for each statement, so any statement added here must use
        // :ano_ordem and :numero_ordem.
        const auto run = [&](const QStringList& sql) {
            db::Query q;
            q.setSql(sql);
            q.paramByName(QStringLiteral("ano_ordem")).setAsFloat(order.year);
            q.paramByName(QStringLiteral("numero_ordem")).setAsFloat(order.number);
            q.execSql();
        };
        run(lines({
            "DELETE /*PRG #1506*/ FROM ORVIK_MAT.Pagamento_Ordem",
            " WHERE Numero_Ordem_Compra = :numero_ordem",
            "   AND Ano_Ordem_Compra = :ano_ordem",
        }));
        // Must run before the items are deleted: the lots are found through the order's item rows,
        // and with those gone the subquery would match nothing and leave the lots behind.
        run(lines({
            "DELETE /*PRG #1506*/ FROM ORVIK_MAT.lote_validade",
            " WHERE id_item_compra IN (SELECT ID_ITEM_COMPRA",
            "                            FROM ORVIK_MAT.item_compra",
            "                           WHERE ano_ordem_compra    = :ano_ordem",
            "                             AND numero_ordem_compra = :numero_ordem)",
        }));
        run(lines({
            "DELETE /*PRG #1506*/ FROM ORVIK_MAT.Item_Compra",
            " WHERE Numero_Ordem_Compra = :numero_ordem",
            "   AND Ano_Ordem_Compra = :ano_ordem",
        }));
        // The header goes last, after the rows that refer to it. remove() only caches the
        // deletion; applyUpdates sends it within the open transaction.
        header.remove();
        header.applyUpdates();
        tx.commit();
    } catch (...) {
        // The database is restored first, then the cached deletion is dropped so the order is
        // current again. edit() is called only if the query is not already in an editing state.
        tx.rollback();
        header.cancelUpdates();
        if (header.state() != db::DataSetState::Edit && header.state() != db::DataSetState::Insert)
            header.edit();
        throw;
    }
    // The cache is cleared only after the database commit has succeeded; until then cancelUpdates
    // may still be needed to bring the header back.
    header.commitUpdates();
}

// False covers several cases alike: unknown material, another form of purchase, or a family code
// with no match. The caller cannot tell them apart, and the message texts above name them
// together.
bool isDirectPurchaseMaterial(double material)
{
    db::Query q;
    q.setSql(lines({
        "select /*PRG #1506*/ m.nome nome_material, f.lote_validade_compra",
        "  from orvik_mat.familia f, orvik_mat.material m",
        " where f.codigo_familia = m.codigo_familia",
        "   and m.codigo_material = :codigo_material",
        "   and m.forma_compra      = 'DI'",
    }));
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    q.open();
    return !q.isEmpty();
}

// Only the existence of a row matters, so the statement selects a constant.
bool hasCostDistribution(double idItemCompra)
{
    db::Query q;
    q.setSql(lines({
        "select /*PRG #1506*/ 1",
        "  from orvik_mat.item_compra_custo i",
        " where i.Id_Item_Compra = :Id_Item_Compra",
    }));
    q.paramByName(QStringLiteral("Id_Item_Compra")).setAsFloat(idItemCompra);
    q.open();
    return !q.isEmpty();
}

// Stops at the first problem, so at most one message is returned, and count stays 0 unless the
// whole list passes.
DestinationCheck checkDestination(const QString& destino, const std::function<bool(const QString&)>& warehouseExists)
{
    DestinationCheck out;
    const QString trimmed = destino.trimmed();
    if (trimmed.isEmpty()) {
        out.message = QStringLiteral("Informe um destino válido !");
        return out;
    }
    if (destino.startsWith(QLatin1Char(','))) {
        out.message = QStringLiteral("O campo destino não poderá inicializar-se com o caracter \",\" !");
        return out;
    }
    // Judged on the trimmed text: a list with a blank before it that ends with a comma still names an
    // empty destination, which would count as one more warehouse.
    if (trimmed.endsWith(QLatin1Char(','))) {
        out.message = QStringLiteral("O campo destino não poderá finalizar-se com o caracter \",\" !");
        return out;
    }
    const QStringList pieces = trimmed.split(QLatin1Char(','));
    // Pieces are passed on exactly as split, blanks included: "1, 2" asks about "1" and " 2", and
    // "1,,2" asks about an empty piece in the middle. Accepting or refusing those is up to
    // warehouseExists.
    for (const QString& piece : pieces) {
        if (!warehouseExists(piece)) {
            out.message = QStringLiteral("Destino ") + piece + QStringLiteral(" não é válido.");
            out.information = true;
            return out;
        }
    }
    // One more than the number of commas, so "10,20,30" gives 3. A warehouse named twice counts
    // twice.
    out.count = int(destino.count(QLatin1Char(','))) + 1;
    return out;
}

// The size-grade editor needs both conditions: a setting equal to 1 and material type "P". A null,
// non-numeric or different setting falls back to the plain item editor, whatever the type.
ItemEditor chooseItemEditor(const QVariant& compraGrade, const QString& selectedTipoMaterial)
{
    bool ok = false;
    const double grade = compraGrade.toDouble(&ok);
    if (compraGrade.isNull() || !ok || grade != 1)
        return ItemEditor::Item;
    return selectedTipoMaterial == QLatin1String("P") ? ItemEditor::SizeGrade : ItemEditor::Item;
}

} // namespace purchase
