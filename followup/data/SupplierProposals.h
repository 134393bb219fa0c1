#pragma once
// The buyer's side of the suppliers' answers from the portal: the proposals waiting for a decision, and
// accepting or rejecting one. Accepting writes the item's future deliveries and the order's expected date
// through the same rules and rights as the detail does by hand, and notes the decision in the order's
// follow-up observation, all in one transaction. Shared by the detail screen and the command-line tool.
#include <QSet>
#include <QString>

namespace db { class Query; }

namespace followup {

// Proposals of the user's companies, of one supplier (0: all), waiting ones only or every one, newest first.
// Columns: ID_PROPOSTA_ENTREGA, SITUACAO (text), CODIGO_EMPRESA, CODIGO_FORNECEDOR, ORDEM_COMPRA,
// ID_ITEM_COMPRA, MATERIAL, PENDENTE, PREVISAO_ATUAL, TIPO ('C' confirms, 'N' new dates), COMENTARIO,
// DATA_RESPOSTA, DATA_DECISAO, USUARIO_DECISAO.
void openProposals(db::Query& query, double supplier, bool waitingOnly);
// What a proposal answers: "confirma a previsão" or its dates with their quantities.
QString proposalAnswer(double id);
// "ANO/NUMERO" of the supplier's orders with a proposal waiting for the buyer.
QSet<QString> ordersWithWaitingProposals(double supplier);

// Both refuse (db::DatabaseError, host::OrderAccessDenied) with nothing written: a proposal that is not
// waiting, of an order the user may not use, whose line is no longer pending; accepting also refuses new
// dates already past or more than is pending now.
void acceptProposal(double id);
void rejectProposal(double id);
// For the portal, inside the answer's transaction: accepts at once a proposal that only confirms the
// expected date when the order's company says so (ACEITA_CONFIRMACAO_FORNECEDOR = 1).
void acceptConfirmationIfAllowed(double id, bool confirmsOnly, double company);

} // namespace followup
