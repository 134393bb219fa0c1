/*
 * Builds the item dialog's SQL as lists of lines, with the values left to bind parameters the
 * caller fills under the same names. The lot statements work as a set: lotProductSql supplies a
 * product and a fresh key, lotsSql reads the stored rows, and the insert, update and delete write
 * them back by ID_LOTE_VALIDADE. The two material queries share one optional condition, so the
 * list a user picks from and the check of a typed code agree on stock materials.
 */
#include "purchase/ItemStatements.h"

#include "purchase/SqlLines.h"

namespace purchase {

namespace {
// Only materials that are not of direct application (the item screen's "Estoque" choice).
const QString stockOnlyLine = QStringLiteral("   and nvl(m.aplicacao_direta,0) = 0 ");
}

// The product columns are there for display, as the write statements below touch lot columns
// alone. The join is an inner one, so a lot without a matching product does not appear.
QStringList lotsSql()
{
    return lines({
        "SELECT /*PRG #1507*/ L.*, P.codigo_produto, P.descricao descricao_produto, P.codigo_unidade_medida",
        "  FROM orvik_mat.lote_validade L, orvik_ven.produto P",
        " WHERE P.sequencial_produto = L.sequencial_produto",
        "   AND L.id_item_compra = :id_item_compra",
    });
}

QStringList lotInsertSql()
{
    return lines({
        "INSERT /*PRG #1507*/ INTO orvik_mat.lote_validade",
        "  (ID_LOTE_VALIDADE, SEQUENCIAL_PRODUTO, QUANTIDADE, DOCUMENTO, REFERENCIA, ID_ITEM_COMPRA)",
        "VALUES (:ID_LOTE_VALIDADE, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DOCUMENTO, :REFERENCIA, :ID_ITEM_COMPRA)",
    });
}

// Neither the key nor ID_ITEM_COMPRA is in the SET list, so an edit cannot move a lot to another
// item.
QStringList lotModifySql()
{
    return lines({
        "UPDATE /*PRG #1507*/ orvik_mat.lote_validade",
        "   SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, DOCUMENTO = :DOCUMENTO,",
        "       REFERENCIA = :REFERENCIA",
        " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    });
}

QStringList lotDeleteSql()
{
    return lines({
        "DELETE /*PRG #1507*/ FROM orvik_mat.lote_validade",
        " WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE",
    });
}

// In SQL a null quantity does not equal 0, so such a lot stays.
QStringList emptyLotsDeleteSql()
{
    return lines({
        "DELETE /*PRG #1507*/ FROM ORVIK_MAT.LOTE_VALIDADE",
        " WHERE QUANTIDADE = 0 AND ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    });
}

QStringList supplierMaterialsLookupSql(bool stockOnly)
{
    // The group is joined on family and group code together, because the group code alone could
    // match groups of other families and repeat the material. The name is cut to 40 characters for
    // display, while the search below tests the full name.
    QStringList sql = lines({
        "SELECT /*PRG #1507*/ substr(M.nome,0,40) \"Nome\", M.codigo_material \"Código\", a.descricao \"Marca\",",
        "       f.nome \"Família\", g.nome \"Grupo\"",
        "  FROM orvik_mat.material M, ORVIK_MAT.Material_Fornecedor MF, ORVIK_MAT.Marca A, ORVIK_MAT.Grupo G,",
        "       ORVIK_MAT.Familia F",
        " WHERE MF.codigo_material = M.codigo_material",
        "   AND A.codigo_marca = M.codigo_marca",
        "   AND F.codigo_familia = M.codigo_familia",
        "   AND G.codigo_familia = M.codigo_familia",
        "   AND G.codigo_grupo = M.codigo_grupo",
        "   AND m.forma_compra = 'DI'",
        "   AND mf.codigo_fornecedor = :codigo_fornecedor",
    });
    // The shared line starts with "and" and uses the alias m, so it must follow an existing WHERE
    // in a query that names the material table m.
    if (stockOnly)
        sql << stockOnlyLine;
    sql << QStringLiteral("   AND M.nome like :wordsearch");
    return sql;
}

// No row comes back when the code is unknown, is not bought as 'DI' or, with stockOnly, is of
// direct application. The supplier is not tested here.
QStringList itemMaterialSql(bool stockOnly)
{
    QStringList sql = lines({
        "SELECT /*PRG #1507*/ m.nome nome_material, m.codigo_unidade_medida, f.lote_validade_compra",
        "  FROM orvik_mat.familia f, orvik_mat.material m",
        " WHERE f.codigo_familia = m.codigo_familia",
        "   AND m.codigo_material = :codigo_material",
        "   AND m.forma_compra = 'DI'",
    });
    if (stockOnly)
        sql << stockOnlyLine;
    return sql;
}

QStringList materialApplicationSql()
{
    // A null flag reads as 0, the same reading the stock condition uses.
    return lines({
        "SELECT /*PRG #1507*/ nvl(APLICACAO_DIRETA,0) APLICACAO_DIRETA, TIPO_MATERIAL",
        "  FROM ORVIK_MAT.Material",
        " WHERE codigo_material = :cod_material",
    });
}

QStringList lotProductsLookupSql()
{
    return lines({
        "SELECT /*PRG #1507*/ Codigo_Produto \"Código\", Descricao \"Descrição\",",
        "       codigo_unidade_medida \"Unidade Medida\", sequencial_produto \"Chave\"",
        "  FROM orvik_ven.produto",
        " WHERE codigo_material = :codigo_material",
        "   AND Descricao like :wordsearch",
    });
}

// Running this draws a number from the sequence for the row it returns, so a second run for the
// same product gives another key. An unknown product returns no row and therefore no key.
QStringList lotProductSql()
{
    return lines({
        "SELECT /*PRG #1507*/ sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,",
        "       orvik_mat.sq_lote_validade.nextval ID_Lote_Validade",
        "  FROM Orvik_Ven.Produto",
        " WHERE sequencial_produto = :sequencial",
    });
}

} // namespace purchase
