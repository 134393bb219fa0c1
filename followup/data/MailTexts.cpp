/*
 * Picks the fixed Portuguese subject and body lines of a supplier e-mail with two separate
 * switches on the same kind number, so a new kind must be added to both or it gets the purchase
 * order wording of the defaults.
 */
#include "followup/data/MailTexts.h"

namespace followup {

// Kind 2 reaches the default here, while mensagemPadrao has its own case for it.
QString assuntoPadrao(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("Referente a Proposta de Compra");
    case 3:
        return QStringLiteral("Referente a Entregas Pendentes");
    default:
        return QStringLiteral("Referente a Ordem de Compra");
    }
}

QStringList mensagemPadrao(int tipo)
{
    switch (tipo) {
    case 0:
        return {QStringLiteral("E-Mail com o arquivo COTACAO.XLS anexado referente a Proposta de Compra")};
    case 2:
        return {QStringLiteral("E-Mail com o arquivo ORDEM_COMPRA.PDF anexado referente a Ordem de Compra")};
    case 3:
        return {QStringLiteral("Prezado Fornecedor"), QString(),
                QStringLiteral("Segue E-Mail com o arquivo PENDENCIAS.PDF anexado referente as Ordens de Compra que "
                               "estão com entrega pendente.")};
    default:
        return {QStringLiteral("E-Mail com o arquivo ORDEM_COMPRA.QRP ou ORDEM_COMPRA.PDF anexado referente a Ordem de Compra")};
    }
}

} // namespace followup
