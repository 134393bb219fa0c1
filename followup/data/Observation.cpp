/*
 * Reads, replaces and extends the OBSERVACAO_FOLLOWUP text of one purchase order, found by year
 * and number. Reading and replacing both go through openObservation, which checks access before
 * any row is fetched; replacing then edits that row and writes it back through an UpdateSql.
 * Appending uses neither: it runs a single UPDATE and leaves the access check to its caller.
 */
#include "followup/data/Observation.h"

#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace followup {

void openObservation(db::Query& query, double year, double number)
{
    host::requireOrderAccess(year, number);
    query.close();
    // A query that already has a statement keeps it, so reopening it for another order only
    // rebinds the two key parameters.
    if (query.sql().isEmpty())
        query.setSql(QStringList{
            QStringLiteral("select o.*"),
            QStringLiteral("  from ORVIK_MAT.ORDEM_COMPRA o"),
            QStringLiteral(" where o.ano_ordem_compra = :ano_ordem_compra"),
            QStringLiteral("   and o.numero_ordem_compra = :numero_ordem_compra"),
        });
    query.paramByName(QStringLiteral("ano_ordem_compra")).setAsFloat(year);
    query.paramByName(QStringLiteral("numero_ordem_compra")).setAsFloat(number);
    query.open();
}

void prepareObservationWrite(db::UpdateSql& update)
{
    // The row is read with all its columns but only this one is set, so a change another user made
    // to the rest of the order meanwhile is not overwritten.
    update.modifySql = {
        QStringLiteral("update ORVIK_MAT.ORDEM_COMPRA"),
        QStringLiteral("set"),
        QStringLiteral("  OBSERVACAO_FOLLOWUP = :OBSERVACAO_FOLLOWUP"),
        QStringLiteral("where"),
        QStringLiteral("  ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA and"),
        QStringLiteral("  NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"),
    };
}

QString readObservation(double year, double number)
{
    db::Query q;
    openObservation(q, year, number);
    return q.fieldByName(QStringLiteral("OBSERVACAO_FOLLOWUP")).asString();
}

void writeObservation(double year, double number, const QString& text)
{
    db::Query q;
    host::requireOrderChange(year, number, host::Right::Update, host::kDetailScreen);
    db::UpdateSql update;
    prepareObservationWrite(update);
    q.cachedUpdates = true;
    q.setUpdateObject(&update);
    openObservation(q, year, number);
    q.edit();
    // An empty text is stored as NULL, the state appendObservationNote tests for to leave out the
    // line break.
    q.fieldByName(QStringLiteral("OBSERVACAO_FOLLOWUP")).setValue(text.isEmpty() ? QVariant() : QVariant(text));
    q.post();
    q.applyUpdates();   // its own transaction
    q.commitUpdates();
}

void appendObservationNote(double year, double number, const QString& note)
{
    // One statement: a note added by another session at the same moment is never lost.
    db::Query q;
    // The note is bound twice, without and with a leading line break: adding "B" to NULL gives
    // "B", adding it to "A" gives "A", a line break and "B".
    q.setSql(QStringList{
        QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA"),
        QStringLiteral("   SET OBSERVACAO_FOLLOWUP = CASE WHEN OBSERVACAO_FOLLOWUP IS NULL THEN :NOTA"),
        QStringLiteral("                                  ELSE OBSERVACAO_FOLLOWUP || :NOTA_SEGUINTE END"),
        QStringLiteral(" WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO"),
    });
    q.paramByName(QStringLiteral("NOTA")).setAsString(note);
    q.paramByName(QStringLiteral("NOTA_SEGUINTE")).setAsString(QLatin1Char('\n') + note);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(year);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(number);
    q.execSql();
}

} // namespace followup
