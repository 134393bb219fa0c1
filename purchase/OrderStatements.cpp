/*
 * Builds the order screen's SQL as lists of lines. The parameter queries answer by a value or by
 * whether a row exists, the seller pair reads and writes the supplier's record, and the lookups
 * return a description and a code for a word typed by the user.
 */
#include "purchase/OrderStatements.h"

#include "purchase/SqlLines.h"

namespace purchase {

QStringList paymentScheduleSql()
{
    return lines({
        "SELECT /*PRG #1506*/ *",
        "  FROM ORVIK_MAT.V_PAGAMENTO_ORDEM",
        " WHERE (NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM",
        "   AND ANO_ORDEM_COMPRA = :ANO_ORDEM)",
        " ORDER BY CODIGO_FORMA_PAGAMENTO",
    });
}

// A null setting comes back as null and a company without a parameter row gives no row, so the
// caller meets both cases.
QStringList priceTableParameterSql()
{
    return lines({
        "select /*PRG #1506*/ compra_atualiza_tabela_preco",
        "  from orvik_mat.parametro_materiais",
        " where codigo_empresa = :empresa",
    });
}

QStringList applicationTypeSql()
{
    // The nvl turns a null setting into 'U', but a company without a parameter row still yields no
    // row at all.
    return lines({
        "SELECT /*PRG #1506*/ nvl(P.EMPENHO_OBJETO_COMPRA_DIRETA,'U') EMPENHO_OBJETO_COMPRA_DIRETA",
        "  FROM ORVIK_MAT.PARAMETRO_MATERIAIS P",
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    });
}

// The flag is tested in the WHERE, so the existence of a row is the answer; a null flag gives
// none.
QStringList confidentialNotesUserSql()
{
    return lines({
        "select /*PRG #1506*/ username, observacao_sigilosa",
        "  from ORVIK_RH.Funcionario",
        " where username=:usuario",
        "   and observacao_sigilosa = 1",
    });
}

QStringList sellerNameSql()
{
    return lines({
        "select /*PRG #1506*/ codigo_fornecedor, razao_social, nome_vendedor",
        "  from orvik_mat.fornecedor",
        " where codigo_fornecedor = :codigo_fornecedor",
    });
}

// The name is stored on the supplier, not on the order, so it changes for whatever else reads that
// supplier.
QStringList sellerNameUpdateSql()
{
    return lines({
        "update /*PRG #1506*/ orvik_mat.fornecedor",
        "   set nome_vendedor = :nome_vendedor",
        " where codigo_fornecedor = :codigo_fornecedor",
    });
}

// This and the lookups below put the name first and the code second. Keep that order, since the
// lookup result is picked by column position.
QStringList companyLookupSql()
{
    return lines({
        "SELECT /*PRG #1506*/ Razao_Social \"Razão Social\", Codigo_Empresa \"Código\"",
        "  FROM ORVIK_FIS.EMPRESA",
        " WHERE Razao_Social like :wordsearch",
        " ORDER BY Codigo_Empresa",
    });
}

QStringList commitmentLookupSql()
{
    return lines({
        "SELECT /*PRG #1506*/ Descricao \"Descrição\", Codigo_Empenho \"Código\"",
        "  FROM ORVIK_GER.EMPENHO",
        " WHERE descricao like :wordsearch",
        " ORDER BY Codigo_Empenho",
    });
}

QStringList indexLookupSql()
{
    return lines({
        "SELECT /*PRG #1506*/ Descricao \"Descrição\", Codigo_Indice \"Código\"",
        "  FROM ORVIK_FIN.INDICE",
        " WHERE descricao like :wordsearch",
        " ORDER BY Codigo_Indice",
    });
}

QStringList carrierLookupSql()
{
    // Nothing is selected from v_entidade; the join just leaves out carriers without a matching
    // row there.
    return lines({
        "SELECT /*PRG #1506*/ T.razao_social \"Razão Social\", T.sequencial_transportadora \"Código\"",
        "  FROM Orvik_Ven.Transportadora T, orvik_ven.v_entidade e",
        " WHERE t.razao_social like :wordsearch",
        "   and T.id_entidade = e.id_entidade",
    });
}

QStringList deliveryPlaceLookupSql()
{
    return lines({
        "SELECT /*PRG #1506*/ Descricao_Local \"Local\", sequencial_local_entrega \"Código\"",
        "  FROM ORVIK_MAT.LOCAL_ENTREGA",
        " WHERE Descricao_Local like :wordsearch",
    });
}

} // namespace purchase
