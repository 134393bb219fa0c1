// The module's only exported symbols, and its load and unload blocks.
#include "host/session/EntryPoints.h"
#include <cstdint>

#define FOLLOWUP_EXPORT extern "C" __attribute__((visibility("default")))

FOLLOWUP_EXPORT void DBSync(std::int32_t first, std::int32_t dbHandle, std::int32_t third)
{
    host::DBSync(first, dbHandle, third);
}

FOLLOWUP_EXPORT void executa_consulta_follow_up(std::int32_t first, std::int32_t modal)
{
    host::executa_consulta_follow_up(first, modal);
}

FOLLOWUP_EXPORT void LibExit()
{
    host::LibExit();
}

// Runs when dlopen loads the library, after the layers it links have initialised (and registered their
// module objects), and when it is unloaded.
__attribute__((constructor)) static void followupLoaded() { host::libraryLoaded(); }
__attribute__((destructor)) static void followupUnloading() { host::libraryUnloading(); }
