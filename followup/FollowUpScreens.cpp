/*
 * Answers a request for the pending-orders report with a notice that it is not available yet.
 */
#include "followup/FollowUpScreens.h"
#include "platform/ui/Messages.h"

namespace followup {

void showFollowUpReport()
{
    ui::MessageDlg(QStringLiteral("O relatório de ordens pendentes ainda não está disponível nesta versão."),
                   ui::MsgKind::Information, ui::Buttons::OK);
}

} // namespace followup
