#pragma once
// "Enviar Pendências" of the detail: the dialogs around the pending-orders e-mail (subject and message,
// confirmation, mail password, the notification composer) over the shared steps of PendingMail.h.
class TF_Detalhe_Follow_up;

namespace followup {

// Everything from the marks to the confirmation.
void enviarPendencias(TF_Detalhe_Follow_up& detail);

} // namespace followup
