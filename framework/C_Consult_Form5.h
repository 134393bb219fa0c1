#pragma once
// Consultation screen of the newer line (see C_Consult_Form.h).
#include "framework/C_Consult_Form.h"

class TF_Consult_Form5 : public TConsultForm {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr) : TConsultForm(FormLine::Newer, parent) {}
};
