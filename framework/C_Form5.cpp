/*
 * Builds a screen whose exit button and menu item both end in the virtual B_SairClick. Showing it
 * writes its objectName to FormularioAtivo, and destroying it empties that again.
 */
#include "framework/C_Form5.h"
#include "host/session/U_Funcoes.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QCoreApplication>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setSizeable(true, true, false);
    installKeyPreview(true);
    auto parts = buildExit(QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"), true,
                           [this] { B_SairClick(); }, [this] { Sair1Click(); });
    B_Sair = parts.B_Sair;
    PopupMenu3 = parts.PopupMenu3;
    Sair1 = parts.Sair1;
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() { FormularioAtivo.clear(); }

void TF_Single_Form5::B_SairClick() { TF_Global_Form5::B_SairClick(); }

// Disabling B_Sair blocks this path too, because click() does nothing on a disabled button.
void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

// Clicks and keys wait in the queue until construction is over.
void TF_Single_Form5::FormCreate()
{
    // Keeps the screen that opens this one painted while it is being built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::FormShow() { FormularioAtivo = objectName(); }
