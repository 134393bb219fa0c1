#pragma once
// Single screen of the newer line (see C_Form.h).
#include "framework/C_Form.h"

class TF_Single_Form5 : public TSingleForm {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr) : TSingleForm(FormLine::Newer, parent) {}
};
