/*
 * Starts the tool bar with a named one-pixel spacer and closes on exit.
 */
#include "framework/C_Global_Form5.h"
#include "platform/ui/ToolBar.h"

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : TFormBase(parent)
{
    Panel_Separator_1 = ToolBar1->addSpace(1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
}

void TF_Global_Form5::B_SairClick() { close(); }
