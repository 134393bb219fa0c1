#pragma once
// Base of the report option dialogs: "&Visualiza" / "&Imprime" run the derived screen's handlers behind a
// guard that ignores a second click while one is running.
#include "framework/C_Global_Form5.h"
#include <QVariant>
#include <functional>

namespace report {
class Report;
}

class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    ui::ToolButton* B_Visualiza = nullptr;
    ui::ToolButton* B_Imprime = nullptr;
    ui::ToolButton* B_Exportar = nullptr;
    ui::ToolButton* B_Envia = nullptr;
    ui::ToolButton* B_Sair = nullptr;

    bool BotaoClicado = false;
    using Evento = std::function<void(QObject* Sender)>;
    Evento EventoVisualizaFilho;
    Evento EventoImprimeFilho;
    QVariant ExcelApp, OpenOffice, OpenDesktop, DocOpenOffice;

    // The derived screens' handlers; the base's do nothing. Derived screens call them first.
    virtual void B_VisualizaClick(QObject* Sender) {}
    virtual void B_ImprimeClick(QObject* Sender) {}
    void B_SairClick() override;

    // Shows the report in a preview window created for it and released afterwards, also on failure.
    void Preview(QObject* Sender, report::Report& Report);

protected:
    void FormCreate();
    // The guard of both buttons: the pending edit is posted first, a second click is ignored, and the
    // flag is cleared whatever the handler does.
    void BotaoGuardado(QObject* Sender, const Evento& handler);
};
