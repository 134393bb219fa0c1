// Load-time registration: the register screens of the framework print their grids through these listings.
#include "framework/ListingHook.h"
#include "reports/U_Listagem.h"

namespace {
const bool registered = [] {
    setListingPrinter([](ui::DataGrid* grid, bool gridSuite, bool banded, const QString& caption, QWidget* parent) {
        if (!gridSuite)
            TF_Listagem::Imprime(grid, caption, parent);
        else
            TF_Listagem5::Imprime(TF_Listagem5::Origem(grid), banded, caption, parent);
    });
    return true;
}();
} // namespace
