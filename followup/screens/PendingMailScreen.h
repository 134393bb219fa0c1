#pragma once
// "Enviar Pendências" of the detail: the dialogs around the pending-orders e-mail (subject and message,
// confirmation, mail password, the notification composer) over the shared steps of PendingMail.h.
class QWidget;
namespace db { class Query; }

namespace followup {

// The detail's list the mail is sent from: the screen its dialogs open over, its orders with their marks
// and the groups it shows.
struct PendingList {
    QWidget& screen;
    db::Query& orders;
    bool overdue = false;
    bool open = false;
};

// Everything from the marks to the confirmation.
void enviarPendencias(const PendingList& list);

} // namespace followup
