/*
 * Holds the filter builder and the listing printer for the whole program, in function-local
 * statics, so a layer registering at load finds them already constructed.
 */
#include "framework/FiltroGlobal.h"
#include "framework/ListingHook.h"

namespace {
FiltroGlobal& builder()
{
    static FiltroGlobal f;
    return f;
}
ListingPrinter& printer()
{
    static ListingPrinter p;
    return p;
}
} // namespace

void setFiltroGlobal(FiltroGlobal b) { builder() = std::move(b); }
const FiltroGlobal& filtroGlobal() { return builder(); }
void setListingPrinter(ListingPrinter p) { printer() = std::move(p); }
const ListingPrinter& listingPrinter() { return printer(); }
