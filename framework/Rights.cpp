/*
 * Copies the host's three record denials into a fresh TDireitos per call.
 */
#include "framework/Rights.h"
#include "host/data/OrderAccess.h"

TDireitos LeDireitos()
{
    const host::RecordRights r = host::recordRights();
    TDireitos d;
    d.NO_Insert = r.noInsert;
    d.NO_Update = r.noUpdate;
    d.NO_Delete = r.noDelete;
    return d;
}
