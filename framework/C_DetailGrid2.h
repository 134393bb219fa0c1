#pragma once
// Record editor (sizeable line). A screen derives from TF_DetailGrid2, lays its data-aware controls out in
// ClientLayout on the caller's data source, sets FirstTabField, and is opened by its caller with
// NovoRegistro / AlteraRegistro / ConsultaRegistro on the query to edit (ExcluiRegistro needs no window).
// Override Novo or Grava to prepare or check the record; the buttons reach the overrides. OnCommit runs
// inside the save transaction. Grava runs ExecutaOnExit itself.
#include "framework/DetailGrid.h"

class TF_DetailGrid2 : public TDetailGrid {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);

    lang::FormTranslation* siLang_F_DetailGrid2 = nullptr;

    // Asks "Deseja excluir registro?" and deletes the current record of MTable in one transaction.
    void ExcluiRegistro(db::Query& MTable);
};
