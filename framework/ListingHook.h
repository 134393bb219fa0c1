#pragma once
// The register screens print their grid through the run-time listings, which live in a layer above the
// framework; that layer registers the printer at load.
#include <QString>
#include <functional>

class QWidget;
namespace ui {
class DataGrid;
}

// grid: a plain data grid (gridSuite false) or a grid-suite view (banded when it is a banded view). The
// listing is titled "Listagem " + caption, previewed and freed.
using ListingPrinter = std::function<void(ui::DataGrid* grid, bool gridSuite, bool banded, const QString& caption,
                                          QWidget* parent)>;

void setListingPrinter(ListingPrinter printer);
const ListingPrinter& listingPrinter();
