/*
 * Reads and writes the planned future deliveries of purchase order items, keeping the sum of an
 * item's deliveries within its ordered quantity. Additions and removals go through writeDelivery,
 * which opens a transaction, locks the item's row, checks the user's right and, where asked, the
 * sum, then runs the caller's write and commits. The order of those steps matters: the sum is
 * worth checking only once the lock is held. The insert, update and delete texts come from one
 * function, so direct calls and UpdateSql-driven edits use the same SQL. Failures are reported as
 * DatabaseError exceptions.
 */
#include "followup/data/FutureDeliveries.h"

#include "host/data/OrderAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"

namespace followup {

namespace {

// Source of the delivery keys; nextKey appends .NEXTVAL to it.
const QString kSequence = QStringLiteral("ORVIK_MAT.SQ_ITEM_COMPRA_ENTREGA_FUTURA");

// The order an item belongs to, and its ordered quantity, which is the ceiling for the sum of its
// deliveries.
struct Item {
    double year = 0, number = 0, ordered = 0;
};

// Throws when the item does not exist, so callers can use the result without a further check. The
// return list follows the SELECT's column order.
Item itemOf(double idItemCompra)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 1590*/ I.ANO_ORDEM_COMPRA, I.NUMERO_ORDEM_COMPRA, I.QUANTIDADE"),
        QStringLiteral("  FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral(" WHERE I.ID_ITEM_COMPRA = :ID_ITEM_COMPRA"),
    });
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    q.open();
    if (q.isEmpty())
        throw db::DatabaseError(QStringLiteral("Item de compra %1 não encontrado.").arg(qint64(idItemCompra)));
    return {q.field(0).asFloat(), q.field(1).asFloat(), q.field(2).asFloat()};
}

// Takes the item's row lock: concurrent writers of the same item wait here until this transaction ends,
// so the sum read next cannot change under us.
void lockItem(double idItemCompra)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("UPDATE /*PRG# 1590*/ ORVIK_MAT.ITEM_COMPRA SET QUANTIDADE = QUANTIDADE"),
        QStringLiteral(" WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA"),
    });
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    // The row count is not looked at: an unknown item updates nothing here, and the itemOf call
    // that follows in writeDelivery reports it. The lock lasts only within an open transaction.
    q.execSql();
}

double storedDeliveries(double idItemCompra)
{
    db::Query q;
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 1590*/ SUM(QUANTIDADE) QUANTIDADE FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA "),
        QStringLiteral(" WHERE ID_ITEM_COMPRA = :ID_ITEM_COMPRA "),
    });
    q.paramByName(QStringLiteral("ID_ITEM_COMPRA")).setAsFloat(idItemCompra);
    q.open();
    // SUM without GROUP BY returns one row even when the item has no deliveries, so no empty check
    // is needed. The value is then NULL, and the sum check counts on it being read as 0.
    return q.field(0).asFloat();
}

// Runs one statement with named values; exactly one row must change.
void runOne(const QStringList& sql, const QList<std::pair<QString, QVariant>>& values)
{
    db::Query q;
    q.setSql(sql);
    for (const auto& [name, value] : values) {
        db::Param& p = q.paramByName(name);
        if (value.metaType().id() == QMetaType::QDate)
            p.setAsDate(value.toDate());
        else
            p.setAsFloat(value.toDouble());
    }
    // Zero rows means the target is gone, for instance deleted by someone else in the meantime.
    // Throwing here keeps writeDelivery from reaching its commit.
    if (q.execSql() != 1)
        throw db::DatabaseError(QStringLiteral("Update failed"));
}

// The next key of the deliveries' sequence (the statement the screens' sequence routine runs).
double nextKey()
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT ") + kSequence + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    return q.field(0).asFloat();
}

} // namespace

QString deliveryExceedsMessage()
{
    return QStringLiteral("A soma das quantidades não pode ultrapassar a quantidade de itens de Compra!");
}

QString deliveryQuantityMessage() { return QStringLiteral("Informe uma quantidade maior que zero!"); }

// Lists the deliveries of all the order's items in one result; an item without deliveries does not
// appear, unlike in openOrderDeliveries.
QStringList futureDeliveriesSql()
{
    return {
        QStringLiteral("SELECT /*PRG# 1590*/ I.*"),
        QStringLiteral("  FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA I"),
        QStringLiteral(" WHERE I.ID_ITEM_COMPRA IN (SELECT C.ID_ITEM_COMPRA FROM ORVIK_MAT.ITEM_COMPRA C"),
        QStringLiteral("                             WHERE C.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA"),
        QStringLiteral("                               AND C.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA)"),
        QStringLiteral(" ORDER BY I.ID_ITEM_COMPRA, I.ID_ITEM_COMPRA_ENTREGA_FUTURA"),
    };
}

// Access is checked before the query is touched. The query is left closed with its new parameters,
// and opening it is up to the caller.
void bindFutureDeliveries(db::Query& query, double year, double number)
{
    host::requireOrderAccess(year, number);
    query.close();
    query.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(year);
    query.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(number);
}

void prepareFutureDeliveries(db::Query& query)
{
    query.setSql(futureDeliveriesSql());
    // Lets the function run again on the same query without declaring fields twice; the key field
    // stands for all four.
    if (!query.findField(QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA"))) {
        query.addField(QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA"), db::FieldType::Float);
        query.addField(QStringLiteral("ID_ITEM_COMPRA"), db::FieldType::Float);
        query.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Float);
        query.addField(QStringLiteral("DATA_ENTREGA"), db::FieldType::Date);
    }
}

void setFutureDeliveryFormats(db::Query& query)
{
    if (db::Field* f = query.findField(QStringLiteral("QUANTIDADE")))
        f->displayFormat = QStringLiteral(",0.0000");
}

void prepareFutureDeliveryWrites(db::UpdateSql& update)
{
    update.insertSql = {
        QStringLiteral("insert into /*PRG# 1590*/ ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"),
        QStringLiteral("  (ID_ITEM_COMPRA_ENTREGA_FUTURA, ID_ITEM_COMPRA, QUANTIDADE, DATA_ENTREGA)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ID_ITEM_COMPRA_ENTREGA_FUTURA, :ID_ITEM_COMPRA, :QUANTIDADE, :DATA_ENTREGA)"),
    };
    // An edit changes the quantity and the date alone; a delivery cannot move to another item
    // through this statement.
    update.modifySql = {
        QStringLiteral("update /*PRG# 1590*/ ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"),
        QStringLiteral("set"),
        QStringLiteral("  QUANTIDADE = :QUANTIDADE,"),
        QStringLiteral("  DATA_ENTREGA = :DATA_ENTREGA"),
        QStringLiteral("where"),
        QStringLiteral("  ID_ITEM_COMPRA_ENTREGA_FUTURA = :OLD_ID_ITEM_COMPRA_ENTREGA_FUTURA"),
    };
    update.deleteSql = {
        QStringLiteral("delete from /*PRG# 1590*/ ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA"),
        QStringLiteral("where"),
        QStringLiteral("  ID_ITEM_COMPRA_ENTREGA_FUTURA = :OLD_ID_ITEM_COMPRA_ENTREGA_FUTURA"),
    };
}

// Returns the message to show, or an empty string when the date is acceptable. Both limits are
// themselves allowed, and a missing date is refused by the validity test.
QString deliveryDateProblem(const QDate& date)
{
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(2199, 12, 31))
        return QStringLiteral("A data de entrega deve estar entre 01/01/1900 e 31/12/2199.");
    return {};
}

// An edited delivery's old quantity is already part of the stored sum, so it is taken off first.
// With 10 ordered and 7 stored, changing a 3 to 5 gives 7 + 5 - 3 = 9 and fits; adding a new 4
// gives 11 and does not.
bool deliveryFits(double stored, double ordered, double quantity, std::optional<double> oldQuantity)
{
    // Compared at the quantities' scale, as the stored values are: binary noise neither refuses a sum
    // that fits nor lets through one that is a unit of the last decimal over.
    return db::compareAtScale(stored + quantity - oldQuantity.value_or(0), ordered, db::scale::quantity) <= 0;
}

void writeDelivery(host::Right kind, double idItemCompra, double quantity, std::optional<double> oldQuantity, bool check,
                   const std::function<void()>& write)
{
    db::Transaction tx(db::Database::named());
    // Comes before both reads below, so the ordered quantity and the stored sum are those in force
    // while the lock is held.
    lockItem(idItemCompra);
    const Item item = itemOf(idItemCompra);
    host::requireOrderChange(item.year, item.number, kind, host::kDetailScreen);
    if (check && !deliveryFits(storedDeliveries(idItemCompra), item.ordered, quantity, oldQuantity))
        throw db::DatabaseError(deliveryExceedsMessage());
    // The write runs inside the transaction, under the lock. If it throws, the commit is skipped.
    write();
    tx.commit();
}

// One row per delivery, with the item's columns repeated. The LEFT JOIN keeps items that have no
// delivery yet, with the delivery columns NULL.
void openOrderDeliveries(db::Query& query, double year, double number)
{
    host::requireOrderAccess(year, number);
    query.close();
    query.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 1590*/ I.ID_ITEM_COMPRA, I.CODIGO_MATERIAL, M.NOME, I.QUANTIDADE QUANTIDADE_ITEM,"),
        QStringLiteral("       E.ID_ITEM_COMPRA_ENTREGA_FUTURA, E.QUANTIDADE, E.DATA_ENTREGA"),
        QStringLiteral("  FROM ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral("  JOIN ORVIK_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA E ON E.ID_ITEM_COMPRA = I.ID_ITEM_COMPRA"),
        QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA    = :ANO_ORDEM_COMPRA"),
        QStringLiteral("   AND I.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA"),
        QStringLiteral(" ORDER BY I.ID_ITEM_COMPRA, E.DATA_ENTREGA, E.ID_ITEM_COMPRA_ENTREGA_FUTURA"),
    });
    if (!query.findField(QStringLiteral("DATA_ENTREGA"))) {
        query.addField(QStringLiteral("ID_ITEM_COMPRA"), db::FieldType::Integer);
        query.addField(QStringLiteral("CODIGO_MATERIAL"), db::FieldType::Integer);
        query.addField(QStringLiteral("NOME"), db::FieldType::String);
        query.addField(QStringLiteral("QUANTIDADE_ITEM"), db::FieldType::Float);
        query.addField(QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA"), db::FieldType::Integer);
        query.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Float);
        query.addField(QStringLiteral("DATA_ENTREGA"), db::FieldType::Date);
    }
    query.paramByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(year);
    query.paramByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsFloat(number);
    query.open();
    setFutureDeliveryFormats(query);
    if (db::Field* f = query.findField(QStringLiteral("QUANTIDADE_ITEM")))
        f->displayFormat = QStringLiteral(",0.0000");
}

double addDelivery(double year, double number, double idItemCompra, double quantity, const QDate& date)
{
    // Written as a negated comparison so that NaN is refused as well as zero and negative
    // quantities.
    if (!(quantity > 0))
        throw db::DatabaseError(deliveryQuantityMessage());
    if (const QString problem = deliveryDateProblem(date); !problem.isEmpty())
        throw db::DatabaseError(problem);
    host::requireOrderAccess(year, number);
    // The access check covers the order named by the caller, so the item must be shown to belong
    // to that order before its id is used.
    const Item item = itemOf(idItemCompra);
    if (item.year != year || item.number != number)
        throw db::DatabaseError(QStringLiteral("O item %1 não pertence à ordem de compra %2/%3.")
                                    .arg(qint64(idItemCompra)).arg(qint64(year)).arg(qint64(number)));
    db::UpdateSql statements;
    prepareFutureDeliveryWrites(statements);
    double id = 0;
    // The key is drawn inside the callback, after the right and the sum have passed, so a refused
    // delivery uses up no sequence number. The lambda stores it in id, which is returned after the
    // commit.
    writeDelivery(host::Right::Insert, idItemCompra, quantity, std::nullopt, true, [&] {
        id = nextKey();
        runOne(statements.insertSql, {{QStringLiteral("ID_ITEM_COMPRA_ENTREGA_FUTURA"), id},
                                      {QStringLiteral("ID_ITEM_COMPRA"), idItemCompra},
                                      {QStringLiteral("QUANTIDADE"), quantity},
                                      {QStringLiteral("DATA_ENTREGA"), date}});
    });
    return id;
}

void removeDelivery(double year, double number, double idEntregaFutura)
{
    host::requireOrderAccess(year, number);
    db::Query q;
    // Joining through the item ties the delivery to the given order, so an id from another order
    // is reported as not found.
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 1590*/ E.ID_ITEM_COMPRA FROM ORVIK_MAT.ITEM_COMPRA_ENTREGA_FUTURA E, ORVIK_MAT.ITEM_COMPRA I"),
        QStringLiteral(" WHERE E.ID_ITEM_COMPRA_ENTREGA_FUTURA = :ID"),
        QStringLiteral("   AND I.ID_ITEM_COMPRA = E.ID_ITEM_COMPRA"),
        QStringLiteral("   AND I.ANO_ORDEM_COMPRA = :ANO AND I.NUMERO_ORDEM_COMPRA = :NUMERO"),
    });
    q.paramByName(QStringLiteral("ID")).setAsFloat(idEntregaFutura);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(year);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(number);
    q.open();
    if (q.isEmpty())
        throw db::DatabaseError(QStringLiteral("Entrega futura %1 não encontrada na ordem de compra %2/%3.")
                                    .arg(qint64(idEntregaFutura)).arg(qint64(year)).arg(qint64(number)));
    const double item = q.field(0).asFloat();
    q.close();
    db::UpdateSql statements;
    prepareFutureDeliveryWrites(statements);
    // Removing a delivery does not raise the sum, so the check is off and the quantity of 0 is not
    // used. The lock is still taken, which makes additions to the same item wait their turn.
    writeDelivery(host::Right::Delete, item, 0, std::nullopt, false, [&] {
        runOne(statements.deleteSql, {{QStringLiteral("OLD_ID_ITEM_COMPRA_ENTREGA_FUTURA"), idEntregaFutura}});
    });
}

} // namespace followup
