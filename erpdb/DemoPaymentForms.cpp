// Payment forms that no order uses yet, so the register shows forms that can be deleted beside forms that
// the schedules still hold (the orders' generator draws only from the forms it was given).
#include "erpdb/DemoContext.h"
#include "erpdb/SchemaParts.h"

namespace erpdb::demo {

void buildPaymentForms(Context& ctx)
{
    schema::exec(ctx.db,
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (7, 'PIX NA ENTREGA', 0, 0, 'VI');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (8, 'CHEQUE PRÉ-DATADO 30/60', 1, 30, 'PR');"
                 "INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO VALUES (9, 'CONSIGNAÇÃO', 0, 90, 'PR');");
}

} // namespace erpdb::demo
