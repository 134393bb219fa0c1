#pragma once
// Base of the screens: single border, centred, the white tool-bar frame. The ERP has two lines of screens
// that differ in a few captions, hints and the look of their buttons; one class serves both, and each
// line keeps its class name (TF_Global_Form, TF_Global_Form5) as a thin subclass.
#include "framework/FormBase.h"

enum class FormLine { Older, Newer };

class TGlobalForm : public TFormBase {
    Q_OBJECT
public:
    TGlobalForm(FormLine line, QWidget* parent);

    QWidget* Panel_Separator_1 = nullptr;   // the newer line opens its tool bar with a 1-pixel spacer

    virtual void B_SairClick();
};

class TF_Global_Form : public TGlobalForm {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr) : TGlobalForm(FormLine::Older, parent) {}
};
