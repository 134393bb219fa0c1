#pragma once
// The order screen's statements: payment schedule, company parameters, seller, confidential remarks
// and the lookups of the header's codes.
#include <QStringList>

namespace purchase {

// The order's payment schedule (:NUMERO_ORDEM, :ANO_ORDEM).
QStringList paymentScheduleSql();
// Whether the company's purchases update the price table (:empresa).
QStringList priceTableParameterSql();
// The company's application type of direct purchases (:CODIGO_EMPRESA).
QStringList applicationTypeSql();
// A row when the user may read confidential remarks (:usuario).
QStringList confidentialNotesUserSql();
// The supplier's seller (:codigo_fornecedor).
QStringList sellerNameSql();
// Stores the supplier's seller (:nome_vendedor, :codigo_fornecedor).
QStringList sellerNameUpdateSql();
// Lookups of the header's codes by a word of their name (:wordsearch).
QStringList companyLookupSql();
QStringList commitmentLookupSql();
QStringList indexLookupSql();
QStringList carrierLookupSql();
QStringList deliveryPlaceLookupSql();

} // namespace purchase
