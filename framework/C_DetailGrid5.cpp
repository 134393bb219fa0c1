/*
 * Picks line five of the shared record editor, passes deletion on with the caller's choice of
 * asking or a ready answer, and hands title clicks to the sorting helpers.
 */
#include "framework/C_DetailGrid5.h"
#include "framework/SqlMarkers.h"

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TDetailGrid(Line::Five, parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    siLang_F_DetailGrid5 = siLang;
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    excluiRegistro(MTable, Pergunta, Retorno);
}

void TF_DetailGrid5::CliqueTitulo(db::Query& query, const QString& fieldName) { sqlmarkers::sortQuery(query, fieldName); }

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid* grid, ui::Column& column) { sqlmarkers::sortGrid(grid, column); }
