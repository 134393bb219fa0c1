#pragma once
// An overview selection of fixed values, for the screens a test opens without the overview.
#include "followup/screens/OverviewSelection.h"
#include "platform/db/DataSource.h"

namespace followuptest {

class FixedSelection : public followup::OverviewSelection {
public:
    double supplierCode = 0;
    double companyCode = 0;
    double materialCode = 0;
    int reloads = 0;

    db::DataSource& supplierRow() override { return row_; }
    double supplier() override { return supplierCode; }
    double company() override { return companyCode; }
    double material() override { return materialCode; }
    void reloadOrders(TF_Detalhe_Follow_up&, bool) override { ++reloads; }

private:
    db::DataSource row_;
};

} // namespace followuptest
