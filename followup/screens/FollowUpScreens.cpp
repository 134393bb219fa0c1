/*
 * Opens two modal screens on the heap, each handed to host::adopt before it runs and deleted by a
 * local guard, so it is freed on a normal return and on an exception alike.
 */
#include "followup/screens/FollowUpScreens.h"
#include "followup/screens/U_Nivel_Lembrete.h"
#include "followup/screens/U_Relatorio_Follow_up_novo.h"
#include "host/session/ModuleObjects.h"

namespace followup {

void showFollowUpReport(OverviewSelection& selection)
{
    auto* screen = new TF_Relatorio_Follow_up_Novo(selection);
    host::adopt(screen);
    F_Relatorio_Follow_up_Novo = screen;
    struct Release {
        TF_Relatorio_Follow_up_Novo* s;
        ~Release()
        {
            // Cleared only while it still points at this screen; a pointer set since by another
            // opening is kept.
            if (F_Relatorio_Follow_up_Novo == s)
                F_Relatorio_Follow_up_Novo = nullptr;
            delete s;
        }
    } release{screen};
    screen->exec();
}

void showReminderLevels()
{
    auto* screen = new TF_Nivel_Lembrete();
    host::adopt(screen);
    struct Release {
        TF_Nivel_Lembrete* s;
        ~Release() { delete s; }
    } release{screen};
    screen->exec();
}

} // namespace followup
