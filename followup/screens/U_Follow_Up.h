#pragma once
// Follow-up overview: per supplier, the purchase orders sent by a company and those still pending.
#include "framework/C_Consult_Form.h"
#include "followup/screens/OverviewSelection.h"
#include "host/session/ModuleForm.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QAction;
class QCheckBox;
class QLabel;
class TNumEdit;
class TF_PesquisaGlobal2;
namespace followup { class ScorecardPanel; }
namespace ui {
class BandedTableView;
class DBLookupComboBox;
class Grid;
class ToolButton;
} // namespace ui

class TF_Follow_Up : public TF_Consult_Form, public followup::OverviewSelection {
    Q_OBJECT
public:
    explicit TF_Follow_Up(QWidget* parent = nullptr);
    ~TF_Follow_Up() override;

    QLabel* Label3 = nullptr;
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    QLabel* Label1 = nullptr;
    TNumEdit* Edit1 = nullptr;
    ui::ToolButton* b_fornecedor = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblMaterial = nullptr;
    TNumEdit* edtMaterial = nullptr;
    ui::ToolButton* spdPesquisaMaterial = nullptr;
    QLabel* lblDescMaterial = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    ui::ToolButton* b_executa = nullptr;
    ui::Grid* cxGrid1 = nullptr;
    ui::BandedTableView* cxGrid1DBBandedTableView1 = nullptr;
    QAction* ExecutarConsulta1 = nullptr;
    followup::ScorecardPanel* Indicadores = nullptr;   // supplier measures: period, columns, chart
    ui::ToolButton* b_lembretes = nullptr;   // the companies' reminder levels

    db::Query Q_Principal;
    db::DataSource DSQ_Principal;
    db::Query Q_Empresa;
    db::DataSource DSEmpresa;

    host::ModuleForm<TF_PesquisaGlobal2> F_Consulta;   // built on the first supplier lookup

    // Loads the supplier's orders into the detail screen; with pPeriodoPadrao the period becomes the last
    // 365 days of the server's date, otherwise the period typed there is checked first.
    void OpenFornecedor(TF_Detalhe_Follow_up& d, bool pPeriodoPadrao);

    // The chosen company (0 = all) and the material typed (0 when none).
    double empresaSelecionada() const;
    double materialSelecionado() const;

    // What the screens opened from here read of it.
    db::DataSource& supplierRow() override { return DSQ_Principal; }
    double supplier() override;
    double company() override { return empresaSelecionada(); }
    double material() override { return materialSelecionado(); }
    void reloadOrders(TF_Detalhe_Follow_up& detail, bool defaultPeriod) override { OpenFornecedor(detail, defaultPeriod); }

    void b_executaClick();
    void ExecutarConsulta1Click();
    void Edit1Exit();
    void edtMaterialExit();
    void b_fornecedorClick();
    void spdPesquisaMaterialClick();
    void b_detalheClick();
    void b_imprimeClick();
    void b_lembretesClick();
    void Q_PrincipalAfterOpen();

protected:
    void FormShow() override;

private:
    void buildFilterPanel();
    void buildGrid();
    void supplierChecks(const QString& text);
};

// The overview created last; null once that screen is destroyed.
extern TF_Follow_Up* F_Follow_Up;
