#pragma once
// Lookup dialog with multiple selection and an active/inactive filter. The caller fills parametrosPesquisa
// and calls Open(); the result is the list of the chosen values, or none on cancel.
#include "framework/PesquisaCondicao.h"
#include "host/session/ModuleForm.h"
#include <optional>

class QCheckBox;
namespace ui {
struct Column;
}

struct TParametrosPesquisa {
    int ResultField = 1;
    int DefaultField = 2;
    int DefaultOperator = 3;
    QString nomeCampoAtivo;          // empty: "ATIVO" when the statement mentions it
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    QString SQL;
};

class TF_PesquisaGlobal5Report : public TPesquisaCondicao {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    ui::ToolButton* B_Localiza = nullptr;
    int Tag = 0;
    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    ui::ToolButton* b_SelecionarTodos = nullptr;
    ui::ToolButton* b_DesmarcarTodos = nullptr;
    ui::ToolButton* b_InverterSelecao = nullptr;

    // The table view and its prepared columns: the selection mark, nine data columns and the hidden
    // active flag.
    ui::DataGrid* cxGrid1DBTableView1 = nullptr;
    static constexpr int PreparedColumns = 10;
    ui::Column* grdColunSelecionado = nullptr;
    ui::Column* grdAtivo = nullptr;
    ui::Column* gridColumn(int index);   // 0-based among the ten

    std::optional<QStringList> Open();

    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void Pesquisar() override;

    // The active-flag column in use ("" when there is none).
    const QString& campoAtivo() const { return campoAtivo_; }
    // Whether a row is painted as inactive (only while the active filter is shown).
    bool rowInactive(int dataRow) const;

protected:
    void FormShow() override;
    QStringList extraConditions() override;
    void afterSearch() override;

private:
    void bindColumns();
    // Sets SEL on every row, in grid order, posting each; returns to the row that was current.
    void markRows(const std::function<int(int current)>& newValue);
    void markCurrent(int value);

    QString campoAtivo_;
};

// Built on first use (see host/session/ModuleForm.h).
extern host::ModuleForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
