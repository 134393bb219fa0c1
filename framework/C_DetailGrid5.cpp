#include "framework/C_DetailGrid5.h"
#include "framework/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Hourglass.h"

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : TDetailGrid(Line::Five, parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    siLang_F_DetailGrid5 = siLang;
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    excluiRegistro(MTable, Pergunta, Retorno);
}

void TF_DetailGrid5::CliqueTitulo(db::Query& query, const QString& fieldName)
{
    ui::Hourglass wait;
    query.setSql(sqlmarkers::sortedBy(query.sql(), fieldName, true));
    query.open();
}

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid* grid, ui::Column& column)
{
    if (db::Query* q = grid->dataSet())
        CliqueTitulo(*q, column.fieldName);
}
