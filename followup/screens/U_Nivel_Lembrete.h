#pragma once
// The register of the reminder levels each company escalates through when its suppliers are late, opened
// from the follow-up overview. Each saved or deleted level is committed at once by its editor.
#include "framework/C_EntryGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class TF_Nivel_Lembrete_Detalhe;
namespace ui {
class DataGrid;
}

class TF_Nivel_Lembrete : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Nivel_Lembrete(QWidget* parent = nullptr);
    ~TF_Nivel_Lembrete() override;

    ui::DataGrid* DBGrid1 = nullptr;
    db::Query Q_Nivel_Lembrete;
    db::UpdateSql UpdateSQL1;
    db::DataSource DS_Nivel_Lembrete;
    // The companies the user may use, offered by the editor.
    db::Query Q_Empresa;
    db::DataSource DS_Empresa;

    TF_Nivel_Lembrete_Detalhe* detalhe() const { return detalhe_; }

    void B_NovoClick();
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void Q_Nivel_LembreteAfterInsert();

private:
    // Reads the levels again (an interval saved with one level shows on the company's others) and returns to
    // the level edited.
    void reabre(double empresa, int nivel);

    TF_Nivel_Lembrete_Detalhe* detalhe_ = nullptr;
    double empresaNova_ = 0;
};

extern TF_Nivel_Lembrete* F_Nivel_Lembrete;
