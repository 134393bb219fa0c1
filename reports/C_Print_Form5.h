#pragma once
// Base of the report option dialogs: "&Visualiza" / "&Imprime" run the derived screen's handlers behind a
// guard that ignores a second click while one is running.
#include "framework/C_Global_Form5.h"
#include <QVariant>
#include <functional>

namespace db {
class Query;
}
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

    // Export of a report's rows or pages, for derived screens.
    // The export dialog over the rows and the report (created, shown modally and released).
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);
    // The rows as a spreadsheet file: numbers, dates and display texts, with a header row of labels.
    void exportar_excel2(db::Query* Q_Registro, const QString& caminho);
    // The report as a PDF file.
    void exportar_pdf(report::Report* ppRelatorio, const QString& caminho);
    // The rows as a spreadsheet file read from their display texts: what reads as a number or a date is
    // written as one; columns widened to their texts.
    void exportar_excel(db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas);

protected:
    void FormCreate();
    // The guard of both buttons: the pending edit is posted first, a second click is ignored, and the
    // flag is cleared whatever the handler does.
    void BotaoGuardado(QObject* Sender, const Evento& handler);

private:
    // Opens a produced file with the desktop's application for it, or says none could be started.
    void AbrirArquivo(const QString& arquivo);
    // Asks before overwriting; false when the user keeps the existing file.
    bool PodeGravar(const QString& caminho);
};

// The print form that hosts the export operations while the export dialog lives.
extern TF_Print_Form5* F_Print_Form5;
