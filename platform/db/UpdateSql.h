#pragma once
// The three statements a dataset uses to write its posted or cached changes. Parameters named as fields
// take the record's new values; parameters named OLD_<field> take the values the record was read with.
#include "platform/db/FieldType.h"
#include <QString>
#include <QStringList>

namespace db {

class Query;

class UpdateSql {
public:
    explicit UpdateSql(const QString& databaseName = QStringLiteral("Data_Base"));
    ~UpdateSql();

    QStringList modifySql;
    QStringList insertSql;
    QStringList deleteSql;
    QString databaseName;

    QStringList& sql(UpdateKind kind);
    // The dataset whose current record supplies the values (set by Query::setUpdateObject).
    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q) { dataSet_ = q; }

    // Runs the statement of kind for the dataset's current record; exactly one row must change,
    // else DatabaseError "Update failed". An empty statement of that kind does nothing.
    void apply(UpdateKind kind);

private:
    Query* dataSet_ = nullptr;
};

} // namespace db
