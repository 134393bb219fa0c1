// On-line accounting of purchase-order write-offs and the package that records its inconsistencies.
//
// Writing an order off (or reversing a write-off) posts to the accounting of the write-off date. When that
// date lies in a closed period of the order's company (ORVIK_FIS.PERIODO_CONTABIL), a trigger on
// ORVIK_MAT.ORDEM_COMPRA calls BAIXA_ORDEM_COMPRA, which fails the statement with "ORA-20900: CTB_ONLINE: ..."
// and keeps the inconsistencies found in the connection's state. Oracle would write them in an autonomous
// transaction; here the failed statement (and the block around it) is rolled back, so they wait in memory
// until GRAVA_INCONSISTENCIA writes them into the session's ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO, which
// the error screen's report reads. ZERA_INCONSISTENCIA forgets those not yet written.
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsSql.h"
#include "platform/db/DayNumber.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <QStringList>

namespace erpdb::detail {

namespace {

const QString kPendentes = QStringLiteral("erpdb.ctb_pendentes");

QString dateText(double day) { return db::fromDayNumber(day).date().toString(QStringLiteral("dd/MM/yyyy")); }

// The closed period of the company containing the date, as "dd/mm/yyyy a dd/mm/yyyy"; empty when none.
QString closedPeriod(sqlite3* db, qint64 company, double date)
{
    Stmt s(db, "SELECT DATA_INICIAL, DATA_FINAL FROM ORVIK_FIS__PERIODO_CONTABIL"
               " WHERE CODIGO_EMPRESA = ?1 AND FECHADO = 1 AND ?2 >= DATA_INICIAL AND ?2 < DATA_FINAL + 1"
               " ORDER BY DATA_INICIAL LIMIT 1");
    s.bind(1, company).bind(2, date);
    return s.step() ? dateText(s.toDouble(0)) + QStringLiteral(" a ") + dateText(s.toDouble(1)) : QString();
}

// BAIXA_ORDEM_COMPRA(company, year, number, old write-off date, new write-off date).
QVariant baixaOrdemCompra(sqlite3* db, sqlite3_value** a)
{
    const qint64 company = qint64(argDouble(a[0]));
    const qint64 year = qint64(argDouble(a[1]));
    const qint64 number = qint64(argDouble(a[2]));
    const QString document = QStringLiteral("%1/%2").arg(year).arg(number);

    QVariantList found;
    auto check = [&](sqlite3_value* date, const QString& what) {
        if (argIsNull(date))
            return;
        const double day = argDouble(date);
        const QString period = closedPeriod(db, company, day);
        if (period.isEmpty())
            return;
        found << QVariantMap{
            {QStringLiteral("CODIGO_EMPRESA"), company},
            {QStringLiteral("DATA"), day},
            {QStringLiteral("CHAVE"), year * 1000000 + number},
            {QStringLiteral("ESPECIE"), QStringLiteral("OC")},
            {QStringLiteral("DOCUMENTO"), document},
            {QStringLiteral("DESCRICAO_ERRO"),
             QStringLiteral("%1 da ordem de compra %2 em %3: o período contábil de %4 da empresa %5 está fechado.")
                 .arg(what, document, dateText(day), period)
                 .arg(company)},
        };
    };
    check(a[4], QStringLiteral("Baixa"));
    check(a[3], QStringLiteral("Estorno da baixa"));
    if (found.isEmpty())
        return {};

    auto& values = db::sqlite::state(db).values;
    QVariantList pending = values.value(kPendentes).toList();
    for (const QVariant& row : found)
        if (!pending.contains(row))
            pending << row;
    values[kPendentes] = pending;
    raiseApplicationError(20900, QStringLiteral("CTB_ONLINE: a contabilização da ordem de compra %1 encontrou "
                                                "inconsistências: %2")
                                     .arg(document, found.first().toMap().value(QStringLiteral("DESCRICAO_ERRO")).toString()));
}

// GRAVA_INCONSISTENCIA: writes the pending inconsistencies into the session's table.
QVariant gravaInconsistencia(sqlite3* db, sqlite3_value**)
{
    auto& values = db::sqlite::state(db).values;
    const QVariantList pending = values.value(kPendentes).toList();
    Stmt ins(db, "INSERT INTO ORVIK_FIS__INCONSISTENCIA_CONTABILIZACAO"
                 " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const QVariant& v : pending) {
        const QVariantMap row = v.toMap();
        int i = 1;
        for (const char* col : {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"})
            ins.bind(i++, row.value(QString::fromLatin1(col)));
        ins.run();
        ins.reset();
    }
    values.remove(kPendentes);
    return {};
}

// ZERA_INCONSISTENCIA: forgets the pending inconsistencies (the caller deletes the written ones).
QVariant zeraInconsistencia(sqlite3* db, sqlite3_value**)
{
    db::sqlite::state(db).values.remove(kPendentes);
    return {};
}

} // namespace

std::vector<ObjectDef> accountingObjects()
{
    return {
        {"ORVIK_FIS.PKG_CONTABILIZACAO.BAIXA_ORDEM_COMPRA", 5, baixaOrdemCompra, false, true},
        {"ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, gravaInconsistencia},
        {"ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, zeraInconsistencia},
    };
}

} // namespace erpdb::detail
