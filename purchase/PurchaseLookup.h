#pragma once
// The order screens' code lookups: the statement goes to the module's lookup dialog (or a dialog of the
// caller's own while the module has none) and the chosen row's column comes back, null on cancel.
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QWidget;

namespace purchase {

// params: values of the statement's bind parameters (other than :wordsearch, which the dialog fills).
QVariant lookupCode(QWidget* owner, const QStringList& sql, int resultField, bool wordSearch,
                    const QVariantMap& params = {});

// The same through the word-search dialog that filters on any column: the first column of the chosen row.
QVariant searchCode(QWidget* owner, const QString& sql);

} // namespace purchase
