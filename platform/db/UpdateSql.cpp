/*
 * Stores a dataset's current record through the INSERT, UPDATE or DELETE text chosen by kind. The
 * statement is prepared on the connection of the named database, each of its parameters is bound
 * from a field of the linked dataset, and it is then stepped to the end. Dataset and update object
 * point at each other, so the destructor clears the dataset's pointer if it still leads here.
 */
#include "platform/db/UpdateSql.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Trace.h"

namespace db {

UpdateSql::UpdateSql(const QString& dbName) : databaseName(dbName) {}

UpdateSql::~UpdateSql()
{
    if (dataSet_ && dataSet_->updateObject() == this)
        dataSet_->setUpdateObject(nullptr);
}

QStringList& UpdateSql::sql(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modify: return modifySql;
    case UpdateKind::Insert: return insertSql;
    default: return deleteSql;
    }
}

void UpdateSql::apply(UpdateKind kind)
{
    const QString text = sql(kind).join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        return;
    if (!dataSet_)
        throw DatabaseError(QStringLiteral("The update object has no dataset"));
    Database& db = Database::named(databaseName);
    traceStatement(text);
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    const QStringList& names = st->parameterNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // OLD_<field> takes the value as read; a parameter named as a field takes the new value.
        Field* f = nullptr;
        bool old = false;
        // If no field matches what follows OLD_, the whole name is tried next, so a field really
        // named OLD_X still binds, with its new value.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            f = dataSet_->findField(name.mid(4));
            old = f != nullptr;
        }
        if (!f)
            f = dataSet_->findField(name);
        if (!f)
            throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
        st->bind(i, old ? f->oldValue() : f->value(), f->dataType());
    }
    while (st->step()) {
    }
    if (st->rowsAffected() != 1)
        throw DatabaseError(QStringLiteral("Update failed"));
}

} // namespace db
