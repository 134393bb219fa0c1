#pragma once
// The shared routines that need no window: the session user and the server-side key list of IN clauses.
// The headless commands use them as the screens do; each runs one statement on "Data_Base".
#include <QString>
#include <QVariant>

namespace db { class Param; }

QString GetUsuario();
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);   // "Tipo de dado inválido!" for other types

namespace host {

// Binds a key or value "as text" (integral numbers without decimals, dates dd/mm/yyyy), as the key list
// and the field lookups store and compare them.
void bindAsText(db::Param& param, const QVariant& value);

} // namespace host
