/*
 * Totals per supplier are queried for the chosen company, supplier, material and head-office flag,
 * and shown in a banded grid with a scorecard panel under it. The edits only hold the filter:
 * b_executaClick reads them, binds the parameters and reopens Q_Principal, whose afterOpen hook
 * then refreshes the panel and the buttons. From the grid's current row the detail dialog is
 * opened; it receives this screen as its selection, and OpenFornecedor loads its order list. Zero
 * stands for "no filter" in the company, supplier and material codes throughout.
 */
#include "followup/screens/U_Follow_Up.h"
#include "followup/data/FollowUpStatements.h"
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/FollowUpScreens.h"
#include "followup/screens/ScorecardPanel.h"
#include "followup/data/ScorecardReport.h"
#include "followup/screens/ScreenLook.h"
#include "followup/data/SupplierScorecard.h"

#include "framework/NumEdit.h"
#include "framework/U_PesquisaGlobal2.h"
#include "host/session/ModuleObjects.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Errors.h"
#include "platform/db/StatementWatch.h"
#include "platform/ui/BandedTableView.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/LongStatement.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TF_Follow_Up* F_Follow_Up = nullptr;

namespace {

// This is a caption only. The filter is taken from the numbers in the edits, so changing the text
// does not change what is queried.
const QString kTodos = QStringLiteral("< Todos >");

// The number of an edit's text (Brazilian separators), 0 when it holds none.
double numberOf(const QString& text, bool* ok = nullptr)
{
    // Callers that ignore ok treat empty or unreadable text like a typed 0. With ok they can tell
    // them apart: "" gives 0 and false, "0" gives 0 and true.
    bool converted = false;
    const double v = db::parseNumber(text.trimmed(), &converted);
    if (ok)
        *ok = converted;
    return converted ? v : 0;
}

QLabel* navyLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    followup::styleCaption(l);
    return l;
}

ui::ToolButton* magnifier(QWidget* parent, const QString& name)
{
    auto* b = new ui::ToolButton(QString(), parent);
    b->setObjectName(name);
    b->setGlyph(ui::glyph(ui::Glyph::Search));
    b->setAutoRaise(true);
    // Clicking the button takes no focus, so the search handlers move it to their edit themselves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TF_Follow_Up::TF_Follow_Up(QWidget* parent) : TF_Consult_Form(parent)
{
    setObjectName(QStringLiteral("F_Follow_Up"));
    setWindowTitle(QStringLiteral("Follow-up"));
    F_Follow_Up = this;
    Q_Principal.name = QStringLiteral("Q_Principal");
    Q_Empresa.name = QStringLiteral("Q_Empresa");
    followup::prepareSupplierTotalsWithScorecard(Q_Principal);
    // The state of the buttons and indicators hangs on the opening of the query, so b_executaClick
    // does not set it.
    Q_Principal.afterOpen = [this](db::Query&) { Q_PrincipalAfterOpen(); };
    DSQ_Principal.setDataSet(&Q_Principal);
    Q_Empresa.setSql(followup::companiesSql());
    DSEmpresa.setDataSet(&Q_Empresa);

    buildFilterPanel();
    buildGrid();

    connect(b_detalhe, &QToolButton::clicked, this, [this] { run([this] { b_detalheClick(); }); });
    connect(b_imprime, &QToolButton::clicked, this, [this] { run([this] { b_imprimeClick(); }); });
    b_lembretes = addToolButton(QStringLiteral("Le&mbretes"), QStringLiteral("Níveis de lembrete aos fornecedores"),
                                ui::glyph(ui::Glyph::Mail));
    b_lembretes->setObjectName(QStringLiteral("b_lembretes"));
    connect(b_lembretes, &QToolButton::clicked, this, [this] { run([this] { b_lembretesClick(); }); });

    ExecutarConsulta1 = new QAction(QStringLiteral("Executar Consulta"), this);
    ExecutarConsulta1->setObjectName(QStringLiteral("ExecutarConsulta1"));
    ExecutarConsulta1->setShortcut(Qt::Key_F9);
    ExecutarConsulta1->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action belongs to a widget of the window; being in the
    // pop-up menu is not enough to rely on.
    addAction(ExecutarConsulta1);
    // value(0) yields null for an empty menu, and insertAction then simply appends.
    PopupMenu3->insertAction(PopupMenu3->actions().value(0), ExecutarConsulta1);   // first in the pop-up
    connect(ExecutarConsulta1, &QAction::triggered, this, [this] { run([this] { ExecutarConsulta1Click(); }); });

    // FormCreate: the screen's own lookup dialog, built when first opened.
    F_Consulta.arm([this] { return new TF_PesquisaGlobal2(this); });
    resize(980, 560);
}

TF_Follow_Up::~TF_Follow_Up()
{
    delete F_Consulta.built();
    F_Consulta = nullptr;
    // The grid and the combo box still exist here, since child widgets are deleted later, in
    // QWidget's destructor. The queries they show are closed before that.
    Q_Principal.close();
    Q_Empresa.close();
    // Each new screen takes the global pointer in its constructor, so an older one must not clear
    // it for a newer one.
    if (F_Follow_Up == this)
        F_Follow_Up = nullptr;
}

void TF_Follow_Up::buildFilterPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    Label3 = new QLabel(QStringLiteral("&Empresa"), panel);
    DBLookupComboBox1 = new ui::DBLookupComboBox(panel);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboBox1->setListField(QStringLiteral("RAZAO_SOCIAL"));
    DBLookupComboBox1->setListSource(&DSEmpresa);
    DBLookupComboBox1->setMinimumWidth(360);
    Label3->setBuddy(DBLookupComboBox1);

    Label1 = new QLabel(QStringLiteral("F&ornecedor"), panel);
    Edit1 = new TNumEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setDecimals(0);
    Edit1->setShowSeparator(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setFixedWidth(90);
    Label1->setBuddy(Edit1);
    b_fornecedor = magnifier(panel, QStringLiteral("b_fornecedor"));
    Label2 = navyLabel(panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedWidth(380);
    Label2->setText(kTodos);

    lblMaterial = new QLabel(QStringLiteral("M&aterial"), panel);
    edtMaterial = new TNumEdit(panel);
    edtMaterial->setObjectName(QStringLiteral("edtMaterial"));
    edtMaterial->setDecimals(0);
    edtMaterial->setShowSeparator(true);
    edtMaterial->setAlignment(Qt::AlignRight);
    edtMaterial->setFixedWidth(90);
    lblMaterial->setBuddy(edtMaterial);
    spdPesquisaMaterial = magnifier(panel, QStringLiteral("spdPesquisaMaterial"));
    lblDescMaterial = navyLabel(panel);
    lblDescMaterial->setObjectName(QStringLiteral("lblDescMaterial"));
    lblDescMaterial->setText(kTodos);

    CheckBox1 = new QCheckBox(QStringLiteral("Matri&z"), panel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    b_executa = new ui::ToolButton(QString(), panel);
    b_executa->setObjectName(QStringLiteral("b_executa"));
    b_executa->setGlyph(ui::glyph(ui::Glyph::Execute));
    b_executa->setHint(QStringLiteral("F9 Executa Pesquisa"));
    b_executa->setAutoRaise(true);
    b_executa->setIconSize(QSize(24, 24));

    grid->addWidget(Label3, 0, 0);
    grid->addWidget(DBLookupComboBox1, 0, 1, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(b_fornecedor, 1, 2);
    grid->addWidget(Label2, 1, 3);
    grid->addWidget(CheckBox1, 1, 4);
    grid->addWidget(lblMaterial, 2, 0);
    grid->addWidget(edtMaterial, 2, 1);
    grid->addWidget(spdPesquisaMaterial, 2, 2);
    grid->addWidget(lblDescMaterial, 2, 3, 1, 2);
    grid->addWidget(b_executa, 0, 5, 3, 1, Qt::AlignCenter);
    grid->setColumnStretch(6, 1);
    ClientLayout->addWidget(panel);

    // The check box is created after the material edit, so the default order would reach it last.
    // These calls put it right behind the supplier, on which it depends.
    setTabOrder(DBLookupComboBox1, Edit1);
    setTabOrder(Edit1, CheckBox1);
    setTabOrder(CheckBox1, edtMaterial);

    // The exit handlers look up the name for a typed code. They do not run when F9 is pressed with
    // the focus still in the edit, so b_executaClick cannot count on them.
    ui::setOnExit(Edit1, [this] { Edit1Exit(); });
    ui::setOnExit(edtMaterial, [this] { edtMaterialExit(); });
    ui::setOnKeyDown(Edit1, [this](QKeyEvent& k) {
        if (k.key() != Qt::Key_F3)
            return false;
        // Going through the button's click makes F3 run the search under run(), just as the mouse
        // does.
        b_fornecedor->click();
        return true;
    });
    ui::setOnKeyDown(edtMaterial, [this](QKeyEvent& k) {
        if (k.key() != Qt::Key_F3)
            return false;
        spdPesquisaMaterial->click();
        return true;
    });
    connect(b_fornecedor, &QToolButton::clicked, this, [this] { run([this] { b_fornecedorClick(); }); });
    connect(spdPesquisaMaterial, &QToolButton::clicked, this, [this] { run([this] { spdPesquisaMaterialClick(); }); });
    connect(b_executa, &QToolButton::clicked, this, [this] { run([this] { b_executaClick(); }); });
}

void TF_Follow_Up::buildGrid()
{
    cxGrid1 = new ui::Grid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBBandedTableView1 = cxGrid1->createView<ui::BandedTableView>();
    auto* v = cxGrid1DBBandedTableView1;
    v->setObjectName(QStringLiteral("cxGrid1DBBandedTableView1"));
    v->setDataSource(&DSQ_Principal);
    v->setReadOnly(true);
    v->setRowSelect(true);
    v->horizontalHeader()->setFont(ui::captionFont());   // band and column headers in bold

    // The band numbers returned here are what the column table below refers to, so the bands must
    // be added first.
    const int first = v->addBand();
    const int total = v->addBand(QStringLiteral("Total Ordens Compra"));
    const int pending = v->addBand(QStringLiteral("Total Ordens Compra Pendentes"));
    struct Col { int band; const char* caption; const char* field; int width; };
    const Col cols[] = {
        {first, "Código", "CODIGO_FORNECEDOR", 60},
        {first, "Razão Social", "RAZAO_SOCIAL", 320},
        {first, "Cidade", "CIDADE", 120},
        {first, "Fone", "FONE", 115},
        {first, "Data Entrega", "DATA_ENTREGA", 92},
        {total, "Qtde", "QUANTIDADE", 50},
        {total, "Valor Total", "VALOR_TOTAL", 110},
        {pending, "Qtde", "QUANTIDADE_PENDENTE", 65},
        {pending, "Valor Pendente", "VALOR_PENDENTE", 165},
    };
    for (const Col& c : cols) {
        // Captions hold accented letters and are read as UTF-8; the field names are plain ASCII.
        ui::Column& column = v->addColumn(c.band, QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
        column.width = c.width;
        column.headerAlignment = Qt::AlignCenter;
    }
    // Light blue rows; the selected one dark blue with bold white text.
    v->onCustomDrawCell = [](int, ui::Column&, ui::CellStyle& style) {
        if (style.selected) {
            style.background = ui::colors::selectionBlue();
            style.text = Qt::white;
            style.bold = true;
        } else {
            style.background = ui::colors::lightBlue();
        }
    };
    connect(v, &ui::DataGrid::dblClick, this, [this] { run([this] { b_detalheClick(); }); });
    ClientLayout->addWidget(cxGrid1, 1);

    Indicadores = new followup::ScorecardPanel(Q_Principal, *v, this);
    // The controls are read when the panel asks for the heading, not now, so it describes the
    // selection at that moment. Supplier 12 is written as "12 - " followed by the name in Label2.
    Indicadores->describeSelection = [this](followup::ScorecardHeading& h) {
        h.company = empresaSelecionada() == 0 ? QStringLiteral("0 - Todas") : DBLookupComboBox1->currentText();
        h.supplier = Edit1->text().trimmed().isEmpty() ? QStringLiteral("0 - <Todos>")
                                                       : Edit1->text().trimmed() + QStringLiteral(" - ") + Label2->text();
    };
    // A measure chosen after the query ran: the query runs again with it.
    connect(Indicadores, &followup::ScorecardPanel::measuresNeeded, this, [this] { run([this] { b_executaClick(); }); });
    ClientLayout->addWidget(Indicadores);
}

void TF_Follow_Up::FormShow()
{
    TF_Consult_Form::FormShow();
    // The companies are read again on each showing, before the key value is set below, so that the
    // key can be matched against the current list.
    Q_Empresa.close();
    Q_Empresa.open();
    // The screen starts without rows; nothing is queried until the user runs the search. The two
    // buttons go off with it, and Q_PrincipalAfterOpen turns them on again.
    Q_Principal.close();
    b_detalhe->setEnabled(false);
    b_imprime->setEnabled(false);
    DBLookupComboBox1->setKeyValue(GetEmpresa());
    Indicadores->start();
    DBLookupComboBox1->setFocus();
}

double TF_Follow_Up::empresaSelecionada() const
{
    // With no company chosen the key value is null and converts to 0, which means all companies.
    return DBLookupComboBox1->keyValue().toDouble();
}

double TF_Follow_Up::materialSelecionado() const
{
    return numberOf(edtMaterial->text());
}

void TF_Follow_Up::b_executaClick()
{
    followup::OverviewFilter filter;
    filter.company = empresaSelecionada();
    filter.material = materialSelecionado();
    bool ok = false;
    const QString text = Edit1->text().trimmed();
    filter.supplier = numberOf(text, &ok);
    // The check made on leaving the supplier edit is repeated here, because F9 can come before
    // that exit. "12" enables the head-office box; "", "0" and unreadable text disable and uncheck
    // it.
    if (ok && text != QLatin1String("0")) {
        CheckBox1->setEnabled(true);
    } else {
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
    }
    // Read only after the block above, so the head-office flag cannot go into the filter without a
    // supplier.
    filter.headOffice = CheckBox1->isChecked();
    // Both sets of parameters, the filter's and the panel's, must be in place before the query is
    // reopened.
    followup::bindSupplierTotals(Q_Principal, filter);
    Indicadores->bind();
    // Large databases take seconds here: busy cursor and status text, and Esc gives the previous rows back.
    ui::LongStatement wait(cxGrid1);
    try {
        Q_Principal.reopen();
    } catch (const db::DatabaseError& e) {
        // An interruption is the user's choice and ends quietly here. Any other database error
        // closes the query, so rows of an earlier filter do not stay under the new one, and is
        // passed on.
        if (!db::isInterruption(e)) {
            Q_Principal.close();
            throw;
        }
    }
}

void TF_Follow_Up::ExecutarConsulta1Click()
{
    b_executa->click();
}

void TF_Follow_Up::Q_PrincipalAfterOpen()
{
    followup::setSupplierTotalsFormats(Q_Principal);
    Indicadores->refresh();
    // An empty result leaves both buttons off: the detail takes its supplier from the current row,
    // and there would be none.
    const bool rows = !Q_Principal.isEmpty();
    b_detalhe->setEnabled(rows);
    b_imprime->setEnabled(rows);
}

void TF_Follow_Up::supplierChecks(const QString& text)
{
    // Expects trimmed text that has already been read as a number. For "0" it also replaces the
    // name the caller has just put in Label2.
    if (text != QLatin1String("0")) {
        CheckBox1->setEnabled(true);
    } else {
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
        Label2->setText(kTodos);
    }
}

void TF_Follow_Up::Edit1Exit()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Label2->setText(kTodos);
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
        return;
    }
    try {
        bool ok = false;
        const double code = numberOf(text, &ok);
        // The exception leads to the catch-all below, so unreadable text and a failed lookup end
        // alike: the "all" caption, with the head-office box off.
        if (!ok)
            throw std::runtime_error("not a number");
        const QVariant name = GetValorCampo(QStringLiteral("ORVIK_MAT.Fornecedor"), QStringLiteral("razao_social"),
                                            QStringLiteral("codigo_fornecedor"), QString(), code);
        // A null name becomes an empty caption without a message, unlike the material edit, which
        // refuses an unknown code.
        Label2->setText(name.toString());
        supplierChecks(text);
    } catch (const db::Abort&) {
        // An Abort raised by the lookup goes on to the caller; the catch-all below would swallow
        // it.
        throw;
    } catch (...) {
        Label2->setText(kTodos);
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
    }
}

void TF_Follow_Up::edtMaterialExit()
{
    const double code = materialSelecionado();
    // Zero covers an empty edit, unreadable text and a typed 0, so no lookup is made for them.
    if (code == 0) {
        lblDescMaterial->setText(kTodos);
        return;
    }
    const QVariant name = GetValorCampo(QStringLiteral("ORVIK_MAT.MATERIAL"), QStringLiteral("NOME"),
                                        QStringLiteral("CODIGO_MATERIAL"), QString(), code);
    // The edit is emptied before it gets the focus back, so leaving it again counts as "all
    // materials" and does not repeat the warning. The Abort stops whatever called this, including
    // the search handler below.
    if (name.isNull()) {
        ui::MessageDlg(QStringLiteral("Material não Cadastrado no Sistema!"), ui::MsgKind::Warning, ui::Buttons::OK);
        lblDescMaterial->clear();
        edtMaterial->clear();
        edtMaterial->setFocus();
        throw db::Abort();
    }
    lblDescMaterial->setText(name.toString());
}

void TF_Follow_Up::b_fornecedorClick()
{
    ui::moveFocus(Edit1);
    QVariant result;
    F_Consulta->Open(QStringLiteral("SELECT /*PRG#1640*/ razao_social \"Nome\", codigo_fornecedor \"Código\", "
                                    "nome_fantasia \"Nome Fantasia\", cgc \"CNPJ\" FROM ORVIK_MAT.Fornecedor"),
                     2, 1, 1, pgWordSearch, result);
    // A null result means nothing was chosen; the edit and its caption then stay as they were.
    if (!result.isNull()) {
        Edit1->setText(result.toString());
        // Setting the text does not make the focus leave the edit, so the exit handler is called
        // directly to update the caption and the head-office box.
        Edit1Exit();
    }
}

void TF_Follow_Up::spdPesquisaMaterialClick()
{
    ui::moveFocus(edtMaterial);
    const double supplier = numberOf(Edit1->text());
    QString sql;
    // With a supplier typed, the list holds only materials found on that supplier's orders, and
    // DISTINCT reduces a material bought many times to one row. Supplier 12 gives
    // "O.CODIGO_FORNECEDOR = 12". Without one, the whole material table is offered.
    if (supplier != 0) {
        // The supplier code is the edit's number written as an integer, never the typed text.
        sql = QStringLiteral("SELECT DISTINCT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\" "
                             "FROM ORVIK_MAT.ITEM_COMPRA I JOIN ORVIK_MAT.ORDEM_COMPRA O "
                             "ON O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA "
                             "LEFT JOIN ORVIK_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO "
                             "JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
                             "WHERE O.CODIGO_FORNECEDOR = %1")
                  .arg(qint64(supplier));
    } else {
        sql = QStringLiteral("SELECT NOME \"Nome\", CODIGO_MATERIAL \"Código\" FROM ORVIK_MAT.MATERIAL");
    }
    QVariant result;
    F_Consulta->Open(sql, 2, 1, 1, pgWordSearch, result);
    if (!result.isNull()) {
        edtMaterial->setText(result.toString());
        edtMaterialExit();
    }
}

void TF_Follow_Up::b_detalheClick()
{
    // The detail keeps this screen as its selection and asks it again on later reloads. The screen
    // must therefore outlive it, which holds because exec below returns before the detail is
    // deleted.
    auto* detail = new TF_Detalhe_Follow_up(*this);
    host::adopt(detail);
    F_Detalhe_Follow_up = detail;
    // The guard also works when an exception leaves this method, for instance an Abort while the
    // orders are loaded. The global pointer is cleared before the deletion, so it never names a
    // deleted dialog.
    struct Release {
        TF_Detalhe_Follow_up* d;
        ~Release()
        {
            if (F_Detalhe_Follow_up == d)
                F_Detalhe_Follow_up = nullptr;
            delete d;
        }
    } release{detail};
    // The orders must be open before the items are loaded, since those belong to the row the order
    // list stands on.
    OpenFornecedor(*detail, true);
    detail->loadItemsOfFirstOrder();
    detail->exec();
}

double TF_Follow_Up::supplier()
{
    // This is the supplier of the grid's current row, not the code typed in the filter. With a
    // closed or empty query no field is read and the result is 0.
    return Q_Principal.active() && !Q_Principal.isEmpty()
               ? Q_Principal.fieldByName(QStringLiteral("codigo_fornecedor")).asFloat()
               : 0;
}

void TF_Follow_Up::OpenFornecedor(TF_Detalhe_Follow_up& detail, bool pPeriodoPadrao)
{
    TF_Detalhe_Follow_up* d = &detail;
    if (pPeriodoPadrao) {
        // The period ends on the server's date, so a wrong workstation clock does not shift it.
        const QDate today = GetDataServidor().date();
        d->DataFinal->setDate(today);
        // This goes back 365 days, not a calendar year: if a 29 February lies between, the period
        // starts one day after the same date of the year before.
        d->Data->setDate(today.addDays(-365));
    } else {
        // Blank dates are refused first, so the comparison below works on two filled ones. Equal
        // dates pass and give a period of one day.
        if (d->DataFinal->text() == ui::DateEdit::emptyText() || d->Data->text() == ui::DateEdit::emptyText()) {
            ui::MessageDlg(QStringLiteral("Informe o período de emissão corretamente!"), ui::MsgKind::Information,
                           ui::Buttons::OK);
            throw db::Abort();
        }
        if (d->Data->date() > d->DataFinal->date()) {
            ui::MessageDlg(QStringLiteral("A Data Final não pode ser menor que a Data Inicial!"),
                           ui::MsgKind::Information, ui::Buttons::OK);
            throw db::Abort();
        }
    }
    // Closing waits until the period is accepted, so a refused one leaves the detail's rows in
    // place. The items are closed too, as they belong to an order of the old list; the caller has
    // to load them again afterwards.
    d->Q_Fornecedor.close();
    d->Q_Materiais.close();
    followup::DetailFilter filter;
    // Supplier, company and material come from this screen as it stands now, while the period and
    // the three status boxes come from the detail.
    filter.supplier = supplier();
    filter.company = empresaSelecionada();
    filter.material = materialSelecionado();
    filter.from = d->Data->date();
    filter.to = d->DataFinal->date();
    filter.overdue = d->ckVencidos->isChecked();
    filter.open = d->ckAbertos->isChecked();
    filter.closed = d->ckBaixados->isChecked();
    followup::bindSupplierOrders(d->Q_Fornecedor, filter);
    d->Q_Fornecedor.open();
}

void TF_Follow_Up::b_imprimeClick()
{
    followup::showFollowUpReport(*this);
}

void TF_Follow_Up::b_lembretesClick()
{
    followup::showReminderLevels();
}

namespace {
// The host opens this screen through the module's follow-up factory.
__attribute__((constructor(201))) void registerFollowUpFactory()
{
    // This runs while the module is being loaded, before this file's ordinary globals such as
    // kTodos are constructed, so it must only register the function. The screen itself is created
    // at the host's call, without a parent, so nothing here deletes it.
    host::setFollowUpFactory([]() -> QDialog* { return new TF_Follow_Up(); });
}
} // namespace
