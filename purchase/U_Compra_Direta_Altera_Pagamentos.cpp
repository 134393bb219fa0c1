// The order's payment schedule on the order screen: the schedule data, the remainder proposed for a new
// line, the due date checked against the issue date, and the page's add, modify and delete.
#include "purchase/U_Compra_Direta_Altera.h"
#include "purchase/U_Compra_Direta_Altera_Pagamento.h"
#include "purchase/OrderSums.h"

#include "host/data/OrderAccess.h"
#include "platform/db/Errors.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kVencimento = QStringLiteral("Data de Vencimento menor que a data de emissão da Ordem de Compra!");
}

// The update sets every column of the line, the ones that identify it included, so its WHERE must
// use the OLD_ values. Changing a line from payment form 3 to form 5 looks for 3 and writes 5;
// matching on the new value would find no such row.
void TF_Compra_Direta_Altera::wirePayments()
{
    // A line stored without a date (its payment form is not informed by date) is located by a null-safe
    // match, so it can be changed and deleted like any other.
    Upd_Pagamento_Ordem.modifySql = QStringList{
        QStringLiteral("UPDATE /*PRG #1506*/ ORVIK_MAT.PAGAMENTO_ORDEM"),
        QStringLiteral("   SET ANO_ORDEM_COMPRA       = :ANO_ORDEM_COMPRA,"),
        QStringLiteral("       NUMERO_ORDEM_COMPRA    = :NUMERO_ORDEM_COMPRA,"),
        QStringLiteral("       CODIGO_FORMA_PAGAMENTO = :CODIGO_FORMA_PAGAMENTO,"),
        QStringLiteral("       PERCENTUAL_PAGAMENTO   = :PERCENTUAL_PAGAMENTO,"),
        QStringLiteral("       DATA                   = :DATA"),
        QStringLiteral(" WHERE ANO_ORDEM_COMPRA       = :OLD_ANO_ORDEM_COMPRA"),
        QStringLiteral("   and NUMERO_ORDEM_COMPRA    = :OLD_NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   and CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"),
        QStringLiteral("   and (DATA = :OLD_DATA or (DATA is null and :OLD_DATA is null))"),
    };
    Upd_Pagamento_Ordem.insertSql = QStringList{
        QStringLiteral("INSERT /*PRG #1506*/ INTO ORVIK_MAT.PAGAMENTO_ORDEM"),
        QStringLiteral("  (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_FORMA_PAGAMENTO, DATA, PERCENTUAL_PAGAMENTO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_FORMA_PAGAMENTO, :DATA, :PERCENTUAL_PAGAMENTO)"),
    };
    Upd_Pagamento_Ordem.deleteSql = QStringList{
        QStringLiteral("DELETE /*PRG #1506*/ FROM ORVIK_MAT.PAGAMENTO_ORDEM"),
        QStringLiteral(" WHERE ANO_ORDEM_COMPRA       = :OLD_ANO_ORDEM_COMPRA"),
        QStringLiteral("   and NUMERO_ORDEM_COMPRA    = :OLD_NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   and CODIGO_FORMA_PAGAMENTO = :OLD_CODIGO_FORMA_PAGAMENTO"),
        QStringLiteral("   and (DATA = :OLD_DATA or (DATA is null and :OLD_DATA is null))"),
    };
    // Formats belong to the fields, so they are set once the query is open and the fields can be
    // found. A column missing from the select is skipped, and only the display changes, not the
    // stored value.
    Q_Pagamento_Ordem.afterOpen = [](db::Query& q) {
        if (db::Field* f = q.findField(QStringLiteral("PERCENTUAL_PAGAMENTO")))
            f->displayFormat = QStringLiteral("##0.00 %");
        if (db::Field* f = q.findField(QStringLiteral("DATA")))
            f->displayFormat = QStringLiteral("dd/mm/yyyy");
    };
    Q_Pagamento_Ordem.afterInsert = [this](db::Query&) { Q_Pagamento_OrdemAfterInsert(); };
    Q_Pagamento_Ordem.beforePost = [this](db::Query&) { Q_Pagamento_OrdemBeforePost(); };

    paymentEditor_ = new TF_Compra_Direta_Altera_Pagamento(context(), this);
    // Every saved or deleted line stays within the companies the user may use.
    paymentEditor_->OnCommit = [this](bool) {
        // The order key is read when the handler runs, not when it is wired, so the check applies
        // to the order Q_Ordem_Compra stands on at that moment.
        host::requireOrderAccess(Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat(),
                                 Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat());
    };
}

// Buttons, menu and double click lead to the same three handlers, so a rule added to one of those
// holds for every way in. The buttons and DBGrid2 must exist before this runs, because they are
// connected here and not created.
void TF_Compra_Direta_Altera::buildPaymentActions()
{
    PopupMenu4 = new QMenu(this);
    PopupMenu4->setObjectName(QStringLiteral("PopupMenu4"));
    // Qt shows the text after the tab in the menu's shortcut column. It is display only: no key is
    // bound to the action here.
    Adiciona2 = PopupMenu4->addAction(QStringLiteral("A&diciona\tIns"));
    Exclui2 = PopupMenu4->addAction(QStringLiteral("Excl&ui\tCtrl+Del"));
    connect(b_adiciona2, &QAbstractButton::clicked, this, [this] { run([this] { b_adiciona2Click(); }); });
    connect(b_modifica2, &QAbstractButton::clicked, this, [this] { run([this] { b_modifica2Click(); }); });
    connect(b_exclui2, &QAbstractButton::clicked, this, [this] { run([this] { b_exclui2Click(); }); });
    connect(Adiciona2, &QAction::triggered, this, [this] { run([this] { b_adiciona2Click(); }); });
    connect(Exclui2, &QAction::triggered, this, [this] { run([this] { b_exclui2Click(); }); });
    connect(DBGrid2, &ui::DataGrid::dblClick, this, [this] { run([this] { b_modifica2Click(); }); });
    // The grid emits customContextMenuRequested only under this policy. The position it sends is
    // relative to the viewport, hence the mapping to screen coordinates before the menu pops up.
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid2, &QWidget::customContextMenuRequested, PopupMenu4,
            [this](const QPoint& at) { PopupMenu4->popup(DBGrid2->viewport()->mapToGlobal(at)); });
}

void TF_Compra_Direta_Altera::b_adiciona2Click() { paymentEditor_->NovoRegistro(Q_Pagamento_Ordem); }

// A double click can arrive while the schedule is closed or has no line, so both are tested before
// the editor is asked to change a current row.
void TF_Compra_Direta_Altera::b_modifica2Click()
{
    if (Q_Pagamento_Ordem.active() && !Q_Pagamento_Ordem.isEmpty())
        paymentEditor_->AlteraRegistro(Q_Pagamento_Ordem);
}

void TF_Compra_Direta_Altera::b_exclui2Click()
{
    if (Q_Pagamento_Ordem.active() && !Q_Pagamento_Ordem.isEmpty())
        paymentEditor_->ExcluiRegistro(Q_Pagamento_Ordem);
}

// Ties the new line to the order on screen before the user types anything, then proposes a
// percentage the user can still overwrite.
void TF_Compra_Direta_Altera::Q_Pagamento_OrdemAfterInsert()
{
    const double ano = Q_Ordem_Compra.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).asFloat();
    const double numero = Q_Ordem_Compra.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asFloat();
    Q_Pagamento_Ordem.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsInteger(qint64(ano));
    Q_Pagamento_Ordem.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsInteger(qint64(numero));
    // The proposal is what the stored lines leave of the order value.
    db::Query q;
    // The total is read through a query of its own, because reopening Q_Pagamento_Ordem here would
    // drop the line being inserted. No row in the result means nothing is scheduled yet, so the
    // line is offered the full 100; otherwise proposedPercent works out the share from the stored
    // total.
    q.setSql(purchase::scheduledPercentSql());
    q.paramByName(QStringLiteral("numero_ordem_compra")).setAsFloat(numero);
    q.paramByName(QStringLiteral("ano_ordem_compra")).setAsFloat(ano);
    q.open();
    const double percentual =
        q.isEmpty() ? 100 : purchase::proposedPercent(q.fieldByName(QStringLiteral("TOTAL_PERCENTUAL")).asFloat());
    Q_Pagamento_Ordem.fieldByName(QStringLiteral("PERCENTUAL_PAGAMENTO")).setAsFloat(percentual);
}

// The enabled state of the editor's date edit serves as the flag for whether the payment form
// takes a date, so whatever changes that state also switches this check on or off.
void TF_Compra_Direta_Altera::Q_Pagamento_OrdemBeforePost()
{
    // A line whose payment form informs no date has no due date to check.
    if (!paymentEditor_ || !paymentEditor_->DBDateEdit1->isEnabled())
        return;
    const db::Field& vencimento = Q_Pagamento_Ordem.fieldByName(QStringLiteral("DATA"));
    // Only the calendar day is compared. An order issued on 10 March at 15:30 accepts a due date
    // of 10 March and refuses 9 March; with the time kept, the same day would fail. An order
    // without an issue date skips the check.
    const QDate emissao = Q_Ordem_Compra.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date();
    // An empty due date counts as the earliest date there is.
    if (emissao.isValid() && (vencimento.isNull() || emissao > vencimento.asDateTime().date())) {
        // The message comes first, then the focus goes to the date, and the exception leaves the
        // handler last so that the line is not posted.
        ui::MessageDlg(kVencimento, ui::MsgKind::Error, ui::Buttons::OK);
        paymentEditor_->DBDateEdit1->setFocus();
        throw db::Abort();
    }
}
