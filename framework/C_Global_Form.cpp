/*
 * Gives the Newer line a named one-pixel tool-bar spacer, leaving Panel_Separator_1 null
 * otherwise; exit simply closes.
 */
#include "framework/C_Global_Form.h"
#include "platform/ui/ToolBar.h"

TGlobalForm::TGlobalForm(FormLine line, QWidget* parent) : TFormBase(parent)
{
    if (line == FormLine::Newer) {
        Panel_Separator_1 = ToolBar1->addSpace(1);
        Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    }
}

void TGlobalForm::B_SairClick() { close(); }
