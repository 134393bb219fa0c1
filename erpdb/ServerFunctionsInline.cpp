// The purchasing figures the follow-up computes for every order it lists (index conversion, latest payment
// date), with the rules of their SQLite twins (ServerObjectsMaterials.cpp). On the server each is a function
// for any caller, and the same text is written out in the module's statements by their translation: called,
// a function with a query inside is planned and run apart for every row, under the caller's row policies
// each time, which made the overview tens of times slower than the file.
#include "erpdb/ServerObjectsPostgres.h"

#include "platform/db/oracle/Translator.h"

#include <QRegularExpression>
#include <QString>

namespace erpdb {

namespace {

struct InlineFunction {
    const char* oracleName;
    const char* signature;   // the server's name and parameters
    const char* returns;
    const char* body;        // {n}: the n-th argument
};

// Aliases inside the bodies start with ora_, so no name of the calling statement means them.
const InlineFunction kFunctions[] = {
    {"ORVIK_MAT.PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO", "orvik_mat.pkg_ordem_compra__maior_data_pagamento(numero numeric, ano numeric)",
     "timestamp",
     "(SELECT max(ora_pg.data) FROM orvik_mat.pagamento_ordem ora_pg"
     " WHERE ora_pg.numero_ordem_compra = ({1})::bigint AND ora_pg.ano_ordem_compra = ({2})::bigint)"},
    // The dates are needed only for an index with values (not the national currency), so the payment date
    // is looked up only then.
    {"ORVIK_FIN.VALOR_INDICE_FUTURO",
     "orvik_fin.valor_indice_futuro(p_indice numeric, p_pagamento timestamp, p_emissao timestamp)", "numeric",
     "(CASE WHEN ({1}) IS NULL THEN NULL"
     " WHEN (SELECT ora_ix.moeda_nacional FROM orvik_fin.indice ora_ix WHERE ora_ix.codigo_indice = ({1})::bigint) = 1 THEN NULL"
     " ELSE coalesce((SELECT ora_iv.valor FROM orvik_fin.indice_valor ora_iv WHERE ora_iv.codigo_indice = ({1})::bigint"
     " AND ora_iv.data < coalesce(date_trunc('day', coalesce(({2})::timestamp, ({3})::timestamp))"
     " OPERATOR(pg_catalog.+) interval '1 day', 'infinity') ORDER BY ora_iv.data DESC LIMIT 1),"
     " (SELECT ora_iv.valor FROM orvik_fin.indice_valor ora_iv WHERE ora_iv.codigo_indice = ({1})::bigint"
     " ORDER BY ora_iv.data LIMIT 1)) END)"},
};

} // namespace

void installInlineFunctions(pg_conn* conn)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QString script = QStringLiteral("SET LOCAL search_path = ora_compat, pg_catalog;\n");
    for (const InlineFunction& f : kFunctions)
        script += QStringLiteral("CREATE FUNCTION %1 RETURNS %2 LANGUAGE sql STABLE AS $$ SELECT %3 $$;\n")
                      .arg(QLatin1String(f.signature), QLatin1String(f.returns),
                           QString::fromLatin1(f.body).replace(placeholder, QStringLiteral("$\\1")));
    runObjectScript(conn, script.toUtf8().constData(), QStringLiteral("as funções de compras"));
}

void registerInlineFunctions()
{
    for (const InlineFunction& f : kFunctions)
        db::oracle::registerInlineFunction(QStringLiteral("POSTGRESQL"), QLatin1String(f.oracleName), QLatin1String(f.body));
}

} // namespace erpdb
