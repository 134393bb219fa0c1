#pragma once
// The register of payment forms, opened from a schedule line so forms can be created or changed without
// leaving the order. Each saved or deleted form is committed at once by its editor.
#include "framework/C_EntryGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class TF_Forma_Pagamento_Detalhe;
namespace ui {
class DataGrid;
}

class TF_Forma_Pagamento : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Forma_Pagamento(QWidget* parent = nullptr);
    ~TF_Forma_Pagamento() override;

    ui::DataGrid* DBGrid1 = nullptr;
    db::Query Q_Forma_Pagamento;
    db::UpdateSql UpdateSQL1;
    db::DataSource DS_Forma_Pagamento;

    TF_Forma_Pagamento_Detalhe* detalhe() const { return detalhe_; }

    void B_NovoClick();
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void Q_Forma_PagamentoAfterInsert();
    void Q_Forma_PagamentoBeforePost();

private:
    TF_Forma_Pagamento_Detalhe* detalhe_ = nullptr;
};

extern TF_Forma_Pagamento* F_Forma_Pagamento;
