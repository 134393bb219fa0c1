#pragma once
// Base of small OK/Cancel dialogs: single border, key preview (a memo keeps Enter for new lines).
#include "framework/FormBase.h"

class TFilter : public TFormBase {
    Q_OBJECT
public:
    explicit TFilter(QWidget* parent = nullptr);

    ui::ToolButton* B_OK = nullptr;
    ui::ToolButton* B_Cancela = nullptr;

    // Both close the dialog; OK ends a modal run as accepted.
    virtual void B_OKClick();
    virtual void B_CancelaClick();
};
