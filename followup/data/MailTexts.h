#pragma once
// The default subject and message lines of a purchasing e-mail to a supplier, by kind: 0 quotation,
// 2 purchase order, 3 pending deliveries, any other the order with its report.
#include <QString>
#include <QStringList>

namespace followup {

QString assuntoPadrao(int tipo);
QStringList mensagemPadrao(int tipo);

} // namespace followup
