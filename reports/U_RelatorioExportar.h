#pragma once
// Export of a report: the rows to a spreadsheet file or the pages to a PDF file, to a path the user gives.
#include "framework/C_Consult_Form5.h"

class QComboBox;
class QLineEdit;
namespace db {
class Query;
}
namespace report {
class Report;
}

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    QComboBox* cxComboFormaExportar = nullptr;
    QLineEdit* caminho = nullptr;
    ui::ToolButton* b_arquivo = nullptr;

    void b_arquivoClick();
    // "&Salvar": exports in the chosen format to the path typed.
    void B_LocalizaClick() override;

    // The PDF file for a typed path: ".pdf" is added unless the path already ends in it.
    static QString caminhoPdf(const QString& texto);

protected:
    void FormShow() override;
};

extern TF_RelatorioExportar* F_RelatorioExportar;
