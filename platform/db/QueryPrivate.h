#pragma once
// Internal state of a Query, shared by its source files. Not for use outside the access layer.
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/RowList.h"
#include "platform/db/RowStore.h"
#include <memory>
#include <cstddef>
#include <vector>

namespace db {

struct Query::Impl {
    Query* q = nullptr;
    QStringList sql;
    Params params;

    std::vector<std::unique_ptr<Field>> fields;
    int persistentCount = 0;
    std::vector<Field*> persistent;       // the fields added by code, in the order they were added
    std::vector<int> columnField;         // result column -> field index
    std::vector<FieldType> columnType;    // how each column is read

    std::unique_ptr<Statement> cursor;    // rows not yet fetched; null once all are
    std::unique_ptr<Statement> started;   // run by reopen, taken by the next openCursor
    bool startedHasRow = false;
    Database* db = nullptr;               // registered with while open
    bool active = false;
    bool local = false;
    bool forwardOnly = false;
    int dropped = 0;                      // rows let go by a forward-only reader, before rows[0]
    bool fetchedAll = true;

    // Fetched rows point into the store; declared before the rows.
    RowStore store;
    int storedColumns = 0;              // columns per packed row
    std::vector<RawValue> rawCells;     // one fetched row on its way into the store
    void storeCurrentRow();

    // Row pointers stay valid while rows are only fetched; an insert or delete moves the records after it.
    RowList rows;
    std::vector<Row> deleted;   // cached deletes waiting to be applied
    int cur = -1;
    bool bof = true;
    bool eof = true;

    DataSetState state = DataSetState::Inactive;
    Values backup;   // the record before the current edit
    int insertFrom = -1;                  // the current record before an insert
    bool modified = false;
    Row* applying = nullptr;              // the record whose update statement is running
    UpdateSql* updateObject = nullptr;
    quint64 nextSeq = 1;

    std::vector<DataSource*> sources;
    DataSource* master = nullptr;
    int masterListener = 0;
    int masterGoneListener = 0;
    int disabled = 0;
    bool pendingData = false;
    bool pendingState = false;

    int fieldCount() const { return int(fields.size()); }
    Row* currentRow() const
    {
        if (applying)
            return applying;
        return cur >= 0 && cur < int(rows.size()) ? const_cast<Row*>(&rows[size_t(cur)]) : nullptr;
    }
    QVariant shown(const QVariant& stored, int fieldIndex) const;   // a stored value as fields give it
    QVariant stored(const Row& row, int fieldIndex) const;           // the value as the row keeps it
    QVariant shownAt(const Row& row, int fieldIndex) const { return shown(stored(row, fieldIndex), fieldIndex); }
    void materialize(Row& row) const;   // gives a fetched row its values, before it changes
    bool fetchOne();
    void dropPassedRows();
    void requireNothingDropped() const;
    bool fetchTo(int index);   // true when the row exists
    void fetchAll();
    void bindParams(Statement& st);
    void takeMasterValues();
    void openCursor();
    std::unique_ptr<Statement> runStatement(bool& hasRow);
    void closeCursor();
    void restorePersistentFields();
    void requireActive() const;
    void requireModifiable() const;
    void clearBlobModified();
    void checkBrowseMode();
    void setState(DataSetState s);
    void applyRow(Row* row, UpdateKind kind);
    void beginInsert(bool atEnd);
    void masterChanged();
};

} // namespace db
