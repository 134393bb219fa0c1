/*
 * Lists suppliers' delivery proposals and carries out the buyer's decision on one of them.
 * Acceptance, refusal and the portal's automatic acceptance meet in decide(), which runs in one
 * transaction: lock and check the proposal, rewrite the item's deliveries and the order's expected
 * date when new dates are accepted, mark the proposal, then add a note to the order. The steps
 * depend on that order, because each reads what the earlier ones locked or wrote. Quantities are
 * compared as whole ten-thousandths, so binary rounding cannot decide a case.
 */
#include "followup/data/SupplierProposals.h"

#include "followup/data/FollowUpStatements.h"
#include "followup/data/FutureDeliveries.h"
#include "followup/data/Observation.h"
#include "host/data/OrderAccess.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "portal/PortalSql.h"
#include "portal/SupplierAnswers.h"

#include <QDate>
#include <cmath>

namespace followup {

namespace sql = portal::sql;
using portal::firstChar;

namespace {

// One proposal joined with its order line. pending is the ordered quantity less the received one,
// read at the moment of the decision and not when the supplier answered. state is 'P' while
// waiting, 'A' accepted, 'R' refused; kind is 'C' for a plain confirmation and 'N' for new dates.
struct Proposal {
    double id = 0, item = 0, year = 0, number = 0, pending = 0;
    QChar state, kind;
    QString material, comment;
};

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Locks the proposal's row, then reads it with its line; refuses what may not be decided.
Proposal lockedProposal(double id)
{
    // Writing the column to itself changes nothing but takes the row's lock until the transaction
    // ends. A second decision on the same proposal waits here and then reads the state the first
    // one left. With the SELECT first, both could read 'P' and both would go through, so this must
    // also run inside a transaction.
    sql::exec({QStringLiteral("UPDATE ORVIK_MAT.PROPOSTA_ENTREGA SET SITUACAO = SITUACAO WHERE ID_PROPOSTA_ENTREGA = :ID")},
              {{QStringLiteral("ID"), id}});
    db::Query q;
    // A proposal whose line, order or material is gone gives no row and is reported as not found.
    // A null received quantity counts as zero. ABERTA is 1 just for an approved line of an order
    // that was sent and not written off.
    q.setSql(QStringList{
        QStringLiteral("SELECT P.SITUACAO, P.TIPO, P.ID_ITEM_COMPRA, I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA,"),
        QStringLiteral("       I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0) PENDENTE, M.NOME, P.COMENTARIO,"),
        QStringLiteral("       CASE WHEN O.DATA_BAIXA IS NULL AND O.ENVIADA = 1 AND I.APROVADO = 1 THEN 1 ELSE 0 END ABERTA"),
        QStringLiteral("  FROM ORVIK_MAT.PROPOSTA_ENTREGA P, ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.MATERIAL M"),
        QStringLiteral(" WHERE P.ID_PROPOSTA_ENTREGA = :ID AND I.ID_ITEM_COMPRA = P.ID_ITEM_COMPRA"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
    });
    sql::bind(q, {{QStringLiteral("ID"), id}});
    q.open();
    // The cast keeps the number whole in the message: as a double, 1234567 would be shown by arg()
    // as 1.23457e+06.
    const QString name = QStringLiteral("Proposta %1").arg(qint64(id));
    if (q.isEmpty())
        throw db::DatabaseError(name + QStringLiteral(" não encontrada."));
    Proposal p;
    p.id = id;
    p.state = firstChar(q.field(0).asString());
    p.kind = firstChar(q.field(1).asString());
    p.item = q.field(2).asFloat();
    p.year = q.field(3).asFloat();
    p.number = q.field(4).asFloat();
    p.pending = q.field(5).asFloat();
    p.material = q.field(6).asString();
    p.comment = q.field(7).asString();
    // Access is checked before the state, so a user without rights to the order is refused without
    // learning how its proposal was decided.
    host::requireOrderAccess(p.year, p.number);
    // Any state other than 'P', 'A' or 'R' gets the message that a later answer took this one's
    // place.
    if (p.state != QLatin1Char('P'))
        throw db::DatabaseError(name + (p.state == QLatin1Char('A')   ? QStringLiteral(" já foi aceita.")
                                        : p.state == QLatin1Char('R') ? QStringLiteral(" já foi recusada.")
                                                                      : QStringLiteral(" foi substituída por outra resposta do fornecedor.")));
    // The pending quantity is rounded to four decimals before the test: 0.0001 becomes 1 and
    // passes, while a residue of 0.00004 becomes 0.4, rounds to 0 and is refused like a fully
    // received line.
    if (q.field(8).asInteger() != 1 || !(std::llround(p.pending * 10000.0) > 0))
        throw db::DatabaseError(name + QStringLiteral(": o item não está mais pendente."));
    return p;
}

// Returns the proposed deliveries in the supplier's sequence, without the time of day. A proposal
// that has none gives an empty list.
QList<portal::ProposedDelivery> datesOf(double id)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT DATA_ENTREGA, QUANTIDADE FROM ORVIK_MAT.PROPOSTA_ENTREGA_DATA WHERE ID_PROPOSTA_ENTREGA = :ID ORDER BY SEQUENCIA"));
    q.addField(QStringLiteral("DATA_ENTREGA"), db::FieldType::DateTime);
    sql::bind(q, {{QStringLiteral("ID"), id}});
    QList<portal::ProposedDelivery> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.field(0).asDateTime().date(), q.field(1).asFloat()});
    return out;
}

// Words the answer for the order's note and for proposalAnswer(). Just the kind is read from the
// proposal, so a caller may leave its other fields unset. For kind 'C' the list is ignored;
// otherwise each date is followed by its quantity in parentheses.
QString answerText(const Proposal& p, const QList<portal::ProposedDelivery>& dates)
{
    if (p.kind == QLatin1Char('C'))
        return QStringLiteral("confirma a previsão");
    QStringList parts;
    for (const portal::ProposedDelivery& d : dates)
        parts << dateText(d.date) + QStringLiteral(" (") + portal::quantityText(d.quantity) + QLatin1Char(')');
    return parts.join(QStringLiteral(", "));
}

// The item's deliveries become the proposed ones, each through the detail's rule.
void replaceDeliveries(const Proposal& p, const QList<portal::ProposedDelivery>& dates)
{
    // The ids are gathered and the query closed before anything is deleted, so the rows are not
    // removed from under the cursor reading them. It also fixes the set to remove: deliveries
    // added below can't be in it.
    db::Query stored;
    stored.setSql(QStringLiteral("SELECT ID_ITEM_COMPRA_ENTREGA_FUTURA FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA WHERE ID_ITEM_COMPRA = :ITEM"));
    sql::bind(stored, {{QStringLiteral("ITEM"), p.item}});
    QList<double> old;
    for (stored.open(); !stored.eof(); stored.next())
        old << stored.field(0).asFloat();
    stored.close();
    for (double id : old)
        removeDelivery(p.year, p.number, id);
    for (const portal::ProposedDelivery& d : dates)
        addDelivery(p.year, p.number, p.item, d.quantity, d.date);
}

// The order is expected when its last pending line is: a line's last future delivery, or the order's
// own date for a line without any.
void updateExpectedDate(const Proposal& p)
{
    db::Query q;
    // The aggregates have no GROUP BY, so exactly one row comes back even when no line is pending;
    // its dates are then null. Example: one pending line has deliveries on the 5th and the 10th,
    // another has none and the order is expected on the 15th. The lines give the 10th and the
    // 15th, and the order gets the 15th.
    q.setSql(QStringList{
        QStringLiteral("SELECT MAX(NVL((SELECT MAX(E.DATA_ENTREGA) FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA E"),
        QStringLiteral("                 WHERE E.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA), O.PREVISAO_ENTREGA)) PREVISTA,"),
        QStringLiteral("       MAX(O.PREVISAO_ENTREGA) ATUAL"),
        QStringLiteral("  FROM ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA = :ANO AND O.NUMERO_ORDEM_COMPRA = :NUMERO"),
        QStringLiteral("   AND I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND I.APROVADO = 1 AND I.QUANTIDADE > NVL(I.QUANTIDADE_RECEBIDA, 0)"),
    });
    q.addField(QStringLiteral("PREVISTA"), db::FieldType::DateTime);
    q.addField(QStringLiteral("ATUAL"), db::FieldType::DateTime);
    sql::bind(q, {{QStringLiteral("ANO"), p.year}, {QStringLiteral("NUMERO"), p.number}});
    q.open();
    const QDate expected = q.field(0).asDateTime().date();
    // With no pending line there is no date to write, and an unchanged date needs no update.
    if (!expected.isValid() || expected == q.field(1).asDateTime().date())
        return;
    // Exactly one order must be updated. Any other count throws out of the decision's transaction,
    // so the deliveries replaced just before are not kept either.
    if (sql::exec(expectedDateUpdateSql(), {{QStringLiteral("PREVISAO_ENTREGA"), expected},
                                            {QStringLiteral("OLD_ANO_ORDEM_COMPRA"), p.year},
                                            {QStringLiteral("OLD_NUMERO_ORDEM_COMPRA"), p.number}})
        != 1)
        throw db::DatabaseError(QStringLiteral("Update failed"));
}

// The single path for every decision. automatic changes nothing but the wording of the note. A
// throw at any step abandons the whole decision.
void decide(double id, bool accept, bool automatic = false)
{
    db::inTransaction([&] {
        const Proposal p = lockedProposal(id);
        const QList<portal::ProposedDelivery> dates = datesOf(id);
        const QDate today = sql::today();
        // New deliveries are written just for an accepted answer with dates. A confirmation or a
        // refusal leaves the schedule and the expected date untouched and goes straight to the
        // marking below.
        if (accept && p.kind == QLatin1Char('N')) {
            qint64 total = 0;
            for (const portal::ProposedDelivery& d : dates) {
                // A delivery dated today still passes. The date is judged on the day of the
                // decision, since a proposal may have waited past it.
                if (d.date < today)
                    throw db::DatabaseError(QStringLiteral("A proposta %1 tem a data %2, que já passou: recuse-a e peça outra ao fornecedor.")
                                                .arg(qint64(id)).arg(dateText(d.date)));
                // Each quantity is turned into whole ten-thousandths before adding. With 0.1 and
                // 0.2 against 0.3 pending, 1000 + 2000 equals 3000 and passes, whereas the sum of
                // the doubles comes out slightly above 0.3 and would be refused.
                total += std::llround(d.quantity * 10000.0);
            }
            // Dates that cover less than the pending quantity are accepted; going over it is what
            // refuses the proposal, for example after part of the line was received since the
            // answer.
            if (total > std::llround(p.pending * 10000.0))
                throw db::DatabaseError(QStringLiteral("A proposta %1 passa do que está pendente agora (%2): recuse-a e peça outra ao fornecedor.")
                                            .arg(qint64(id)).arg(portal::quantityText(p.pending)));
            // The deliveries go first, because updateExpectedDate() reads them back from the table
            // to find the order's latest date.
            replaceDeliveries(p, dates);
            updateExpectedDate(p);
        }
        // The date and the user are taken from the database session, not from this program.
        // Leaving state 'P' is what makes a later decision on the same proposal fail in
        // lockedProposal().
        sql::exec({QStringLiteral("UPDATE ORVIK_MAT.PROPOSTA_ENTREGA SET SITUACAO = :SITUACAO, DATA_DECISAO = SYSDATE, USUARIO_DECISAO = USER"),
                   QStringLiteral(" WHERE ID_PROPOSTA_ENTREGA = :ID")},
                  {{QStringLiteral("SITUACAO"), accept ? QStringLiteral("A") : QStringLiteral("R")}, {QStringLiteral("ID"), id}});
        // The four texts are filled in by one arg() call, which replaces the places in a single
        // pass. Chained calls would take a "%2" inside a material's name for a place to fill.
        QString note = QStringLiteral("%1: resposta do fornecedor %2 (%3: %4)")
                           .arg(dateText(today), accept ? (automatic ? QStringLiteral("aceita automaticamente") : QStringLiteral("aceita"))
                                                  : QStringLiteral("recusada"),
                                p.material,
                                answerText(p, dates));
        // A blank comment adds nothing. simplified() turns line breaks and runs of spaces into
        // single spaces, so the supplier's text stays on the note's line.
        if (!p.comment.trimmed().isEmpty())
            note += QStringLiteral(" - \"%1\"").arg(p.comment.simplified());
        appendObservationNote(p.year, p.number, note);
    });
}

} // namespace

// May be called again on the same query with another filter: it closes the query, sets the text
// again and binds anew. With supplier 0 the DECODE compares the column with itself, which lets
// every supplier through.
void openProposals(db::Query& q, double supplier, bool waitingOnly)
{
    q.close();
    q.setSql(QStringList{
        QStringLiteral("SELECT P.ID_PROPOSTA_ENTREGA,"),
        QStringLiteral("       DECODE(P.SITUACAO, 'P', 'Aguardando', 'A', 'Aceita', 'R', 'Recusada', 'S', 'Substituída', P.SITUACAO) SITUACAO,"),
        QStringLiteral("       O.CODIGO_EMPRESA, O.CODIGO_FORNECEDOR, O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA ORDEM_COMPRA,"),
        QStringLiteral("       P.ID_ITEM_COMPRA, M.NOME MATERIAL, I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0) PENDENTE, P.PREVISAO_ATUAL,"),
        QStringLiteral("       P.TIPO, P.COMENTARIO, P.DATA_RESPOSTA, P.DATA_DECISAO, P.USUARIO_DECISAO"),
        QStringLiteral("  FROM ORVIK_MAT.PROPOSTA_ENTREGA P, ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O, ORVIK_MAT.MATERIAL M"),
        QStringLiteral(" WHERE I.ID_ITEM_COMPRA = P.ID_ITEM_COMPRA"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR = DECODE(:FORNECEDOR, 0, O.CODIGO_FORNECEDOR, :FORNECEDOR)"),
        QStringLiteral("   AND (P.SITUACAO = 'P' OR :TODAS = 1)"),
        QStringLiteral("   AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
        QStringLiteral(" ORDER BY P.ID_PROPOSTA_ENTREGA DESC"),
    });
    // Fields are declared on the first call and kept for later ones; without the test, reopening
    // the list would declare them a second time.
    if (!q.findField(QStringLiteral("ID_PROPOSTA_ENTREGA"))) {
        struct F {
            const char* name;
            db::FieldType type;
            const char* label;
        };
        const F fields[] = {
            {"ID_PROPOSTA_ENTREGA", db::FieldType::Integer, "Proposta"}, {"SITUACAO", db::FieldType::String, "Situação"},
            {"CODIGO_EMPRESA", db::FieldType::Integer, "Empresa"},     {"CODIGO_FORNECEDOR", db::FieldType::Integer, "Fornecedor"},
            {"ORDEM_COMPRA", db::FieldType::String, "O.Compra"},       {"ID_ITEM_COMPRA", db::FieldType::Integer, "Item"},
            {"MATERIAL", db::FieldType::String, "Material"},           {"PENDENTE", db::FieldType::Float, "Pendente"},
            {"PREVISAO_ATUAL", db::FieldType::Date, "Prev. Entrega"},  {"TIPO", db::FieldType::String, "Tipo"},
            {"COMENTARIO", db::FieldType::String, "Comentário"},       {"DATA_RESPOSTA", db::FieldType::DateTime, "Resposta em"},
            {"DATA_DECISAO", db::FieldType::DateTime, "Decisão em"},   {"USUARIO_DECISAO", db::FieldType::String, "Decidida por"},
        };
        // The names are plain ASCII, but the labels hold accented letters in UTF-8 and would be
        // garbled if read as Latin-1.
        for (const F& f : fields)
            q.addField(QString::fromLatin1(f.name), f.type).displayLabel = QString::fromUtf8(f.label);
        q.fieldByName(QStringLiteral("PENDENTE")).displayFormat = QStringLiteral(",0.####");
    }
    // :TODAS is the reverse of waitingOnly: at 1 it makes the state condition true for every row,
    // at 0 just state 'P' remains.
    sql::bind(q, {{QStringLiteral("FORNECEDOR"), supplier}, {QStringLiteral("TODAS"), waitingOnly ? 0.0 : 1.0}});
    q.open();
}

// Here supplier 0 is not a wildcard, unlike in openProposals(). An order with several waiting
// lines appears once. The year and number are written as integers, with no padding, so a lookup
// must build its key in the same way, as in "2024/15".
QSet<QString> ordersWithWaitingProposals(double supplier)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT DISTINCT I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("  FROM ORVIK_MAT.PROPOSTA_ENTREGA P, ORVIK_MAT.ITEM_COMPRA I, ORVIK_MAT.ORDEM_COMPRA O"),
        QStringLiteral(" WHERE P.SITUACAO = 'P' AND I.ID_ITEM_COMPRA = P.ID_ITEM_COMPRA"),
        QStringLiteral("   AND O.ANO_ORDEM_COMPRA = I.ANO_ORDEM_COMPRA AND O.NUMERO_ORDEM_COMPRA = I.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR = :FORNECEDOR"),
        QStringLiteral("   AND O.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM ORVIK.EMPRESAS_PERMITIDAS)"),
    });
    sql::bind(q, {{QStringLiteral("FORNECEDOR"), supplier}});
    QSet<QString> out;
    for (q.open(); !q.eof(); q.next())
        out.insert(QStringLiteral("%1/%2").arg(q.field(0).asInteger()).arg(q.field(1).asInteger()));
    return out;
}

QString proposalAnswer(double id)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT TIPO FROM ORVIK_MAT.PROPOSTA_ENTREGA WHERE ID_PROPOSTA_ENTREGA = :ID"));
    sql::bind(q, {{QStringLiteral("ID"), id}});
    q.open();
    // Just the kind is filled, which is the one field answerText() reads.
    Proposal p;
    p.kind = firstChar(q.field(0).asString());
    return answerText(p, datesOf(id));
}

void acceptProposal(double id) { decide(id, true); }
void rejectProposal(double id) { decide(id, false); }

// Leaves the proposal waiting for the buyer in every case but one: it merely confirms and the
// company's parameter is 1. A company without a parameter row counts as not allowing it. The
// acceptance then goes through decide(), with the same lock and checks as a buyer's.
void acceptConfirmationIfAllowed(double id, bool confirmsOnly, double company)
{
    if (!confirmsOnly)
        return;
    db::Query q;
    q.setSql(QStringLiteral("SELECT ACEITA_CONFIRMACAO_FORNECEDOR FROM ORVIK_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"));
    sql::bind(q, {{QStringLiteral("EMPRESA"), company}});
    q.open();
    if (!q.isEmpty() && q.field(0).asInteger() == 1)
        decide(id, true, true);
}

} // namespace followup
