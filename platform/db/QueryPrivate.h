#pragma once
// Internal state of a Query, shared by its source files. Not for use outside the access layer.
#include "platform/db/Driver.h"
#include "platform/db/Query.h"
#include <memory>
#include <cstddef>
#include <vector>

namespace db {

enum class RowStatus : unsigned char { Unmodified, Modified, Inserted, Deleted };

// Frees a record's values. Fetched records take theirs from the query's blocks: those values are only
// destroyed here, their memory goes with the blocks when the query closes.
struct ValuesDeleter {
    int inBlock = 0;   // how many values, when they live in a block
    void operator()(QVariant* p) const
    {
        if (inBlock)
            std::destroy_n(p, inBlock);
        else
            delete[] p;
    }
};
using Values = std::unique_ptr<QVariant[], ValuesDeleter>;

// One record: its values in field order, and the values as read while a cached change waits.
struct Row {
    explicit Row(int n) : values(new QVariant[size_t(n)]) {}
    Row(QVariant* inBlock, int n) : values(inBlock, ValuesDeleter{n}) {}
    Row(Row&&) noexcept = default;
    Row& operator=(Row&&) noexcept = default;
    Values values;
    Values original;
    RowStatus status = RowStatus::Unmodified;
    quint64 changeSeq = 0;   // order of the first cached change
    int deletedAt = -1;      // position a cached delete took it from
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
    Database* db = nullptr;               // registered with while open
    bool active = false;
    bool local = false;
    bool fetchedAll = true;

    // Fetched values are carved from blocks of many rows; declared before the rows that point into them.
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    QVariant* blockNext = nullptr;
    size_t blockFree = 0;   // values still free in the last block
    QVariant* newValues(int n);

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
    bool fetchOne();
    bool fetchTo(int index);   // true when the row exists
    void fetchAll();
    void bindParams(Statement& st);
    void takeMasterValues();
    void openCursor();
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
