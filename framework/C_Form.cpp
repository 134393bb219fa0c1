/*
 * Builds a screen with an exit button and menu item, captioned in Portuguese for the Newer line
 * and in Spanish otherwise. Both exits end in the virtual B_SairClick. FormularioAtivo takes the
 * screen's objectName on show and is emptied on destruction.
 */
#include "framework/C_Form.h"
#include "host/session/U_Funcoes.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QCoreApplication>

TSingleForm::TSingleForm(FormLine line, QWidget* parent) : TGlobalForm(line, parent)
{
    const bool newer = line == FormLine::Newer;
    setSizeable(true, true, false);
    installKeyPreview(newer);
    auto parts = buildExit(newer ? QStringLiteral("Fechar a tela") : QStringLiteral("Cerra la pantalla"),
                           newer ? QStringLiteral("&Sair") : QStringLiteral("&Salir"), newer,
                           [this] { B_SairClick(); }, [this] { Sair1Click(); });
    B_Sair = parts.B_Sair;
    PopupMenu3 = parts.PopupMenu3;
    Sair1 = parts.Sair1;
    FormCreate();
}

TSingleForm::~TSingleForm() { FormularioAtivo.clear(); }

void TSingleForm::B_SairClick() { TGlobalForm::B_SairClick(); }

// A disabled button ignores click(), so disabling B_Sair blocks this path too.
void TSingleForm::Sair1Click() { B_Sair->click(); }

// User input stays queued, so no key or click can act on the half-built screen.
void TSingleForm::FormCreate()
{
    // Keeps the screen that opens this one painted while it is being built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSingleForm::FormShow() { FormularioAtivo = objectName(); }
