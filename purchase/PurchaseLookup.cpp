/*
 * Runs a code search in the module's shared dialog, or in a temporary one owned by the call when
 * there is none, and hands back the chosen value.
 */
#include "purchase/PurchaseLookup.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "platform/db/Query.h"
#include <memory>

namespace purchase {

QVariant lookupCode(QWidget* owner, const QStringList& sql, int resultField, bool wordSearch, const QVariantMap& params)
{
    // Declared outside the if so that a temporary dialog lives until the function returns.
    std::unique_ptr<TF_PesquisaGlobal> own;
    TF_PesquisaGlobal* dialog = F_PesquisaGlobal;
    if (!dialog) {
        own = std::make_unique<TF_PesquisaGlobal>(owner);
        dialog = own.get();
    }
    dialog->Query.close();
    dialog->Query.setSql(sql);
    // Parameters are filled after setSql, since their names belong to the new statement.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        dialog->Query.paramByName(it.key()).setValue(it.value());
    // Set on each call, because a shared dialog may still hold the previous lookup's choices.
    dialog->ResultField = resultField;
    dialog->WordSearch = wordSearch;
    QVariant result;
    dialog->Open(result);
    return result;
}

QVariant searchCode(QWidget* owner, const QString& sql)
{
    std::unique_ptr<TF_PesquisaGlobal2> own;
    TF_PesquisaGlobal2* dialog = F_PesquisaGlobal2;
    if (!dialog) {
        own = std::make_unique<TF_PesquisaGlobal2>(owner);
        dialog = own.get();
    }
    QVariant result;
    dialog->Open(sql, 1, 2, 1, pgWordSearch, result);
    return result;
}

} // namespace purchase
