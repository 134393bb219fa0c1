#pragma once
// The hand-over between a register screen and the filter builder. The register fills FiltroEntrada, the
// builder (registered at load by its own layer) runs on the register's filtered query and answers with the
// new statement and what the register keeps for the next time. Without a registered builder the registers'
// filter button stays disabled.
#include "platform/db/FieldType.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Query;
}

struct FiltroEntrada {
    QString SQL_MAINTABLE;            // the filtered query's text when the register was shown
    QString MemoWhere;                // the last criterion
    QString CONDICAO_EXTRA;           // a condition added to whatever the user builds
    QStringList ListFieldOrderSelect; // the last ordering, one column a line
};

struct FiltroParametro {
    QVariant Value;
    QString Name;
    db::FieldType DataType = db::FieldType::Unknown;
};

struct FiltroResultado {
    QString Sql;                      // the new statement text
    QList<FiltroParametro> ParametersValues;
    int ParametersCount() const { return int(ParametersValues.size()); }
    QString MemoWhere;
    QStringList ListFieldOrderSelect;
    QString CONDICAO_EXTRA;
};

// Oculto: apply the hand-over without showing the dialog.
using FiltroGlobal = std::function<FiltroResultado(const FiltroEntrada&, db::Query& MainTableFiltro, bool Oculto)>;

void setFiltroGlobal(FiltroGlobal builder);
const FiltroGlobal& filtroGlobal();
