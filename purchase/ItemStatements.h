#pragma once
// The item screen's statements: its lots, the material and product lookups and the material's checks.
// Kept apart from the widgets so the SQL reads in one place and tests can run it as the screen does.
#include <QStringList>

namespace purchase {

// An item's lots with their product (:id_item_compra), and the writes of its cached updates.
QStringList lotsSql();
QStringList lotInsertSql();
QStringList lotModifySql();
QStringList lotDeleteSql();
// Lots left at zero when the item is saved (:ID_ITEM_COMPRA).
QStringList emptyLotsDeleteSql();

// Materials of direct purchase the order's supplier sells (:codigo_fornecedor, :wordsearch), for the F3
// lookup; stockOnly leaves out materials of direct application.
QStringList supplierMaterialsLookupSql(bool stockOnly);
// The typed material's name, unit and whether it keeps lots (:codigo_material); same choice of materials.
QStringList itemMaterialSql(bool stockOnly);
// Whether a material is of direct application, and its type (:cod_material).
QStringList materialApplicationSql();

// The material's products, for the lot lookup (:codigo_material, :wordsearch).
QStringList lotProductsLookupSql();
// The chosen product and a new lot key (:sequencial).
QStringList lotProductSql();

} // namespace purchase
