#pragma once
// The inconsistencies the on-line accounting recorded for this session, listed and printable. Opened by the
// error form for one showing only.
#include "framework/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include <functional>
#include <memory>

namespace report {
struct Document;
class Label;
class Report;
} // namespace report
namespace ui {
class Grid;
class TableView;
class ToolButton;
} // namespace ui

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    db::Query Q_Inconsistencia;
    db::DataSource DS_Inconsistencia;
    ui::ToolButton* B_Imprime = nullptr;
    ui::Grid* cxGrid1 = nullptr;
    ui::TableView* cxGrid1DBTableView1 = nullptr;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    std::unique_ptr<report::Report> Relatorio;
    report::Label* pplbEmpresa = nullptr;
    report::Label* pplbPeriodo = nullptr;

    void B_ImprimeClick();

    // Where the printed report goes: the system's default printer unless replaced (a PDF file in tests).
    using Printer = std::function<void(const report::Document&)>;
    static Printer setPrinter(Printer printer);

private:
    void FormCreate();
    void buildReport();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
