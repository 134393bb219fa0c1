/*
 * Pairs the SQL that adds up lots, payment percentages and cost rows with the tests made on those
 * sums. Comparisons go through fixed decimal scales, because a sum held as a double may differ
 * from the exact decimal by a tiny fraction.
 */
#include "purchase/OrderSums.h"

#include "platform/db/Number.h"
#include "purchase/SqlLines.h"

namespace purchase {

QStringList lotTotalSql()
{
    return lines({
        "SELECT /*PRG #1507*/ SUM(ORVIK_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(SEQUENCIAL_PRODUTO,"
        "QUANTIDADE)) QUANTIDADE",
        "  FROM ORVIK_MAT.LOTE_VALIDADE",
        " WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    });
}

bool lotTotalMatches(double convertedLotTotal, double quantity)
{
    return db::sameAtScale(convertedLotTotal, quantity, db::scale::quantity);
}

QStringList scheduleTotalSql()
{
    return lines({
        "select /*PRG #1506*/ SUM(percentual_pagamento) total_percentual",
        "  from orvik_mat.v_pagamento_ordem",
        " where numero_ordem_compra = :numero_ordem",
        "   and ano_ordem_compra = :ano_ordem",
    });
}

bool scheduleComplete(double total) { return db::sameAtScale(total, 100, db::scale::paymentPercent); }

QStringList scheduledPercentSql()
{
    return lines({
        "select /*PRG #1506*/ SUM(NVL(percentual_pagamento,0)) TOTAL_PERCENTUAL",
        "  from orvik_mat.pagamento_ordem",
        " where numero_ordem_compra = :numero_ordem_compra",
        "   and ano_ordem_compra = :ano_ordem_compra",
    });
}

double proposedPercent(double storedTotal)
{
    // Compared at scale, so a total a hair under 100 counts as reached. A total above 100 also
    // proposes 0, never a negative percentage.
    if (db::compareAtScale(storedTotal, 100, db::scale::paymentPercent) >= 0)
        return 0;
    // Stored lines of 70 propose 30; rounding removes the binary residue of the subtraction.
    return db::roundHalfAway(100 - storedTotal, db::scale::paymentPercent);
}

// VALOR_A_DISTRIBUIR in the result is what remains, not the item's total. A total of 100 with two
// rows of 40 gives 20 remaining and 80 distributed; rows above the total make the remainder
// negative.
QStringList distributionTotalsSql()
{
    // A plain UNION would fold two rows of the same amount into one.
    return lines({
        "SELECT /*PRG #1507*/ SUM(NVL(X.VALOR_A_DISTRIBUIR,0) - NVL(X.VALOR_DISTRIBUIDO,0)) VALOR_A_DISTRIBUIR,",
        "       SUM(NVL(X.VALOR_DISTRIBUIDO,0)) VALOR_DISTRIBUIDO",
        "  FROM (SELECT 0 VALOR_A_DISTRIBUIR, NVL(IT_C.VALOR,0) VALOR_DISTRIBUIDO",
        "          FROM ORVIK_MAT.ITEM_COMPRA_CUSTO IT_C",
        "         WHERE IT_C.ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
        "        UNION ALL",
        "        SELECT NVL(IT.VALOR_TOTAL,0) VALOR_A_DISTRIBUIR, 0 VALOR_DISTRIBUIDO",
        "          FROM ORVIK_MAT.ITEM_COMPRA IT",
        "         WHERE IT.ID_ITEM_COMPRA = :ID_ITEM_COMPRA) X",
    });
}

QStringList distributionSumSql()
{
    // NVL sits outside the SUM, so an item without rows gives 0,00 and 0 rather than null. A sum
    // of 1234.5 is formatted as 1.234,50; the mask holds nine integer digits, and Oracle prints #
    // signs beyond that.
    return lines({
        "SELECT /*PRG #1503*/ TO_CHAR(NVL(SUM(valor),0), 'FM999G999G990D00', 'NLS_NUMERIC_CHARACTERS = '',.''')"
        " valor_formatado,",
        "       ROUND(NVL(SUM(valor),0), 2) valor",
        "  FROM ORVIK_MAT.ITEM_COMPRA_CUSTO",
        " WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA",
    });
}

} // namespace purchase
