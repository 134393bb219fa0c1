#include "framework/C_Global_Form.h"

TF_Global_Form::TF_Global_Form(QWidget* parent) : TFormBase(parent) {}

void TF_Global_Form::B_SairClick() { close(); }
