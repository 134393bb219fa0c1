#pragma once
// The overview on one supplier and its detail over the default period, opened as the buyer opens them.
#include "followup/screens/U_Detalhe_Follow_Up.h"
#include "followup/screens/U_Follow_Up.h"
#include "framework/NumEdit.h"

namespace portaltest {

class SupplierDetail {
public:
    explicit SupplierDetail(const QString& supplier)
    {
        overview.Edit1->setText(supplier);
        overview.b_executaClick();
        detail = new TF_Detalhe_Follow_up(overview);
        F_Detalhe_Follow_up = detail;
        overview.OpenFornecedor(*detail, true);
    }
    ~SupplierDetail()
    {
        F_Detalhe_Follow_up = nullptr;
        delete detail;
    }
    SupplierDetail(const SupplierDetail&) = delete;
    SupplierDetail& operator=(const SupplierDetail&) = delete;

    TF_Follow_Up overview;
    TF_Detalhe_Follow_up* detail = nullptr;
};

} // namespace portaltest
