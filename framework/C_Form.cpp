#include "framework/C_Form.h"
#include "host/session/U_Funcoes.h"
#include "platform/ui/ToolButton.h"
#include <QAction>
#include <QCoreApplication>

TF_Single_Form::TF_Single_Form(QWidget* parent) : TF_Global_Form(parent)
{
    setSizeable(true, true, false);
    installKeyPreview(false);
    auto parts = buildExit(QStringLiteral("Cerra la pantalla"), QStringLiteral("&Salir"), false,
                           [this] { B_SairClick(); }, [this] { Sair1Click(); });
    B_Sair = parts.B_Sair;
    PopupMenu3 = parts.PopupMenu3;
    Sair1 = parts.Sair1;
    FormCreate();
}

TF_Single_Form::~TF_Single_Form() { FormularioAtivo.clear(); }

void TF_Single_Form::B_SairClick() { TF_Global_Form::B_SairClick(); }

void TF_Single_Form::Sair1Click() { B_Sair->click(); }

void TF_Single_Form::FormCreate()
{
    // Keeps the screen that opens this one painted while it is being built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form::FormShow() { FormularioAtivo = objectName(); }
