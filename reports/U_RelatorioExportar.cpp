/*
 * Lets the user choose Excel or PDF and a path, then hands the export to F_Print_Form5, which the
 * constructor creates and the destructor removes. The data comes from outside: ppRelatorio feeds
 * the PDF and Q_Registro the spreadsheet, so the one that matches the chosen format must be set
 * before saving.
 */
#include "reports/U_RelatorioExportar.h"
#include "reports/C_Print_Form5.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    B_Localiza->setCaption(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    B_Localiza->setGlyph(ui::glyph(ui::Glyph::Save));
    b_detalhe->hide();
    b_imprime->hide();

    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    auto* formato = new QLabel(QStringLiteral("Formato"), panel);
    cxComboFormaExportar = new QComboBox(panel);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    formato->setBuddy(cxComboFormaExportar);
    auto* rotulo = new QLabel(QStringLiteral("Caminho"), panel);
    caminho = new QLineEdit(panel);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setMinimumWidth(360);
    rotulo->setBuddy(caminho);
    b_arquivo = new ui::ToolButton(QString(), panel);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setGlyph(ui::glyph(ui::Glyph::Ellipsis));
    // Without focus of its own, the button is skipped by Tab, and clicking it leaves the cursor in
    // the path edit.
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(formato, 0, 0);
    grid->addWidget(cxComboFormaExportar, 0, 1);
    grid->addWidget(rotulo, 1, 0);
    grid->addWidget(caminho, 1, 1);
    grid->addWidget(b_arquivo, 1, 2);
    grid->setColumnStretch(1, 1);
    ClientLayout->addWidget(panel);
    ClientLayout->addStretch(1);
    connect(b_arquivo, &QToolButton::clicked, this, [this] { run([this] { b_arquivoClick(); }); });

    // FormCreate: the print form that carries the export operations while this dialog lives.
    F_Print_Form5 = new TF_Print_Form5(this);
    resize(520, 170);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // The form is also a child of this dialog; deleting it here detaches it from the parent, so Qt
    // does not delete it again, and the global can be cleared at once.
    delete F_Print_Form5;
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Each showing starts on Excel, while the path from an earlier showing is left in the edit.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick()
{
    QString arquivo = ui::saveFileName(QStringLiteral("Salvar"), caminho->text(),
                                       QStringLiteral("Planilha (*.xlsx);;Todos os arquivos (*)"));
    // An empty name means the user cancelled, and the path already in the edit stays.
    if (arquivo.isEmpty())
        return;
    // The dialog's default extension: a name typed without one gets ".xlsx".
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".xlsx");
    caminho->setText(arquivo);
}

// The test ignores case and looks only at the end: "notas.PDF" is kept, "notas.v2" becomes
// "notas.v2.pdf".
QString TF_RelatorioExportar::caminhoPdf(const QString& texto)
{
    return texto.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? texto : texto + QStringLiteral(".pdf");
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick();
    const QString texto = caminho->text();
    if (texto.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                       ui::MsgKind::Information, ui::Buttons::OK);
        caminho->setFocus();
        return;
    }
    // The text compared here must match the combo's item exactly; any other choice goes to the
    // spreadsheet, whose path is passed on as typed.
    if (cxComboFormaExportar->currentText() == QLatin1String("PDF"))
        F_Print_Form5->exportar_pdf(ppRelatorio, caminhoPdf(texto));
    else
        F_Print_Form5->exportar_excel2(Q_Registro, texto);
}
