#pragma once
// The pending-orders report: overdue and/or open orders of one company or all, one supplier or all,
// printed as a synthetic (one line per order) or analytic (one line per item line) report.
#include "followup/screens/OverviewSelection.h"
#include "reports/C_Print_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include <functional>
#include <memory>

class QLabel;
class TNumEdit;
namespace report {
class Report;
struct Document;
} // namespace report
namespace ui {
class DBLookupComboBox;
class RadioGroup;
class ToolButton;
} // namespace ui

class TF_Relatorio_Follow_up_Novo : public TF_Print_Form5 {
    Q_OBJECT
public:
    // Opens on the overview's company and supplier.
    explicit TF_Relatorio_Follow_up_Novo(followup::OverviewSelection& selection, QWidget* parent = nullptr);
    ~TF_Relatorio_Follow_up_Novo() override;

    QLabel* Label1 = nullptr;
    ui::DBLookupComboBox* DBLookupComboEmpresa = nullptr;
    QLabel* Label2 = nullptr;
    TNumEdit* edtFornecedor = nullptr;
    ui::ToolButton* btnFornecedor = nullptr;
    QLabel* lblFornecedor = nullptr;
    ui::RadioGroup* RgSituacao = nullptr;
    ui::RadioGroup* RgFormato = nullptr;

    db::Query Q_Empresa;
    db::DataSource DSEmpresa;
    db::Query Q_Sintetico;
    db::Query Q_Analitico;
    std::unique_ptr<report::Report> ppRelSintetico;
    std::unique_ptr<report::Report> ppRelAnalitico;

    // Where "&Imprime" sends the pages: the print dialog unless replaced (tests print to a PDF file).
    std::function<void(const report::Document&, QWidget*)> Impressora;

    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    void edtFornecedorExit();
    void btnFornecedorClick();
    void ppRelatorioBeforePrint();
    void ppRelSinteticoBeforePrint();

protected:
    void FormShow() override;

private:
    followup::OverviewSelection& selection_;
    void beforePrint(report::Report& r, bool& logoLoaded);
    bool logoSintetico_ = false;
    bool logoAnalitico_ = false;
};

extern TF_Relatorio_Follow_up_Novo* F_Relatorio_Follow_up_Novo;
