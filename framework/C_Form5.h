#pragma once
// Single screen of the newer line: sizeable, key preview with Enter moving on (a memo keeps it for new lines),
// B_Sair and Esc closing through it.
#include "framework/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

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
