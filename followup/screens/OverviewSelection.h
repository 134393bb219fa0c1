#pragma once
// What the overview's dialogs read of it: the supplier row under the cursor, the company and material
// chosen, and the reload of the detail's order list. The overview hands itself to the screens it opens,
// so they need neither its class nor a global.

class TF_Detalhe_Follow_up;
namespace db { class DataSource; }

namespace followup {

class OverviewSelection {
public:
    // The current supplier row, for labels bound to it.
    virtual db::DataSource& supplierRow() = 0;
    // The current supplier's code; 0 when the list is empty.
    virtual double supplier() = 0;
    // The chosen company (0 = all) and the material typed (0 when none).
    virtual double company() = 0;
    virtual double material() = 0;
    // Reloads the detail's orders of the current supplier: with defaultPeriod the period becomes the last
    // 365 days of the server's date, otherwise the period typed there is checked first.
    virtual void reloadOrders(TF_Detalhe_Follow_up& detail, bool defaultPeriod) = 0;

protected:
    ~OverviewSelection() = default;
};

} // namespace followup
