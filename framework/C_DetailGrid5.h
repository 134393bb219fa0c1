#pragma once
// Record editor (fixed-size line, glyphs above the captions, texts in the session's language). A screen
// derives from TF_DetailGrid5, lays its data-aware controls out in ClientLayout on the caller's data source,
// sets FirstTabField, and is opened by its caller with NovoRegistro / AlteraRegistro / ConsultaRegistro on
// the query to edit; ExcluiRegistro needs no window. The buttons run ExecutaOnExit before Grava; a screen
// that overrides B_GravaClick does its own steps and then calls TF_DetailGrid5::B_GravaClick.
#include "framework/DetailGrid.h"

namespace ui {
class DataGrid;
struct Column;
} // namespace ui

class TF_DetailGrid5 : public TDetailGrid {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);

    lang::FormTranslation* siLang_F_DetailGrid5 = nullptr;

    // Deletes the current record of MTable in one transaction. With Pergunta the user is asked (IDS_0);
    // otherwise Retorno stands for the answer, and only Yes (6) deletes.
    void ExcluiRegistro(db::Query& MTable, bool Pergunta = true, int Retorno = 0);

    // Orders the query behind a grid by the clicked column, ascending, rewriting only what follows the
    // ORDER BY marker, and reopens it.
    void CliqueTitulo(db::Query& query, const QString& fieldName);
    void CliqueTitulo(ui::DataGrid* grid, ui::Column& column);
};
