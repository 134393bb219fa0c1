#pragma once
// A dataset over one SQL statement (or, in local use, over rows a screen adds itself). Rows are fetched
// from the engine as navigation needs them, so a grid over a large result opens at once.
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/Param.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace db {

class DataSource;
class UpdateSql;
class Database;
struct RawValue;

enum class UpdateAction { Fail, Abort, Skip, Retry, Applied };

class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString name;             // component name, for messages and tests
    QString databaseName;     // resolved through Database::find at open/exec time

    // --- statement -------------------------------------------------------------------------------
    const QStringList& sql() const;
    // Replacing the text closes the dataset and rebuilds the parameter list, keeping values of names kept.
    void setSql(const QStringList& lines);
    void setSql(const QString& text);      // split at line breaks
    void addSql(const QString& line);
    void clearSql();
    QString sqlText() const;              // lines joined with "\n"

    Params& params();
    Param& paramByName(const QString& name);

    // --- lifecycle ---------------------------------------------------------------------------------
    void open();
    void close();
    bool active() const;
    void setActive(bool on) { on ? open() : close(); }
    // Runs a statement that returns no rows (or a PL/SQL block); returns the rows it changed.
    qint64 execSql();
    // Local use: an in-memory dataset with the persistent fields defined by addField, never written back.
    void openLocal();
    bool isLocal() const;
    // Re-runs the statement keeping the position on the same record number where possible.
    void refresh();
    // Closes and opens again with the current parameter values, but runs the new statement first: when
    // it fails (or is interrupted) the dataset stays open with the rows it had. The close and open events
    // run once the new statement has its first row.
    void reopen();

    // --- fields ------------------------------------------------------------------------------------
    // Persistent fields: defined before open, kept across close/open, with their display settings.
    // Result columns without a persistent field get a field of the engine's type after them.
    Field& addField(const QString& fieldName, FieldType type = FieldType::Unknown);
    int fieldCount() const;
    Field& field(int index);
    Field& fieldByName(const QString& fieldName);   // DatabaseError "Field 'X' not found"
    Field* findField(const QString& fieldName);
    QList<Field*> fields();

    // --- navigation ----------------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const;            // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount();            // fetches every remaining row
    int fetchedCount() const;     // rows read so far, without fetching more
    bool fetchedAll() const;
    // For output written once (listings, exported files): rows are read once, in order, and those passed
    // are let go a batch at a time, so a large result is never held whole. Going back to a row let go
    // (first, prior, setRecNo, locate, valueAt) then fails, and at eof no row need be current. Off by
    // default; kept across close and open.
    void setForwardOnly(bool on);
    // Moves to the first record whose fields equal the values (text compare ignoring case when
    // caseInsensitive); returns whether found (position unchanged when not).
    bool locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive = false);
    // Value of a field in another row, without moving (fetches up to that row). row is 0-based.
    QVariant valueAt(int row, int fieldIndex);

    // --- editing -------------------------------------------------------------------------------------
    DataSetState state() const;
    void edit();
    void insert();                // before the current record
    void append();                // after the last record
    void post();
    void cancel();
    void remove();                // delete the current record
    bool modified() const;        // the current edit changed a field

    // Statement writes: with cachedUpdates the changes wait for applyUpdates; otherwise a post or delete
    // writes at once through the update object (a dataset with neither cannot be edited except locally).
    bool cachedUpdates = false;
    void setUpdateObject(UpdateSql* updateObject);
    UpdateSql* updateObject() const;
    bool updatesPending() const;
    void applyUpdates();          // runs the cached changes in order; stops at the first failure
    void commitUpdates();         // forgets the applied changes
    void cancelUpdates();         // restores the records as read

    // Master-detail: parameters named as fields of the master take their values; the query reopens
    // when the master scrolls.
    void setMasterSource(DataSource* master);
    DataSource* masterSource() const;

    // Controls stop being refreshed until enableControls is called as often.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // --- events (like the screens' designer-set handlers; throwing Abort cancels the operation) ------
    // Assigning sets the dataset's own handler (the screen's); base forms hook theirs with hook(), and
    // those run first, in the order hooked, so neither replaces the other.
    class Event {
    public:
        using Handler = std::function<void(Query&)>;
        Event() = default;
        Event& operator=(Handler h)
        {
            own_ = std::move(h);
            return *this;
        }
        // A base form's handler; the returned key unhooks it.
        int hook(Handler h)
        {
            hooks_.push_back({++lastKey_, std::move(h)});
            return lastKey_;
        }
        void unhook(int key)
        {
            for (auto it = hooks_.begin(); it != hooks_.end(); ++it)
                if (it->first == key) {
                    hooks_.erase(it);
                    return;
                }
        }
        explicit operator bool() const { return own_ || !hooks_.empty(); }
        void operator()(Query& q) const
        {
            // A copy: a handler may hook or unhook while the event runs.
            const auto hooks = hooks_;
            for (const auto& h : hooks)
                h.second(q);
            if (own_)
                own_(q);
        }

    private:
        Handler own_;
        std::vector<std::pair<int, Handler>> hooks_;
        int lastKey_ = 0;
    };
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    std::function<void(Query&, UpdateKind, UpdateAction&)> onUpdateRecord;
    std::function<void(Query&, const std::exception&, UpdateKind, UpdateAction&)> onUpdateError;

    // Data sources showing this dataset (registered by DataSource).
    void attachDataSource(DataSource* ds);
    void detachDataSource(DataSource* ds);
    // Tells the data sources; field == nullptr for the whole record.
    void notifyDataChange(const Field* field = nullptr);

    // Row-level access for fields.
    QVariant currentValue(int fieldIndex) const;
    QVariant currentOldValue(int fieldIndex) const;
    // The current record's cell of a field as the engine gave it, for quick reads by fields; false when
    // the record is not as fetched (edited, inserted, local) or the cell needs currentValue's rules.
    bool currentRaw(int fieldIndex, RawValue& out) const;
    void setCurrentValue(int fieldIndex, const QVariant& v);

    Database& database() const;   // DatabaseError when no Database of that name exists

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
