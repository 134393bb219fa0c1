/*
 * Lists the rows of the accounting inconsistency table in a grid and prints the same rows as a
 * report. One query feeds both: the constructor wires it to the grid, and FormCreate opens it and
 * prepares the company and period texts. Printing builds a new report, fills in those texts,
 * renders the rows to a document and hands that to the replaceable printer function or, if none is
 * set, to the default printer.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/session/U_Funcoes.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// A static inside the function is constructed at the first call, so it can be used whatever the
// order in which globals are initialised. An empty function stands for the default printer.
TF_ProcessarContabilizacaoInconsistencia::Printer& printerTarget()
{
    static TF_ProcessarContabilizacaoInconsistencia::Printer p;
    return p;
}

// Report columns in mm from the left margin, shared by the titles and the detail.
struct ReportColumn {
    const char* caption;
    const char* field;
    double left;
    double width;
    int alignment;
};
// The same values as Qt::AlignLeft and Qt::AlignRight, as plain int.
constexpr int kLeft = 0x0001, kRight = 0x0002;
// Each column starts 1 to 3 mm after the end of the one before: Empresa ends at 14 and Data starts
// at 17. The last ends at 99 + 98.3 = 197.3, which is what 210 mm of A4 width leaves between two
// margins of 6.35. Widening one column means moving those to its right.
const ReportColumn kColumns[] = {
    {"Empresa", "CODIGO_EMPRESA", 0, 14, kRight},
    {"Data", "DATA", 17, 18, kLeft},
    {"Chave", "CHAVE", 36, 20, kRight},
    {"Espécie", "ESPECIE", 59, 13, kLeft},
    {"Documento", "DOCUMENTO", 73, 25, kLeft},
    {"Descrição", "DESCRICAO_ERRO", 99, 98.3, kLeft},
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setSizeable(true, true, true);
    resize(885, 560);

    ToolBar1->addDivider();
    B_Imprime = addToolButton(QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                              ui::glyph(ui::Glyph::Print));
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { run([this] { B_ImprimeClick(); }); });

    Q_Inconsistencia.name = QStringLiteral("Q_Inconsistencia");
    // The grid shows DESCRICAO, cut to 250 characters, while the report prints the full
    // DESCRICAO_ERRO that comes with i.*; both names must stay in the result.
    Q_Inconsistencia.setSql(QStringList{
        QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from orvik_fis.inconsistencia_contabilizacao i"),
        QStringLiteral(" order by i.data, i.especie")});
    DS_Inconsistencia.setDataSet(&Q_Inconsistencia);

    cxGrid1 = new ui::Grid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = cxGrid1->createView<ui::TableView>();
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSource(&DS_Inconsistencia);
    cxGrid1DBTableView1->setReadOnly(true);
    struct Col { const char* caption; const char* field; int width; };
    const Col cols[] = {
        {"Empresa", "CODIGO_EMPRESA", 60}, {"Data", "DATA", 80},       {"Chave", "CHAVE", 90},
        {"Espécie", "ESPECIE", 60},        {"Documento", "DOCUMENTO", 90}, {"Descrição", "DESCRICAO", 480},
    };
    for (const Col& c : cols) {
        ui::Column& column = cxGrid1DBTableView1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        column.width = c.width;
        column.readOnly = true;
        column.headerAlignment = Qt::AlignCenter;
    }
    // The footer under this column counts rows; it does not add up company codes.
    ui::Column* empresa = cxGrid1DBTableView1->columnByField(QStringLiteral("CODIGO_EMPRESA"));
    empresa->summary = ui::SummaryKind::Count;
    empresa->summaryFormat = QStringLiteral("Total:,0");
    cxGrid1DBTableView1->setFooterVisible(true);
    ClientLayout->addWidget(cxGrid1, 1);

    // Comes last because it opens the query, when the data source, view and columns are already in
    // place.
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The view and the report read the query: let go of them before it closes.
    Relatorio.reset();
    // The grid is a child widget, deleted by the QWidget base only after the members, query and
    // data source included, are gone. Without this the view would still point at them.
    cxGrid1DBTableView1->setDataSource(nullptr);
    Q_Inconsistencia.close();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    const int empresa = GetEmpresa();
    // A company number of zero or less means no single company, and the header then reads
    // "<Todas>".
    sEmpresaContabil = empresa > 0 ? GetNomeEmpresa(empresa) : QStringLiteral("<Todas>");
    const QString format = QStringLiteral("dd/MM/yyyy");
    sPeriodoContabil = GetDataServidor().date().toString(format) + QStringLiteral(" a ")
        + GetDataServidor().date().toString(format);
    Q_Inconsistencia.open();
}

TF_ProcessarContabilizacaoInconsistencia::Printer
TF_ProcessarContabilizacaoInconsistencia::setPrinter(Printer printer)
{
    // The old function is returned so that a caller can put it back later; passing an empty one
    // restores the default printer.
    Printer previous = std::move(printerTarget());
    printerTarget() = std::move(printer);
    return previous;
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    // Replacing the report destroys the previous one with its labels, so pplbEmpresa and
    // pplbPeriodo are valid only from here until the next reset and are assigned again below.
    Relatorio = std::make_unique<report::Report>(QStringLiteral("Relatorio"));
    report::Report& r = *Relatorio;
    r.title = QStringLiteral("Relação Inconsistências Contabilização");
    r.page.marginTop = 6.35;
    r.page.marginLeft = 6.35;
    r.page.marginRight = 6.35;
    r.page.marginBottom = 19.05;
    const double width = r.page.printableWidth();

    report::Font title;
    title.bold = true;
    title.pointSize = 14;
    report::Font small;
    small.pointSize = 8;
    report::Font header;
    header.pointSize = 9;
    header.italic = true;
    report::Font footer;
    footer.pointSize = 9;

    report::Band& h = r.pageHeader;
    h.height = 38.1;
    h.addLabel({width / 2, 2, width / 2, 8}, QStringLiteral("Relação Inconsistências Contabilização"), title, kRight);
    h.addLine(0, 12, width);
    h.addLabel({0, 14, 18, 5}, QStringLiteral("Empresa:"), header);
    // The address is kept while more labels are added to the band, so the band must not move its
    // labels when it grows.
    pplbEmpresa = &h.addLabel({19, 14, width - 19, 5}, QString(), header);
    pplbEmpresa->name = QStringLiteral("pplbEmpresa");
    h.addLabel({0, 20, 18, 5}, QStringLiteral("Período:"), header);
    pplbPeriodo = &h.addLabel({19, 20, width - 19, 5}, QString(), header);
    pplbPeriodo->name = QStringLiteral("pplbPeriodo");
    h.addLine(0, 27, width);
    for (const ReportColumn& c : kColumns)
        h.addLabel({c.left, 30, c.width, 4.5}, QString::fromUtf8(c.caption), small, c.alignment);
    h.addLine(0, 36, width);

    r.detail.height = 4.5;
    for (const ReportColumn& c : kColumns) {
        report::DBText& t = r.detail.addText({c.left, 0.5, c.width, 4}, QString::fromLatin1(c.field), {}, small,
                                             c.alignment);
        // The description is the one column allowed to wrap and grow, since it can be far longer
        // than a 4.5 mm row holds.
        if (QByteArray(c.field) == "DESCRICAO_ERRO") {
            t.wordWrap = true;
            t.stretch = true;
        }
    }

    report::Band& f = r.pageFooter;
    f.height = 8;
    f.addLine(0, 0.5, width);
    f.addLabel({0, 2, 60, 5}, QStringLiteral("ORVIK - Follow-Up de Compras"), footer);
    auto& emissao = f.add<report::SysData>({80, 2, 50, 5});
    emissao.what = report::SysData::What::Date;
    emissao.prefix = QStringLiteral("Emissão: ");
    emissao.font = footer;
    auto& pagina = f.add<report::SysData>({width - 40, 2, 40, 5});
    pagina.what = report::SysData::What::PageNumber;
    pagina.prefix = QStringLiteral("Pag.: ");
    pagina.font = footer;
    pagina.alignment = kRight;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Must come first: it creates the two labels whose captions are set next.
    buildReport();
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
    report::QueryRows rows(&Q_Inconsistencia);
    Relatorio->data = &rows;
    const report::Document doc = Relatorio->render();
    // The rows object is local to this method while the report outlives it, so the link is cut
    // once rendering is done. The printer works from the document alone.
    Relatorio->data = nullptr;
    if (printerTarget())
        printerTarget()(doc);
    else
        report::printToDefaultPrinter(doc);
}
