#pragma once
// Lookup dialog that searches any column with an operator: Open(statement, result column, default column,
// default operator, style, result). The result is null when the user cancels.
#include "framework/PesquisaCondicao.h"
#include "host/session/ModuleForm.h"

class TF_PesquisaGlobal2 : public TPesquisaCondicao {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    ui::ToolButton* B_Pesquisa = nullptr;

    // DefaultField is a 1-based position in the column list, DefaultOperator in this variant's operators
    // ("Contendo" first).
    void Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
              QVariant& Result);

    static QStringList operadores();

protected:
    void FormShow() override;
};

// Built on first use (see host/session/ModuleForm.h).
extern host::ModuleForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;
