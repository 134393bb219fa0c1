#pragma once
// Single screen of the older line: sizeable, key preview with Enter moving on (also out of memos),
// B_Sair and Esc closing through it.
#include "framework/C_Global_Form.h"

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr);
    ~TF_Single_Form() override;

    ui::ToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    void B_SairClick() override;
    // Esc: clicks B_Sair, so a derived screen's own exit handling runs.
    virtual void Sair1Click();

protected:
    void FormCreate();
    void FormShow() override;
};
