#pragma once
// Internal state of a Query, shared by its source files. Not for use outside the access layer.
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include "platform/db/RowStore.h"
#include <memory>
#include <cstddef>
#include <vector>

namespace db {

enum class RowStatus : unsigned char { Unmodified, Modified, Inserted, Deleted };

using Values = std::unique_ptr<QVariant[]>;

// What a record carries once it is edited: its values as QVariants and its cached change. Most fetched
// records never get one, which keeps a record of a large result at two words.
struct RowChange {
    Values values;   // when set, the record's values (packed is then stale)
    Values original;
    quint64 changeSeq = 0;   // order of the first cached change
    int deletedAt = -1;      // position a cached delete took it from
    RowStatus status = RowStatus::Unmodified;
};

// One record: as fetched (packed, in the query's row store) until a change needs its values as QVariants,
// and the values as read while a cached change waits.
struct Row {
    explicit Row(int n) : change(new RowChange) { change->values.reset(new QVariant[size_t(n)]); }
    explicit Row(const std::byte* fetched) : packed(fetched) {}
    Row(Row&&) noexcept = default;
    Row& operator=(Row&&) noexcept = default;
    const std::byte* packed = nullptr;
    std::unique_ptr<RowChange> change;

    // The change, made on first need.
    RowChange& changed()
    {
        if (!change)
            change.reset(new RowChange);
        return *change;
    }
    QVariant* values() const { return change ? change->values.get() : nullptr; }
    const QVariant* original() const { return change ? change->original.get() : nullptr; }
    RowStatus status() const { return change ? change->status : RowStatus::Unmodified; }
    quint64 changeSeq() const { return change ? change->changeSeq : 0; }
    int deletedAt() const { return change ? change->deletedAt : -1; }
};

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
    bool fetchedAll = true;

    // Fetched rows point into the store; declared before the rows.
    RowStore store;
    int storedColumns = 0;              // columns per packed row
    std::vector<RawValue> rawCells;     // one fetched row on its way into the store
    std::vector<QVariant> otherCells;
    void storeCurrentRow();

    // Row pointers stay valid only while rows is not resized.
    std::vector<Row> rows;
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
