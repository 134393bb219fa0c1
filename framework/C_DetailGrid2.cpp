/*
 * Picks line two of the shared record editor; deleting through it always asks first.
 */
#include "framework/C_DetailGrid2.h"

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent) : TDetailGrid(Line::Two, parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    siLang_F_DetailGrid2 = siLang;
}

void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable) { excluiRegistro(MTable, true, 0); }
