/*
 * Shows one supplier's answers about delivery dates and lets the user accept or reject the one in
 * focus. reload reads the answers according to the check box, and showFocused derives the label
 * and the state of both buttons from the current row. The two buttons share decide, which asks for
 * confirmation, records the decision, sets decided_ and reads the list again. The buttons, the
 * label and the check box must exist before the first reload.
 */
#include "followup/screens/U_Propostas_Fornecedor.h"
#include "followup/data/SupplierProposals.h"

#include "platform/db/Field.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Look.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

TF_Propostas_Fornecedor* F_Propostas_Fornecedor = nullptr;

TF_Propostas_Fornecedor::TF_Propostas_Fornecedor(double supplier, QWidget* parent) : TF_Single_Form(parent), supplier_(supplier)
{
    setObjectName(QStringLiteral("F_Propostas_Fornecedor"));
    setWindowTitle(QStringLiteral("Respostas do Fornecedor pelo Portal"));
    Q_Propostas.name = QStringLiteral("Q_Propostas");
    DS_Propostas.setDataSet(&Q_Propostas);

    ToolBar1->addDivider();
    B_Aceitar = addToolButton(QStringLiteral("&Aceitar"), QStringLiteral("Aceita a resposta: grava as datas propostas"),
                              ui::glyph(ui::Glyph::Ok));
    B_Aceitar->setObjectName(QStringLiteral("B_Aceitar"));
    B_Recusar = addToolButton(QStringLiteral("&Recusar"), QStringLiteral("Recusa a resposta; o fornecedor verá a recusa"),
                              ui::glyph(ui::Glyph::Cancel));
    B_Recusar->setObjectName(QStringLiteral("B_Recusar"));
    connect(B_Aceitar, &QToolButton::clicked, this, [this] { run([this] { B_AceitarClick(); }); });
    connect(B_Recusar, &QToolButton::clicked, this, [this] { run([this] { B_RecusarClick(); }); });

    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    ckDecididas = new QCheckBox(QStringLiteral("Mostrar também as respostas já decididas"), panel);
    ckDecididas->setObjectName(QStringLiteral("ckDecididas"));
    layout->addWidget(ckDecididas);
    cxGridPropostas = new ui::Grid(panel);
    cxGridPropostas->setObjectName(QStringLiteral("cxGridPropostas"));
    cxGridPropostasView = cxGridPropostas->createView<ui::TableView>();
    auto* v = cxGridPropostasView;
    v->setObjectName(QStringLiteral("cxGridPropostasView"));
    v->setDataSource(&DS_Propostas);
    // The grid is for choosing an answer; decisions go through the buttons and not through edited
    // cells.
    v->setReadOnly(true);
    const std::pair<const char*, int> cols[] = {
        {"ID_PROPOSTA_ENTREGA", 70}, {"SITUACAO", 90}, {"ORDEM_COMPRA", 80}, {"MATERIAL", 220}, {"PENDENTE", 80},
        {"PREVISAO_ATUAL", 90},      {"DATA_RESPOSTA", 130}, {"COMENTARIO", 220},
    };
    for (const auto& [field, width] : cols)
        v->addColumn(QString::fromLatin1(field)).width = width;
    layout->addWidget(cxGridPropostas, 1);
    lblResposta = new QLabel(panel);
    lblResposta->setObjectName(QStringLiteral("lblResposta"));
    lblResposta->setWordWrap(true);
    // The comment comes from the supplier, so characters such as < and & must appear as typed and
    // not be taken as markup.
    lblResposta->setTextFormat(Qt::PlainText);
    layout->addWidget(lblResposta);
    ClientLayout->addWidget(panel);
    resize(960, 420);

    connect(ckDecididas, &QCheckBox::toggled, this, [this] { run([this] { reload(); }); });
    connect(v, &ui::TableView::focusedRecordChanged, this, [this] { run([this] { showFocused(); }); });
    // Stands at the end because it reaches the check box, both buttons and the label through
    // showFocused.
    reload();
}

TF_Propostas_Fornecedor::~TF_Propostas_Fornecedor()
{
    if (F_Propostas_Fornecedor == this)
        F_Propostas_Fornecedor = nullptr;
}

void TF_Propostas_Fornecedor::reload()
{
    // The last argument is the check box reversed: unticked passes true and keeps to the undecided
    // answers, ticked passes false and includes the decided ones.
    followup::openProposals(Q_Propostas, supplier_, !ckDecididas->isChecked());
    // A supplier has few answers: all of them are read at once, so the grid lists every one.
    Q_Propostas.last();
    // Going to the last row fetched the whole result; this puts the user back at the top.
    Q_Propostas.first();
    // Called directly, so that the label and the buttons are also right when the result is empty
    // and there is no record to focus.
    showFocused();
}

void TF_Propostas_Fornecedor::showFocused()
{
    const bool any = Q_Propostas.active() && !Q_Propostas.isEmpty();
    // Just an answer still marked "Aguardando" can be decided. With the check box ticked, standing
    // on a decided row turns both buttons off while its text stays readable.
    const bool waiting = any && Q_Propostas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("Aguardando");
    B_Aceitar->setEnabled(waiting);
    B_Recusar->setEnabled(waiting);
    if (!any) {
        lblResposta->setText(QStringLiteral("Nenhuma resposta do fornecedor aguardando decisão."));
        return;
    }
    // The grid has no column for the answer itself, so it is fetched by id each time the focus
    // moves.
    QString text = QStringLiteral("Resposta: ")
                   + followup::proposalAnswer(Q_Propostas.fieldByName(QStringLiteral("ID_PROPOSTA_ENTREGA")).asFloat());
    const QString comment = Q_Propostas.fieldByName(QStringLiteral("COMENTARIO")).asString();
    if (!comment.isEmpty())
        text += QStringLiteral("\nComentário: ") + comment;
    lblResposta->setText(text);
}

void TF_Propostas_Fornecedor::decide(bool accept)
{
    if (!Q_Propostas.active() || Q_Propostas.isEmpty())
        return;
    // Read once before the question, so the answer named in the message is the one decided
    // afterwards.
    const double id = Q_Propostas.fieldByName(QStringLiteral("ID_PROPOSTA_ENTREGA")).asFloat();
    const QString question = accept ? QStringLiteral("Aceitar a resposta %1? As datas propostas passam a ser as entregas futuras do item.")
                                    : QStringLiteral("Recusar a resposta %1? O fornecedor verá a recusa na sua página.");
    // The id is held as a double; the cast prints it as a whole number, without decimals or an
    // exponent. Anything but Yes leaves the answer undecided.
    if (ui::MessageDlg(question.arg(qint64(id)), ui::MsgKind::Confirmation, ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    // If either call throws, decided_ keeps its value and the list is not read again.
    accept ? followup::acceptProposal(id) : followup::rejectProposal(id);
    // Set after the first decision that goes through, and not reset by later reloads or by a
    // question answered with No.
    decided_ = true;
    reload();
}

void TF_Propostas_Fornecedor::B_AceitarClick() { decide(true); }
void TF_Propostas_Fornecedor::B_RecusarClick() { decide(false); }
