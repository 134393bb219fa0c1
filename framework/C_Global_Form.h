#pragma once
// Base of the older line of screens: single border, centred, the white tool-bar frame.
#include "framework/FormBase.h"

class TF_Global_Form : public TFormBase {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr);

    virtual void B_SairClick();
};
