/*
 * Lets the user compose one notification for several entities and stores one per ticked recipient;
 * sending the stored ones is not done here. gerenciarNotificacoes() comes first: it sets the
 * process, table and company and fills the sender list and the recipient grid. FormShow() then
 * draws the attachments. btnEnviarClick() posts the open edit, builds a TListaNotificacoes from
 * the ticked rows, validates it, registers addresses and writes it through the functions of
 * NotifyRules.h. Recipients live in the local dataset qryDestinatario and attachments in
 * listaAnexos, which lvAnexos merely displays.
 */
#include "notify/screens/U_Notify.h"
#include "notify/data/NotifyRules.h"

#include "framework/U_PesquisaGlobal2.h"
#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolButton.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TF_Notify* F_Notify = nullptr;

namespace {

ui::ToolButton* sideButton(const QString& caption, const QString& hint, QWidget* parent, const char* name,
                           ui::Glyph glyph)
{
    auto* b = new ui::ToolButton(caption, ui::glyph(glyph), hint, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setHint(hint);
    return b;
}

} // namespace

// Builds the form without data. The sender query gets its SQL here but is not opened, because its
// ID_PROCESSO and USUARIO values are known only in gerenciarNotificacoes().
TF_Notify::TF_Notify(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Notify"));
    setWindowTitle(QStringLiteral("Notificação"));
    resize(780, 660);

    btnEnviar = addToolButton(QStringLiteral("&Enviar"), QStringLiteral("Enviar Notificação"), ui::glyph(ui::Glyph::Mail));
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnEnviar->setGlyphPlace(ui::ToolButton::GlyphPlace::Above);
    connect(btnEnviar, &QAbstractButton::clicked, this, [this] { run([this] { btnEnviarClick(); }); });

    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);

    auto* senderRow = new QHBoxLayout;
    lblRemetente = new QLabel(QStringLiteral("Remetente"), body);
    qryRemetente.name = QStringLiteral("qryRemetente");
    qryRemetente.setSql(notify::remetentesSql());
    dsRemetente.setDataSet(&qryRemetente);
    cmbRemetente = new ui::DBLookupComboBox(body);
    cmbRemetente->setObjectName(QStringLiteral("cmbRemetente"));
    cmbRemetente->setListSource(&dsRemetente);
    cmbRemetente->setKeyField(QStringLiteral("REMETENTE_DEFAULT"));
    cmbRemetente->setListField(QStringLiteral("REMETENTE_DEFAULT"));
    lblRemetente->setBuddy(cmbRemetente);
    senderRow->addWidget(lblRemetente);
    senderRow->addWidget(cmbRemetente, 1);
    v->addLayout(senderRow);

    gbDestinatarios = new QGroupBox(QStringLiteral("Destinatários"), body);
    auto* recipients = new QHBoxLayout(gbDestinatarios);
    qryDestinatario.name = QStringLiteral("qryDestinatario");
    // The dataset has no SQL, so its fields are declared by hand before openLocal() at the end of
    // this constructor. ID_ENTIDADE gets no grid column, yet it must stay:
    // alimentarListaNotificacoes() uses it to find the entity behind a row.
    qryDestinatario.addField(QStringLiteral("SELECIONADO"), db::FieldType::Integer);
    qryDestinatario.addField(QStringLiteral("ID_ENTIDADE"), db::FieldType::Float);
    qryDestinatario.addField(QStringLiteral("CODIGO_CLIENTE"), db::FieldType::Float);
    qryDestinatario.addField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String);
    qryDestinatario.addField(QStringLiteral("EMAIL"), db::FieldType::String);
    dsDestinatario.setDataSet(&qryDestinatario);
    grdDestinatario = new ui::Grid(gbDestinatarios);
    grdDestinatario->setObjectName(QStringLiteral("grdDestinatario"));
    grdDestinatarioDBTableView1 = grdDestinatario->createView<ui::TableView>();
    auto* g = grdDestinatarioDBTableView1;
    g->setObjectName(QStringLiteral("grdDestinatarioDBTableView1"));
    g->setDataSource(&dsDestinatario);
    ui::Column& mark = g->addColumn(QStringLiteral("SELECIONADO"), QStringLiteral("Sel."), ui::Column::Editor::CheckBox);
    mark.width = 40;   // room for its caption, not a cut field name
    mark.postAtOnce = true;
    ui::Column& code = g->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"));
    code.readOnly = true;
    code.width = 70;
    ui::Column& name = g->addColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"));
    name.readOnly = true;
    name.width = 260;
    // The address stays editable, unlike the code and the name, so the user can type one for an
    // entity that has none. gravarEmailsEntidade() later looks at what was typed.
    ui::Column& address = g->addColumn(QStringLiteral("EMAIL"), QStringLiteral("e-mail"));
    address.width = 260;
    address.editor = ui::Column::Editor::Memo;
    g->columnsChanged();
    recipients->addWidget(grdDestinatario, 1);
    auto* side = new QVBoxLayout;
    btnEmailDestinatario = sideButton(QStringLiteral("e-mail"), QStringLiteral("Adicionar um e-mail cadastrado ao destinatário"),
                                      gbDestinatarios, "btnEmailDestinatario", ui::Glyph::Add);
    b_SelecionarTodos = sideButton(QStringLiteral("Todos"), QStringLiteral("Selecionar Todos"), gbDestinatarios, "b_SelecionarTodos", ui::Glyph::SelectAll);
    b_DesmarcarTodos = sideButton(QStringLiteral("Nenhum"), QStringLiteral("Desmarcar Todos"), gbDestinatarios, "b_DesmarcarTodos", ui::Glyph::UnselectAll);
    b_InverterSelecao = sideButton(QStringLiteral("Inverter"), QStringLiteral("Inverter Seleção"), gbDestinatarios, "b_InverterSelecao", ui::Glyph::Invert);
    for (auto* b : {btnEmailDestinatario, b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao})
        side->addWidget(b);
    side->addStretch(1);
    recipients->addLayout(side);
    v->addWidget(gbDestinatarios, 1);
    connect(btnEmailDestinatario, &QAbstractButton::clicked, this, [this] { run([this] { btnEmailDestinatarioClick(); }); });
    connect(b_SelecionarTodos, &QAbstractButton::clicked, this, [this] { run([this] { b_SelecionarTodosClick(); }); });
    connect(b_DesmarcarTodos, &QAbstractButton::clicked, this, [this] { run([this] { b_DesmarcarTodosClick(); }); });
    connect(b_InverterSelecao, &QAbstractButton::clicked, this, [this] { run([this] { b_InverterSelecaoClick(); }); });

    auto* subjectRow = new QHBoxLayout;
    auto* lblAssunto = new QLabel(QStringLiteral("Assunto"), body);
    edtAssunto = new QLineEdit(body);
    edtAssunto->setObjectName(QStringLiteral("edtAssunto"));
    lblAssunto->setBuddy(edtAssunto);
    btnLocalizarAssunto = sideButton(QStringLiteral("..."), QStringLiteral("Selecionar o Assunto"), body, "btnLocalizarAssunto", ui::Glyph::Search);
    connect(btnLocalizarAssunto, &QAbstractButton::clicked, this, [this] { run([this] { btnLocalizarAssuntoClick(); }); });
    subjectRow->addWidget(lblAssunto);
    subjectRow->addWidget(edtAssunto, 1);
    subjectRow->addWidget(btnLocalizarAssunto);
    v->addLayout(subjectRow);

    auto* lblMensagem = new QLabel(QStringLiteral("Mensagem"), body);
    meMensagens = new QPlainTextEdit(body);
    meMensagens->setObjectName(QStringLiteral("meMensagens"));
    lblMensagem->setBuddy(meMensagens);
    v->addWidget(lblMensagem);
    v->addWidget(meMensagens);

    pnlAnexo = new QWidget(body);
    pnlAnexo->setObjectName(QStringLiteral("pnlAnexo"));
    auto* attach = new QVBoxLayout(pnlAnexo);
    attach->setContentsMargins(0, 0, 0, 0);
    auto* attachBar = new QHBoxLayout;
    attachBar->addWidget(new QLabel(QStringLiteral("Anexo"), pnlAnexo));
    btnAnexarArquivo = sideButton(QStringLiteral("Anexar"), QStringLiteral("Anexar Arquivo"), pnlAnexo, "btnAnexarArquivo", ui::Glyph::Add);
    btnRemoverAnexo = sideButton(QStringLiteral("Remover"), QStringLiteral("Remover Anexo"), pnlAnexo, "btnRemoverAnexo", ui::Glyph::Remove);
    attachBar->addWidget(btnAnexarArquivo);
    attachBar->addWidget(btnRemoverAnexo);
    attachBar->addStretch(1);
    attach->addLayout(attachBar);
    lvAnexos = new QTreeWidget(pnlAnexo);
    lvAnexos->setObjectName(QStringLiteral("lvAnexos"));
    lvAnexos->setRootIsDecorated(false);
    lvAnexos->setColumnCount(2);
    lvAnexos->setHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Tamanho")});
    lvAnexos->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lvAnexos->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvAnexos->setMouseTracking(true);   // hot-tracked
    lvAnexos->setFixedHeight(110);
    attach->addWidget(lvAnexos);
    v->addWidget(pnlAnexo);
    connect(btnAnexarArquivo, &QAbstractButton::clicked, this, [this] { run([this] { btnAnexarArquivoClick(); }); });
    connect(btnRemoverAnexo, &QAbstractButton::clicked, this, [this] { run([this] { btnRemoverAnexoClick(); }); });
    connect(lvAnexos, &QTreeWidget::itemDoubleClicked, this, [this] { run([this] { lvAnexosDblClick(); }); });

    ClientLayout->addWidget(body, 1);

    // FormCreate: the shared lookup of addresses and stored texts.
    if (!F_PesquisaGlobal2)
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2(nullptr);
    // Opens the recipient dataset with no rows, so the grid has an open source even before
    // gerenciarNotificacoes() fills it.
    qryDestinatario.openLocal();
}

TF_Notify::~TF_Notify()
{
    // F_Notify may already point at another instance, so only the form it refers to resets it.
    if (F_Notify == this)
        F_Notify = nullptr;
}

QString TF_Notify::tipoDoProcesso() const
{
    return notify::tipoEmailDoProcesso(idProcesso, QStringLiteral("TODOS"));
}

// Prepares the form for one process and list of entities, and can be called again for another.
// idProcesso has to be set before alimentarGridDestinatario(), which picks the addresses by it.
// Subject, message and attachments are not touched here, so attachments a caller adds before
// showing the form are kept.
void TF_Notify::gerenciarNotificacoes(int idTipoProcesso, const QString& tabela, const TListaEntidades& ListaEntidade,
                                      double vCodigoEmpresa, bool vExibiListaAnexos)
{
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->setVisible(vExibiListaAnexos);
    // The message box takes over the room of the hidden attachment panel: 378 - 248 = 130 pixels,
    // which is the 110 of the list plus 20 towards its button row.
    meMensagens->setFixedHeight(vExibiListaAnexos ? 248 : 378);

    // Closed and reopened so that the recipients are filled in afresh on each call instead of
    // being added to the previous ones.
    qryDestinatario.close();
    qryDestinatario.openLocal();

    qryRemetente.close();
    qryRemetente.paramByName(QStringLiteral("ID_PROCESSO")).setAsFloat(idTipoProcesso);
    qryRemetente.paramByName(QStringLiteral("USUARIO")).setAsString(GetUsuario().trimmed());
    qryRemetente.open();
    cmbRemetente->reload();
    // The first row is preselected. That is the process's default sender when there is one,
    // otherwise the first of the user's own addresses. With no rows nothing is selected here.
    if (!qryRemetente.isEmpty()) {
        qryRemetente.first();
        cmbRemetente->setKeyValue(qryRemetente.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).value());
    }
    if (ui::Column* c = grdDestinatarioDBTableView1->columnByField(QStringLiteral("CODIGO_CLIENTE"))) {
        c->caption = QStringLiteral("Código");
        grdDestinatarioDBTableView1->columnsChanged();
    }
    alimentarGridDestinatario(ListaEntidade);
    ListaEntidades = ListaEntidade;
}

// Adds one ticked row per entity that notify::destinatarios() finds, so the grid can have fewer
// rows than the list. An entity without an address of the process's type still gets its row, with
// EMAIL left unset for the user to fill in. The cursor ends on the first row.
void TF_Notify::alimentarGridDestinatario(const TListaEntidades& ListaEntidade)
{
    for (const notify::Destinatario& d : notify::destinatarios(ListaEntidade, idProcesso)) {
        qryDestinatario.append();
        qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        qryDestinatario.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(d.codigo);
        qryDestinatario.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(d.nome);
        qryDestinatario.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(d.idEntidade);
        if (!d.email.isEmpty())
            qryDestinatario.fieldByName(QStringLiteral("EMAIL")).setAsString(d.email);
        qryDestinatario.post();
    }
    qryDestinatario.first();
}

// The file name without its folder is the key, so a second "nota.pdf" from another folder is
// refused with a warning. Only listaAnexos changes here: the visible line is added by
// btnAnexarArquivoClick(), or by FormShow() when a caller attached the file beforehand.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, qint64 idEntidade)
{
    if (listaAnexos.contains(anexo.nomeArquivo)) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: O Arquivo \" ") + anexo.nomeArquivo +
                           QStringLiteral("\" já foi anexado. Por favor verifique."),
                       ui::MsgKind::Warning, ui::Buttons::OK);
        return false;
    }
    // The entity's id is set on a copy because the caller's TAnexo is const.
    TAnexo copia = anexo;
    copia.idEntidade = idEntidade;
    listaAnexos.add(copia);
    return true;
}

void TF_Notify::removerAnexo(const QString& arquivo)
{
    listaAnexos.remove(arquivo);
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho)
{
    return notify::getTamanhoArquivoFormatado(Caminho);
}

qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo)
{
    return notify::TamanhoArquivoBytes(arquivo);
}

QString TF_Notify::SubstituiVariavelMensagem(const std::vector<std::unique_ptr<TTag>>& ListaTags,
                                             const QString& mensagemOriginal)
{
    return notify::SubstituiVariavelMensagem(ListaTags, mensagemOriginal);
}

// Redraws the attachment lines from listaAnexos, which picks up files attached before the form was
// shown. Clearing first keeps a second show from listing them twice.
void TF_Notify::FormShow()
{
    TF_Single_Form5::FormShow();
    lvAnexos->clear();
    for (const auto& a : listaAnexos.items())
        addAnexoLine(*a);
}

// Column 0 must hold the exact nomeArquivo, since removing and opening an attachment look it up by
// that text. The tree given to the constructor takes the item in and owns it.
void TF_Notify::addAnexoLine(const TAnexo& anexo)
{
    auto* item = new QTreeWidgetItem(lvAnexos, {anexo.nomeArquivo, anexo.tamanhoArquivo});
    item->setTextAlignment(1, Qt::AlignCenter);
}

// Writes a row still being edited into the dataset. Without it, a tick or address the user has
// just changed could be missing when the rows are read. In other states it does nothing.
void TF_Notify::postarEdicao()
{
    if (qryDestinatario.state() == db::DataSetState::Edit || qryDestinatario.state() == db::DataSetState::Insert)
        qryDestinatario.post();
}

// Reads the values by row number instead of moving through the dataset, so the user's current row
// stays where it is. It stops at the first ticked row and returns false for an empty grid.
bool TF_Notify::existeDestinatarioSelecionado()
{
    const int count = qryDestinatario.recordCount();
    for (int row = 0; row < count; ++row)
        if (qryDestinatario.valueAt(row, qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).index()).toInt() == 1)
            return true;
    return false;
}

// Shared by the three selection buttons: novo receives a row's present mark and returns the new
// one. The open edit is posted first, so that the pass starts from what the user sees.
void TF_Notify::marcarTodos(const std::function<int(int)>& novo)
{
    postarEdicao();
    // The loop leaves the cursor at the end, so the row number is kept and restored. In an empty
    // dataset there is no row to go back to, hence the test for keep > 0.
    const int keep = qryDestinatario.recNo();
    // Keeps the grid from following the cursor through every row; it is enabled again only after
    // the position is restored.
    qryDestinatario.disableControls();
    for (qryDestinatario.first(); !qryDestinatario.eof(); qryDestinatario.next()) {
        db::Field& f = qryDestinatario.fieldByName(QStringLiteral("SELECIONADO"));
        qryDestinatario.edit();
        f.setValue(novo(f.value().toInt()));
        qryDestinatario.post();
    }
    if (keep > 0)
        qryDestinatario.setRecNo(keep);
    qryDestinatario.enableControls();
}

void TF_Notify::b_SelecionarTodosClick() { marcarTodos([](int) { return 1; }); }
void TF_Notify::b_DesmarcarTodosClick() { marcarTodos([](int) { return 0; }); }
// Anything but 0 counts as ticked and becomes 0. An unset mark reads as 0 and becomes 1.
void TF_Notify::b_InverterSelecaoClick() { marcarTodos([](int v) { return v == 0 ? 1 : 0; }); }

// A cancelled dialog gives an empty path and ends here. The size is worked out once, when the file
// is attached, and kept as text. The id 0 ties the file to no particular entity, and the line is
// drawn only if adicionarAnexo() accepted the name.
void TF_Notify::btnAnexarArquivoClick()
{
    const QString path = ui::openFileName(QStringLiteral("Anexar Arquivo"), {}, QStringLiteral("Todos (*)"));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    TAnexo a;
    a.nomeArquivo = QFileInfo(path).fileName();
    a.caminhoArquivo = path;
    a.tamanhoArquivo = getTamanhoArquivoFormatado(path);
    if (adicionarAnexo(a, 0))
        addAnexoLine(a);
}

void TF_Notify::btnRemoverAnexoClick()
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    // The tree can have a current item that is not selected; requiring both avoids removing a line
    // the user did not mark.
    if (!item || !item->isSelected())
        return;
    // The name is copied before the item is deleted, because it is still needed to remove the
    // entry from listaAnexos. Deleting the item also takes it out of the tree.
    const QString nome = item->text(0);
    delete item;
    removerAnexo(nome);
}

// Opens the file from its original path with the desktop's program for that type. The line holds
// only the name, so the path comes from listaAnexos.
void TF_Notify::lvAnexosDblClick()
{
    QTreeWidgetItem* item = lvAnexos->currentItem();
    if (!item)
        return;
    const TAnexo* a = listaAnexos.find(item->text(0));
    if (!a)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(a->caminhoArquivo));
}

// Offers the stored texts of the current process and takes over the chosen one. The lookup hands
// back only the id, so subject and message are read afterwards, again limited to this process. A
// null choice leaves both boxes as they were.
void TF_Notify::btnLocalizarAssuntoClick()
{
    const QString processo = QString::number(idProcesso);
    QVariant escolhido;
    F_PesquisaGlobal2->Open(QStringLiteral("select a.id_auto_texto \"Código\", a.assunto \"Assunto\", a.mensagem \"Mensagem\"\n"
                                           "  from orvik.auto_texto a\n"
                                           " where a.id_processo_notificacao = ") + processo,
                            1, 2, 1, pgWordSearch, escolhido);
    if (escolhido.isNull())
        return;
    const QString condicao = QStringLiteral("id_processo_notificacao = ") + processo;
    const QVariant assunto = GetValorCampo(QStringLiteral("orvik.auto_texto"), QStringLiteral("assunto"),
                                           QStringLiteral("id_auto_texto"), condicao, escolhido);
    const QVariant mensagem = GetValorCampo(QStringLiteral("orvik.auto_texto"), QStringLiteral("mensagem"),
                                            QStringLiteral("id_auto_texto"), condicao, escolhido);
    // The subject is replaced but the message is appended as a new paragraph, so choosing two
    // texts joins both messages under the second subject.
    edtAssunto->setText(assunto.toString());
    meMensagens->appendPlainText(mensagem.toString());
}

// Adds a registered address to the current row. The lookup leaves out the process's own type,
// whose addresses alimentarGridDestinatario() already put in the row: for process 1 the condition
// is tipo_mail <> 'FI'. The row is in edit state while the lookup is open, so each way out has to
// post or cancel it.
void TF_Notify::btnEmailDestinatarioClick()
{
    postarEdicao();
    if (qryDestinatario.isEmpty())
        return;
    qryDestinatario.edit();
    const QString tipo = tipoDoProcesso();
    // The code is the row's own number, never typed text.
    const QString codigo = QString::number(qint64(qryDestinatario.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat()));
    QVariant escolhido;
    F_PesquisaGlobal2->Open(
        QStringLiteral("select em.email \"Email\",\n"
                       "       decode(em.tipo_mail, 'FI','Financeiro', 'FA' , 'Faturamento' , 'CO', 'Comercial', 'EX' , "
                       "'Exportação' ,'PE', 'Pessoal', 'CP', 'Compras','Transferencia de Arquivos') \"Tipo de Email\"\n"
                       "  from orvik_ven.entidade_email em, orvik_ven.entidade e\n"
                       " where em.tipo_mail <> '%1'\n"
                       "   and em.id_entidade = e.id_entidade\n"
                       "   and e.codigo_entidade = %2")
            .arg(tipo, codigo),
        1, 1, 1, pgWordSearch, escolhido);
    if (escolhido.isNull()) {
        qryDestinatario.cancel();
        return;
    }
    db::Field& f = qryDestinatario.fieldByName(QStringLiteral("EMAIL"));
    // A blank field is replaced, which avoids a leading ";". Otherwise the choice goes after a
    // ";": "x" and then "y" give "x;y".
    f.setAsString(f.asString().trimmed().isEmpty() ? escolhido.toString() : f.asString() + QLatin1Char(';') + escolhido.toString());
    qryDestinatario.post();
}

// Appends one notification per ticked row, all with the same subject, message, sender and
// attachments. Tags are still in the text at this point; notify::notificar() replaces them when
// writing. The open edit must be posted beforehand, as btnEnviarClick() does. The user's row is
// restored at the end.
void TF_Notify::alimentarListaNotificacoes(TListaNotificacoes& lista)
{
    const QString remetente = cmbRemetente->keyValue().toString();
    const int keep = qryDestinatario.recNo();
    for (qryDestinatario.first(); !qryDestinatario.eof(); qryDestinatario.next()) {
        if (qryDestinatario.fieldByName(QStringLiteral("SELECIONADO")).value().toInt() != 1)
            continue;
        auto n = std::make_unique<TNotificacoes>();
        const double id = qryDestinatario.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat();
        n->assunto = edtAssunto->text();
        n->mensagem = meMensagens->toPlainText();
        n->remetente = remetente;
        n->destinatario = qryDestinatario.fieldByName(QStringLiteral("EMAIL")).asString();
        n->tabela = vTabela;
        n->chave = qint64(id);
        n->nome = qryDestinatario.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
        n->idProcesso = idProcesso;
        n->codigoEmpresa = codigoEmpresa;
        n->ListaAnexos = listaAnexos;
        // Entities are looked up by their id as whole-number text, so 123.0 is searched as "123".
        // ListaEntidades must therefore be the list the grid was filled from, which is why
        // gerenciarNotificacoes() stores it.
        n->Entidade = ListaEntidades.find(QString::number(qint64(id)));
        lista.push_back(std::move(n));
    }
    if (keep > 0)
        qryDestinatario.setRecNo(keep);
}

// Shows just the first failure found, so the user gets one message at a time even when several
// rows are incomplete.
bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes)
{
    const QString falha = notify::validarListaDeEmail(pListaNotificacoes);
    if (falha.isEmpty())
        return true;
    ui::MessageDlg(falha, ui::MsgKind::Warning, ui::Buttons::OK);
    return false;
}

// Checks the user's insert right on the active form before any notification is written. After
// that, each failure opens its own message box. False does not mean that nothing was stored, since
// the remaining notifications are still written after a failure.
bool TF_Notify::notificar(const TListaNotificacoes& pListaNotificacoes)
{
    if (!host::mayChange(host::Right::Insert, FormularioAtivo)) {
        ui::MessageDlg(host::RightDenied(host::Right::Insert).message(), ui::MsgKind::Error, ui::Buttons::OK);
        return false;
    }
    return notify::notificar(pListaNotificacoes,
                             [](const QString& erro) { ui::MessageDlg(erro, ui::MsgKind::Error, ui::Buttons::OK); });
}

void TF_Notify::btnEnviarClick()
{
    if (ui::MessageDlg(QStringLiteral("Deseja Enviar as Notificações?"), ui::MsgKind::Confirmation, ui::Buttons::YesNo) !=
        ui::Button::Yes)
        return;
    // Must come before the selection check and the building of the list, because both read posted
    // rows.
    postarEdicao();
    if (!existeDestinatarioSelecionado()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."),
                       ui::MsgKind::Warning, ui::Buttons::OK);
        return;
    }
    try {
        TListaNotificacoes lista;
        alimentarListaNotificacoes(lista);
        if (validarListaDeEmail(lista)) {
            notify::gravarEmailsEntidade(lista, idProcesso);
            if (notificar(lista)) {
                ui::MessageDlg(QStringLiteral("Notificações Geradas com Sucesso!"), ui::MsgKind::Warning, ui::Buttons::OK);
                // The callback is optional and runs only when every notification and attachment
                // was written.
                if (OnNotificacoesGeradas)
                    OnNotificacoesGeradas();
            }
        }
    } catch (const db::Abort&) {
        // Caught ahead of std::exception so that an abort travels on to the caller and is not
        // shown as an "Erro:" message.
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()), ui::MsgKind::Warning, ui::Buttons::OK);
        return;
    }
    // Reached when the block above ends without an exception. A declined question, an empty
    // selection and a reported exception return earlier and leave the form as it is.
    B_Sair->click();
}
