#pragma once
// Base of the newer line of screens: as the older one, with a 1-pixel spacer opening the tool bar.
#include "framework/FormBase.h"

class TF_Global_Form5 : public TFormBase {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QWidget* Panel_Separator_1 = nullptr;

    virtual void B_SairClick();
};
