/*
 * Opens an order in a locked screen and, before main runs, registers that opener with the host,
 * which can then call it without knowing the screen class.
 */
#include "purchase/OrderScreen.h"
#include "purchase/U_Compra_Direta_Altera.h"

#include "host/session/OrderOpener.h"
#include "host/data/OrderAccess.h"
#include "host/session/U_Funcoes.h"
#include "platform/ui/ToolButton.h"

#include <memory>

namespace purchase {

void openOrderForConsultation(double year, double number)
{
    // Comes first, so the check is made before the screen exists or the order is read.
    host::requireOrderAccess(year, number);
    auto screen = std::make_unique<TF_Compra_Direta_Altera>();
    screen->Q_Ordem_Compra.close();
    screen->Q_Ordem_Compra.paramByName(QStringLiteral("numero_ordem")).setAsFloat(number);
    screen->Q_Ordem_Compra.paramByName(QStringLiteral("ano_ordem")).setAsFloat(year);
    screen->Q_Ordem_Compra.open();
    HabilitaControles(screen.get(), false);
    screen->Tag = 1;
    // Must follow the general lock, which would otherwise leave the exit button disabled too.
    screen->B_Sair->setEnabled(true);
    screen->AlteraRegistro(screen->Q_Ordem_Compra);
}

} // namespace purchase

namespace {
// Date edits are switched off as a whole when a screen is locked, like the other pickers.
__attribute__((constructor(201))) void registerOrderScreen()
{
    host::registerControlKind("ui::DateEdit", host::ControlKind::Enable);
    host::setOrderOpener([](double year, double number) { purchase::openOrderForConsultation(year, number); });
}
} // namespace
