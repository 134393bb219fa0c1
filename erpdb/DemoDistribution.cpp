// Cases for an item's financial distribution beyond the chart of accounts the master data builds: a
// commitment only one buyer may charge, a commitment whose account is a synthetic one (it has child
// accounts) and, when asked for, the unified chart of accounts switched on.
#include "erpdb/DemoContext.h"
#include "erpdb/SchemaParts.h"

#include <QtGlobal>

namespace erpdb::demo {

void buildDistributionCases(Context& ctx)
{
    // 3204 is charged through the cost object 102 only, which only COMPRADOR (every cost object) may use:
    // the other buyers are refused it on a stock item.
    schema::exec(ctx.db, "INSERT INTO ORVIK_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO,"
                         " TIPO_EMPENHO_FINANCEIRO) VALUES (3204, 'Consultoria técnica', 1, 1, 1);"
                         "INSERT INTO ORVIK_GER__EMPENHO_CONTA (CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO)"
                         " SELECT CODIGO_EMPRESA, 3204, 102 FROM ORVIK_FIS__EMPRESA;"
                         // Its account in every head company: cost centre with the two production objects.
                         "INSERT INTO ORVIK_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA,"
                         " CLASSIFICACAO, DESCRICAO, CODIGO_CONTA_PAI, POSSUI_CENTRO_CUSTO, CODIGO_GRUPO_EMPENHO, ATIVO)"
                         " SELECT (SELECT MAX(CODIGO_CONTA_CONTABIL) FROM ORVIK_FIS__CONTA_CONTABIL) + P.CODIGO_EMPRESA,"
                         " P.CODIGO_EMPRESA, 3204, '3.204', 'Consultoria técnica', P.CODIGO_CONTA_CONTABIL, 1, 1, 1"
                         "  FROM ORVIK_FIS__CONTA_CONTABIL P WHERE P.CONTA = 31;"
                         "INSERT INTO ORVIK_FIS__CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO)"
                         " SELECT C.CODIGO_CONTA_CONTABIL, O.CODIGO_OBJETO_CUSTO FROM ORVIK_FIS__CONTA_CONTABIL C,"
                         " ORVIK_GER__OBJETO_CUSTO O WHERE C.CONTA = 3204 AND O.CODIGO_OBJETO_CUSTO IN (101, 102);"
                         // 31 names the synthetic account "3.1": a commitment, but an account with children.
                         "INSERT INTO ORVIK_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO,"
                         " TIPO_EMPENHO_FINANCEIRO) VALUES (31, 'Despesas com materiais e serviços (sintética)', 1, 1, 1);"
                         "INSERT INTO ORVIK_GER__EMPENHO_CONTA (CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO)"
                         " SELECT CODIGO_EMPRESA, 31, 101 FROM ORVIK_FIS__EMPRESA;");
    // The chart-of-accounts switch is one setting of the whole system; a demo of the unified chart is a
    // database built with FOLLOWUP_DEMO_PLANO_CONTAS_UNIFICADO=1.
    if (qEnvironmentVariableIntValue("FOLLOWUP_DEMO_PLANO_CONTAS_UNIFICADO") == 1)
        schema::exec(ctx.db, "UPDATE ORVIK__CONFIG_ORVIK SET PLANO_CONTAS_UNIFICADO = 1");
}

} // namespace erpdb::demo
