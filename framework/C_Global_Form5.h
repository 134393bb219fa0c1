#pragma once
// Base of the newer line of screens (see C_Global_Form.h).
#include "framework/C_Global_Form.h"

class TF_Global_Form5 : public TGlobalForm {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr) : TGlobalForm(FormLine::Newer, parent) {}
};
