/*
 * Offers company, supplier, situation and format choices, turns them into a filter bound to one of
 * two prepared queries, and feeds the rows to the matching report. FormShow seeds the choices from
 * the selection object handed in by the opener. Preview and print share one handler, which opens
 * the query, attaches the rows, renders and then detaches them again. The before-print hooks
 * finish each report's header from the session logo and the situation chosen at that moment. A
 * supplier code of 0 stands for all suppliers.
 */
#include "followup/screens/U_Relatorio_Follow_up_novo.h"
#include "followup/data/PendingOrdersReport.h"
#include "followup/data/ReportStatements.h"
#include "followup/screens/ScreenLook.h"

#include "framework/NumEdit.h"
#include "framework/U_PesquisaGlobal5.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/report/Output.h"
#include "platform/report/QueryRows.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

// Reset by the destructor, but only while it still points to the window being destroyed.
TF_Relatorio_Follow_up_Novo* F_Relatorio_Follow_up_Novo = nullptr;

namespace {
// Shown in place of a supplier name when the code is 0.
const QString kTodos = QStringLiteral("<Todos>");
}

// The selection is held by reference and read again in FormShow, so it has to outlive this window.
TF_Relatorio_Follow_up_Novo::TF_Relatorio_Follow_up_Novo(followup::OverviewSelection& selection, QWidget* parent)
    : TF_Print_Form5(parent), selection_(selection)
{
    setObjectName(QStringLiteral("F_Relatorio_Follow_up_Novo"));
    setWindowTitle(QStringLiteral("Relação de Ordens de Compra Pendentes"));
    Q_Empresa.name = QStringLiteral("Q_Empresa");
    Q_Empresa.setSql(followup::reportCompaniesSql());
    DSEmpresa.setDataSet(&Q_Empresa);
    Q_Sintetico.name = QStringLiteral("Q_Sintetico");
    followup::prepareSyntheticReport(Q_Sintetico);
    Q_Analitico.name = QStringLiteral("Q_Analitico");
    followup::prepareAnalyticReport(Q_Analitico);
    ppRelSintetico = followup::buildSyntheticReport();
    // The hook captures this, which holds because the window owns both reports and releases them
    // in its destructor.
    ppRelSintetico->beforePrint = [this](report::Report&) { ppRelSinteticoBeforePrint(); };
    ppRelAnalitico = followup::buildAnalyticReport();
    ppRelAnalitico->beforePrint = [this](report::Report&) { ppRelatorioBeforePrint(); };
    Impressora = [](const report::Document& d, QWidget* w) { report::printWithDialog(d, w); };

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(6);

    Label1 = new QLabel(QStringLiteral("&Empresa"), panel);
    DBLookupComboEmpresa = new ui::DBLookupComboBox(panel);
    DBLookupComboEmpresa->setObjectName(QStringLiteral("DBLookupComboEmpresa"));
    DBLookupComboEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    DBLookupComboEmpresa->setListSource(&DSEmpresa);
    DBLookupComboEmpresa->setMinimumWidth(340);
    Label1->setBuddy(DBLookupComboEmpresa);

    Label2 = new QLabel(QStringLiteral("&Fornecedor"), panel);
    edtFornecedor = new TNumEdit(panel);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtFornecedor->setDecimals(0);
    edtFornecedor->setShowSeparator(true);
    edtFornecedor->setFixedWidth(80);
    Label2->setBuddy(edtFornecedor);
    btnFornecedor = new ui::ToolButton(QString(), panel);
    btnFornecedor->setObjectName(QStringLiteral("btnFornecedor"));
    btnFornecedor->setGlyph(ui::glyph(ui::Glyph::Search));
    btnFornecedor->setAutoRaise(true);
    // Without a focus policy, a mouse click on the button does not pull the focus out of
    // edtFornecedor by itself; btnFornecedorClick decides where the focus goes.
    btnFornecedor->setFocusPolicy(Qt::NoFocus);
    btnFornecedor->setHint(QStringLiteral("F3 Pesquisa Fornecedor"));
    lblFornecedor = new QLabel(kTodos, panel);
    lblFornecedor->setObjectName(QStringLiteral("lblFornecedor"));
    followup::styleCaption(lblFornecedor);
    lblFornecedor->setMinimumWidth(330);

    RgSituacao = new ui::RadioGroup(QStringLiteral("Situação"), panel);
    RgSituacao->setObjectName(QStringLiteral("RgSituacao"));
    RgSituacao->setItems({QStringLiteral("Vencidas"), QStringLiteral("Abertas"), QStringLiteral("Ambas")});
    RgSituacao->setColumns(3);
    // The item index is cast straight to ReportSituation, so the order of the captions must follow
    // the values of that enumeration. Index 2, "Ambas", is the starting choice.
    RgSituacao->setItemIndex(2);
    RgFormato = new ui::RadioGroup(QStringLiteral("Formato"), panel);
    RgFormato->setObjectName(QStringLiteral("RgFormato"));
    RgFormato->setItems({QStringLiteral("Sintético"), QStringLiteral("Analítico")});
    RgFormato->setColumns(2);
    // B_VisualizaClick treats index 1 as analytic and anything else as synthetic, so reordering
    // these captions would swap the reports.
    RgFormato->setItemIndex(0);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(DBLookupComboEmpresa, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtFornecedor, 1, 1);
    grid->addWidget(btnFornecedor, 1, 2);
    grid->addWidget(lblFornecedor, 1, 3);
    auto* choices = new QHBoxLayout;
    choices->addWidget(RgSituacao, 3);
    choices->addWidget(RgFormato, 2);
    grid->addLayout(choices, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    ClientLayout->addWidget(panel);
    setTabOrder(DBLookupComboEmpresa, edtFornecedor);

    ui::setOnExit(edtFornecedor, [this] { edtFornecedorExit(); });
    ui::setOnKeyDown(edtFornecedor, [this](QKeyEvent& k) {
        if (k.key() != Qt::Key_F3)
            return false;
        // Going through click() gives F3 the same path as the mouse, including the run wrapper
        // around the handler.
        btnFornecedor->click();
        return true;
    });
    connect(btnFornecedor, &QToolButton::clicked, this, [this] { run([this] { btnFornecedorClick(); }); });
}

TF_Relatorio_Follow_up_Novo::~TF_Relatorio_Follow_up_Novo()
{
    ppRelSintetico.reset();
    ppRelAnalitico.reset();
    Q_Sintetico.close();
    Q_Analitico.close();
    Q_Empresa.close();
    if (F_Relatorio_Follow_up_Novo == this)
        F_Relatorio_Follow_up_Novo = nullptr;
}

void TF_Relatorio_Follow_up_Novo::FormShow()
{
    TF_Print_Form5::FormShow();
    Q_Empresa.close();
    // Reopened on each show so the list holds current companies. The combo must reload before its
    // key is set, or the key would be looked up in the old list.
    Q_Empresa.open();
    DBLookupComboEmpresa->reload();
    DBLookupComboEmpresa->setKeyValue(selection_.company());
    edtFornecedor->setValue(selection_.supplier());
    // Setting the value in code is not a field exit, so the check is run here to fill in the
    // supplier's name.
    run([this] { edtFornecedorExit(); });
}

void TF_Relatorio_Follow_up_Novo::edtFornecedorExit()
{
    const double code = edtFornecedor->Value();
    if (code == 0) {
        lblFornecedor->setText(kTodos);
        return;
    }
    const QVariant name = GetValorCampo(QStringLiteral("ORVIK_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                        QStringLiteral("CODIGO_FORNECEDOR"), QString(), code);
    if (name.isNull()) {
        ui::MessageDlg(QStringLiteral("Fornecedor não Cadastrado no Sistema!"), ui::MsgKind::Warning, ui::Buttons::OK);
        lblFornecedor->clear();
        edtFornecedor->clear();
        edtFornecedor->setFocus();
        // Abort unwinds the caller as well, so no step after the check continues with an unknown
        // supplier.
        throw db::Abort();
    }
    lblFornecedor->setText(name.toString());
}

void TF_Relatorio_Follow_up_Novo::btnFornecedorClick()
{
    ui::moveFocus(edtFornecedor);
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(this);
    QVariant result;
    F_PesquisaGlobal5->Open(QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", "
                                           "NOME_FANTASIA \"Fantasia\" FROM ORVIK_MAT.FORNECEDOR"),
                            1, 2, 1, pgWordSearch, QString(), result);
    // A null result means nothing was picked, and the supplier already entered stays as it is.
    if (!result.isNull()) {
        edtFornecedor->setValue(result.toDouble());
        edtFornecedorExit();
    }
}

void TF_Relatorio_Follow_up_Novo::B_ImprimeClick(QObject* Sender)
{
    // Both buttons run the same handler; the button pressed chooses the device.
    B_VisualizaClick(Sender);
}

// Chooses query and report by format, binds the filter, and renders to screen or printer depending
// on which button sent the click.
void TF_Relatorio_Follow_up_Novo::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    const bool analitico = RgFormato->itemIndex() == 1;
    db::Query& q = analitico ? Q_Analitico : Q_Sintetico;
    report::Report& rel = analitico ? *ppRelAnalitico : *ppRelSintetico;

    followup::ReportFilter filter;
    filter.company = DBLookupComboEmpresa->keyValue().toDouble();
    filter.supplier = edtFornecedor->Value();
    // The bound keeps the cast in range: an index of -1, no item chosen, becomes 0, the same as
    // "Vencidas".
    filter.situation = followup::ReportSituation(qBound(0, RgSituacao->itemIndex(), 2));
    // Closed before binding so that the open below runs with the new filter values.
    q.close();
    followup::bindReport(q, filter);
    followup::ReportRows rows(&q);
    // Detaches the rows and closes the query on every way out, exceptions included. It is declared
    // after rows and therefore destroyed first, so the report never keeps a pointer to a dead
    // object; declared before open, it also covers a failing open.
    struct Done {
        db::Query& q;
        report::Report& r;
        ~Done()
        {
            r.data = nullptr;
            q.close();
        }
    } done{q, rel};
    q.open();
    rel.data = &rows;
    if (Sender == B_Visualiza) {
        rel.device = report::Device::Screen;
        // The rows are detached once this handler returns, so Preview must have read them by then.
        Preview(Sender, rel);
    } else {
        rel.device = report::Device::Printer;
        // The pages are rendered in full before the device function gets them; an empty Impressora
        // simply prints nothing.
        const report::Document doc = rel.render();
        if (Impressora)
            Impressora(doc, this);
    }
}

void TF_Relatorio_Follow_up_Novo::beforePrint(report::Report& r, bool& logoLoaded)
{
    if (!logoLoaded) {
        // Set before the logo is fetched, so a fetch that throws is not tried again on later
        // prints.
        logoLoaded = true;
        followup::setReportLogo(r, GetLogotipoEmpresa());
    }
    // Done on every print, unlike the logo, because the situation can change between two runs of
    // the same report.
    followup::tickReportSituation(r, followup::ReportSituation(qBound(0, RgSituacao->itemIndex(), 2)));
}

// Each report has its own flag because the logo is loaded into the report object itself.
void TF_Relatorio_Follow_up_Novo::ppRelatorioBeforePrint() { beforePrint(*ppRelAnalitico, logoAnalitico_); }

void TF_Relatorio_Follow_up_Novo::ppRelSinteticoBeforePrint() { beforePrint(*ppRelSintetico, logoSintetico_); }
