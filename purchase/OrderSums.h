#pragma once
// The sums the order screens compare against a quantity, a total or 100%, and those comparisons. Sums come
// from the database (decimal on both engines) and are compared at the column's scale, so a split that adds
// up is never refused and one a unit of the last decimal off always is. Shared by the screens and tests.
#include <QStringList>
#include <QVariant>

namespace purchase {

// An item's lot quantities, each converted to the material's unit (:ID_ITEM_COMPRA); null without lots.
QStringList lotTotalSql();
// Whether the converted lot total covers the item's quantity, at the quantities' scale.
bool lotTotalMatches(double convertedLotTotal, double quantity);

// The order's scheduled percentages, read when the order screen closes (:numero_ordem, :ano_ordem).
QStringList scheduleTotalSql();
// Whether a schedule's total is 100%, at the percentages' scale.
bool scheduleComplete(double total);
// The stored lines' percentages, read for a new line's proposal (:numero_ordem_compra, :ano_ordem_compra).
QStringList scheduledPercentSql();
// A new line's proposal: what the stored lines leave of 100% (none when they reach it).
double proposedPercent(double storedTotal);

// An item's stored total against its stored distribution rows (:ID_ITEM_COMPRA): VALOR_A_DISTRIBUIR and
// VALOR_DISTRIBUIDO.
QStringList distributionTotalsSql();
// An item's distribution rows added up (:ID_ITEM_COMPRA): VALOR_FORMATADO as the user reads it and VALOR
// rounded to cents by the database.
QStringList distributionSumSql();

} // namespace purchase
