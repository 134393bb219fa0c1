#pragma once
// Lookup dialog of the newer line: like the second one, with its own operator order ("Iniciado" first), an
// optional initial ordering, a hidden row-id column, and a search that finds exactly one row accepts it.
#include "framework/PesquisaCondicao.h"
#include "host/session/ModuleForm.h"

class TF_PesquisaGlobal5 : public TPesquisaCondicao {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    ui::ToolButton* B_Localiza = nullptr;
    int Tag = 0;   // 1 while it is a search dialog

    void Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
              const QString& OrderField, QVariant& Result);

    static QStringList operadores();

protected:
    void FormShow() override;
    void afterSearch() override;
};

// The search button of the newer lookups is enabled only while there is something to search for, and one
// matching row is taken at once.
void linkSearchButton(QLineEdit* wordSearch, QWidget* button);
bool acceptSingleMatch(TPesquisaBase* dialog);

// Built on first use (see host/session/ModuleForm.h).
extern host::ModuleForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;
