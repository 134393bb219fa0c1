#pragma once
// The oldest lookup dialog: the caller writes the statement into Query itself, comparing the searched column
// with LIKE :wordsearch, sets ResultField and WordSearch and calls Open. Title clicks toggle the ordering.
#include "framework/PesquisaBase.h"
#include "host/session/ModuleForm.h"
#include <QVariantList>

class QLabel;
class QRadioButton;

class TF_PesquisaGlobal : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    int ResultField = 1;      // 1-based column returned
    bool WordSearch = false;  // search panel shown
    QVariantList Results;     // every column of the chosen row

    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;   // Conteúdo
    QRadioButton* RadioButton2 = nullptr;   // Iniciado por
    QRadioButton* RadioButton3 = nullptr;   // Finalizado por
    ui::ToolButton* B_Pesquisa = nullptr;
    QAction* Pesquisar2 = nullptr;          // Enter in the search panel

    // Shows the dialog; Result is column ResultField of the chosen row, or null on cancel.
    void Open(QVariant& Result);
    // 1-based column of the chosen row; null when out of range.
    QVariant GetResults(int index) const;

    void Pesquisar() override;
    // Sorts by the clicked column, ascending then descending; a statement the database refuses is put
    // back with "Erro no filtro!".
    void TitleClick(const QString& fieldName);

protected:
    void FormShow() override;
};

// Built on first use (see host/session/ModuleForm.h).
extern host::ModuleForm<TF_PesquisaGlobal> F_PesquisaGlobal;
