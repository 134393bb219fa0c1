#pragma once
// Single screen: sizeable, key preview with Enter moving on, B_Sair and Esc closing through it. In the
// older line Enter also leaves a memo; in the newer one a memo keeps it for new lines. TF_Single_Form and
// TF_Single_Form5 are the two lines' names for it.
#include "framework/C_Global_Form.h"

class TSingleForm : public TGlobalForm {
    Q_OBJECT
public:
    TSingleForm(FormLine line, QWidget* parent);
    ~TSingleForm() override;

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

class TF_Single_Form : public TSingleForm {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr) : TSingleForm(FormLine::Older, parent) {}
};
