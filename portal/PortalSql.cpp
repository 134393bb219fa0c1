/*
 * Binds named values by their variant type, on a query whose SQL is already set, and runs small
 * statements with them, each helper except bind using a query of its own.
 */
#include "portal/PortalSql.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>

namespace portal::sql {

void bind(db::Query& q, const Values& values)
{
    for (const auto& [name, value] : values) {
        db::Param& p = q.paramByName(name);
        switch (value.metaType().id()) {
        case QMetaType::QDate:
            p.setAsDate(value.toDate());
            break;
        case QMetaType::QString:
            p.setAsString(value.toString());
            break;
        default:
            if (value.isNull())
                p.setAsString(QString());
            else
                p.setAsFloat(value.toDouble());
        }
    }
}

qint64 exec(const QStringList& statement, const Values& values)
{
    db::Query q;
    q.setSql(statement);
    bind(q, values);
    return q.execSql();
}

double nextValue(const QString& sequence)
{
    db::Query q;
    // An object name cannot be a bind variable, so it is joined into the text.
    q.setSql(QStringLiteral("SELECT ") + sequence + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
    q.open();
    return q.field(0).asFloat();
}

QDate today()
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT TRUNC(SYSDATE) HOJE FROM DUAL"));
    q.addField(QStringLiteral("HOJE"), db::FieldType::DateTime);
    q.open();
    return q.field(0).asDateTime().date();
}

} // namespace portal::sql
