// Query: editing, posted and cached writes, data sources and master-detail.
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/QueryPrivate.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSql.h"
#include <algorithm>

namespace db {

namespace {
// Deep copies the first n cells into a new array that the caller owns, so later edits to the row
// cannot reach the snapshot. edit() uses it for the undo copy, and remove() for the values a
// cached delete must be able to restore.
Values copyValues(const QVariant* from, int n)
{
    Values to(new QVariant[size_t(n)]);
    std::copy(from, from + n, to.get());
    return to;
}

// Points the dataset's "current record" at a row while its update statement runs.
struct ApplyingRow {
    // A reference to the pointer itself, so the destructor clears the same slot even when the
    // update statement throws. It goes back to null rather than to an earlier value, so two guards
    // on one slot must not be nested.
    Row*& slot;
    ApplyingRow(Row*& s, Row* row) : slot(s) { slot = row; }
    ~ApplyingRow() { slot = nullptr; }
};
} // namespace

// The new state is stored at once even while controls are disabled; just the notification waits.
// enableControls later calls this again with the current state to send it.
void Query::Impl::setState(DataSetState s)
{
    state = s;
    if (disabled > 0) {
        pendingState = true;
        return;
    }
    // Loops over a copy, because a source may attach or detach during the call and that would
    // invalidate iterators into the live list.
    const std::vector<DataSource*> list = sources;
    for (DataSource* ds : list)
        ds->notifyStateChange();
}

// A posted or cancelled record no longer holds a changed large field.
void Query::Impl::clearBlobModified()
{
    for (auto& f : fields)
        f->setBlobModified(false);
}

void Query::Impl::requireModifiable() const
{
    requireActive();
    if (!local && !q->cachedUpdates && !updateObject)
        throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// Posts an open edit before an operation that needs the record settled. If the post throws, the
// exception also stops the calling operation, and the user's values stay in the record.
void Query::Impl::checkBrowseMode()
{
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        q->post();
}

DataSetState Query::state() const { return d->state; }
bool Query::modified() const { return d->modified; }

void Query::edit()
{
    d->requireActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    if (isEmpty()) {   // editing an empty dataset starts a new record
        insert();
        return;
    }
    d->requireModifiable();
    if (beforeEdit)
        beforeEdit(*this);
    Row* row = d->currentRow();
    // Must come before the copy, which reads the cells through row->values(). The copy is what
    // cancel() swaps back and what a cached post keeps as the original.
    d->materialize(*row);
    d->backup = copyValues(row->values(), d->fieldCount());
    d->modified = false;
    d->setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Query::Impl::beginInsert(bool atEnd)
{
    Impl& d = *this;
    Query& q = *this->q;
    d.requireModifiable();
    d.checkBrowseMode();
    if (q.beforeInsert)
        q.beforeInsert(q);
    // With the cursor at 2, insert() puts the new row at 2 and the old one moves to 3; an empty
    // dataset (cursor -1) gives 0. append() has to fetch the remaining rows first, or rows read
    // later would land after the new one.
    int pos;
    if (atEnd) {
        d.fetchAll();
        pos = int(d.rows.size());
    } else {
        pos = d.cur < 0 ? 0 : d.cur;
    }
    // Remembered so that cancel() or a failing onNewRecord can put the cursor back.
    d.insertFrom = d.cur;
    d.rows.insert(size_t(pos), Row(d.fieldCount()));
    d.cur = pos;
    d.bof = d.eof = false;
    d.modified = false;
    // Set directly rather than through setState: onNewRecord needs the Insert state, since
    // setCurrentValue refuses otherwise, but the data sources should not hear of the row until its
    // defaults are in. Defaults written there also set modified.
    d.state = DataSetState::Insert;
    try {
        if (q.onNewRecord)
            q.onNewRecord(q);
    } catch (...) {
        d.rows.erase(size_t(pos));
        d.cur = d.insertFrom;
        d.state = DataSetState::Browse;
        throw;
    }
    d.setState(DataSetState::Insert);
    if (q.afterInsert)
        q.afterInsert(q);
    q.notifyDataChange(nullptr);
}

void Query::insert() { d->beginInsert(false); }
void Query::append() { d->beginInsert(true); }

// Nothing is given up until the write has succeeded: an exception from a control, beforePost, the
// required check or the update object leaves the record in its edit state with the backup intact.
void Query::post()
{
    d->requireActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    {   // controls write their pending text first
        const std::vector<DataSource*> list = d->sources;
        for (DataSource* ds : list)
            ds->notifyUpdateData();
    }
    if (beforePost)
        beforePost(*this);
    Row* row = d->currentRow();
    // Checked after the controls and beforePost have run, so a handler can still fill in a
    // required field.
    for (auto& f : d->fields)
        if (f->required && d->stored(*row, f->index()).isNull())
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->label()));
    const bool inserting = d->state == DataSetState::Insert;
    if (d->local) {
        // memory only
    } else if (cachedUpdates) {
        // A row already marked Inserted or Modified takes neither branch when edited and posted
        // again. It keeps its place in the sequence and its first original: a value changed from A
        // to B and then to C still has A as the original.
        if (inserting) {
            row->changed().status = RowStatus::Inserted;
            row->changed().changeSeq = d->nextSeq++;
        } else if (row->status() == RowStatus::Unmodified) {
            RowChange& c = row->changed();
            c.original = std::move(d->backup);
            c.status = RowStatus::Modified;
            c.changeSeq = d->nextSeq++;
        }
    } else {
        // written at once; a failure leaves the record in edit state with the user's values
        if (!d->updateObject)
            throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
        d->updateObject->apply(inserting ? UpdateKind::Insert : UpdateKind::Modify);
    }
    // The edit is accepted from here on; an exception from afterPost no longer brings it back.
    d->backup.reset();
    d->modified = false;
    d->clearBlobModified();
    d->setState(DataSetState::Browse);
    if (afterPost)
        afterPost(*this);
    notifyDataChange(nullptr);
}

void Query::cancel()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    // An unposted row is simply taken out and the cursor returns to where the insert began. After
    // an append to 5 rows from cursor 4, last is 4 and the cursor is 4 again; if no rows remain,
    // it becomes -1 and eof is set.
    if (d->state == DataSetState::Insert) {
        d->rows.erase(size_t(d->cur));
        const int last = int(d->rows.size()) - 1;
        d->cur = std::min(d->insertFrom, last);
        if (d->cur < 0 && last >= 0)
            d->cur = 0;
        d->eof = d->rows.empty();
    } else if (d->backup) {
        Row* row = d->currentRow();
        // The swap puts the old values back in the row and leaves the edited ones in backup, which
        // is freed just below.
        std::swap(row->changed().values, d->backup);
    }
    d->backup.reset();
    d->modified = false;
    d->clearBlobModified();
    d->setState(DataSetState::Browse);
    if (afterCancel)
        afterCancel(*this);
    notifyDataChange(nullptr);
}

void Query::remove()
{
    d->requireActive();
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    d->requireModifiable();
    if (d->state == DataSetState::Edit) {   // the pending edit is dropped with the record
        // Restores the values from before the edit, so that the delete statement, or the original
        // saved for a cached delete, does not see unposted input.
        std::swap(d->currentRow()->changed().values, d->backup);
        d->backup.reset();
        d->modified = false;
        d->state = DataSetState::Browse;
    }
    if (isEmpty() || !d->currentRow())
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // Read after the two events, so a handler that moved the cursor decides which row is deleted.
    const int at = d->cur;
    Row* row = d->currentRow();
    if (!d->local && cachedUpdates) {
        // A row still marked Inserted gets no entry in deleted; erasing it means applyUpdates runs
        // neither an insert nor a delete for it.
        if (row->status() != RowStatus::Inserted) {
            d->materialize(*row);
            RowChange& c = row->changed();
            if (!c.original)
                c.original = copyValues(c.values.get(), d->fieldCount());
            // A row modified earlier keeps its original and its sequence number. If it was change
            // 3 and is deleted after change 5, the delete runs in position 3, in place of the
            // update.
            if (c.status == RowStatus::Unmodified)
                c.changeSeq = d->nextSeq++;
            c.status = RowStatus::Deleted;
            c.deletedAt = at;
            // The record moves to the deleted list; the emptied slot it leaves in rows is erased
            // below together with the other cases.
            d->deleted.push_back(std::move(d->rows[size_t(at)]));
            row = nullptr;
        }
    } else if (!d->local) {
        if (!d->updateObject)
            throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
        d->updateObject->apply(UpdateKind::Delete);
    }
    d->rows.erase(size_t(at));
    // The following record slides into position at and may not have been fetched yet, so it is
    // requested before eof is decided. Deleting the last of 3 rows (at 2) leaves count 2, eof true
    // and the cursor on 1; deleting the sole row gives -1 with bof and eof both true.
    d->fetchTo(at);
    const int count = int(d->rows.size());
    d->eof = at >= count;
    d->cur = std::min(at, count - 1);
    d->bof = count == 0;
    d->setState(DataSetState::Browse);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
    notifyDataChange(nullptr);
}

// Changes the row in memory and sets modified, but notifies no data source itself.
void Query::setCurrentValue(int fieldIndex, const QVariant& v)
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    Row* row = d->currentRow();
    if (!row || fieldIndex < 0 || fieldIndex >= d->fieldCount())
        throw DatabaseError(QStringLiteral("Field index out of range"));
    d->materialize(*row);
    row->values()[size_t(fieldIndex)] = v;
    d->modified = true;
}

// --- cached updates ------------------------------------------------------------------------------------

void Query::setUpdateObject(UpdateSql* u)
{
    // The old object's link is cleared only if it still points here, as it may have been given to
    // another dataset since.
    if (d->updateObject && d->updateObject->dataSet() == this)
        d->updateObject->setDataSet(nullptr);
    d->updateObject = u;
    if (u)
        u->setDataSet(this);
}

UpdateSql* Query::updateObject() const { return d->updateObject; }

// Looks at rows already fetched, without fetching more. It stays true after applyUpdates until
// commitUpdates or cancelUpdates resets the statuses.
bool Query::updatesPending() const
{
    if (!d->deleted.empty())
        return true;
    for (const Row& r : d->rows)
        if (r.status() != RowStatus::Unmodified)
            return true;
    return false;
}

// Writes one cached row, repeating for as long as a handler answers Retry. A normal return means
// applied or skipped, and an exception ends the whole applyUpdates run. The row's status is not
// touched here.
void Query::Impl::applyRow(Row* row, UpdateKind kind)
{
    ApplyingRow guard(applying, row);
    for (;;) {
        // Starts as Fail, so an onUpdateRecord handler that leaves the action alone counts as a
        // failure. The exception for it is thrown inside the try, which lets onUpdateError answer
        // it like a failed statement.
        UpdateAction action = UpdateAction::Fail;
        try {
            if (q->onUpdateRecord) {
                q->onUpdateRecord(*q, kind, action);
            } else {
                if (!updateObject)
                    throw DatabaseError(QStringLiteral("No update object to apply the cached changes"));
                updateObject->apply(kind);
                action = UpdateAction::Applied;
            }
            if (action == UpdateAction::Fail)
                throw DatabaseError(QStringLiteral("Update failed"));
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            if (!q->onUpdateError)
                throw;
            UpdateAction answer = UpdateAction::Fail;
            q->onUpdateError(*q, e, kind, answer);
            if (answer == UpdateAction::Retry)
                continue;
            if (answer == UpdateAction::Abort)
                throw Abort();
            if (answer == UpdateAction::Fail)
                throw;
            return;   // Skip or Applied
        }
        if (action == UpdateAction::Retry)
            continue;
        if (action == UpdateAction::Abort)
            throw Abort();
        return;
    }
}

// Row statuses are left as they are, on success as well as on failure. After a failure the changes
// can be applied again; after a success commitUpdates must follow, or the next call would run the
// same changes twice.
void Query::applyUpdates()
{
    d->requireActive();
    if (!cachedUpdates)
        throw DatabaseError(QStringLiteral("Cached updates are not enabled"));
    d->checkBrowseMode();
    // Holds pointers into rows and deleted, so update handlers must not add or remove records
    // while the changes are being applied.
    std::vector<Row*> pending;
    for (Row& r : d->rows)
        if (r.status() != RowStatus::Unmodified)
            pending.push_back(&r);
    for (Row& r : d->deleted)
        pending.push_back(&r);
    if (pending.empty())
        return;
    // Restores the order in which the changes were made: rows holding changes 1 and 3 and a
    // deleted row with change 2 are written as 1, 2, 3. Statements that depend on earlier ones
    // rely on this.
    std::sort(pending.begin(), pending.end(), [](Row* a, Row* b) { return a->changeSeq() < b->changeSeq(); });

    // Alone it is all or nothing too: a failure part-way must not leave half the changes written.
    Transaction tx(database());
    for (Row* r : pending) {
        const UpdateKind kind = r->status() == RowStatus::Modified ? UpdateKind::Modify
                              : r->status() == RowStatus::Inserted ? UpdateKind::Insert
                                                                 : UpdateKind::Delete;
        d->applyRow(r, kind);
    }
    tx.commit();
}

// Current values become the new baseline: with the originals and deleted rows gone, a later
// cancelUpdates cannot go back past this point.
void Query::commitUpdates()
{
    for (Row& r : d->rows) {
        if (r.change) {
            r.change->status = RowStatus::Unmodified;
            r.change->original.reset();
            r.change->changeSeq = 0;
        }
    }
    d->deleted.clear();
}

void Query::cancelUpdates()
{
    // Needed first, because a new row that was not posted is not yet marked Inserted and the erase
    // below would miss it.
    cancel();
    auto& rows = d->rows;
    rows.eraseIf([](const Row& r) { return r.status() == RowStatus::Inserted; });
    for (Row& r : rows)
        if (r.status() == RowStatus::Modified) {
            RowChange& c = r.changed();
            c.values = std::move(c.original);
            c.status = RowStatus::Unmodified;
            c.changeSeq = 0;
        }
    // deleted rows go back where they were, latest first so earlier positions stay right
    std::sort(d->deleted.begin(), d->deleted.end(),
              [](const Row& a, const Row& b) { return a.changeSeq() > b.changeSeq(); });
    // From A B C D, deleting B and then C records position 1 for both. Putting C back first gives
    // A C D, then B at 1 gives A B C D. The clamp covers a list that became shorter when inserted
    // rows were erased.
    for (Row& r : d->deleted) {
        const int at = std::clamp(r.deletedAt(), 0, int(rows.size()));
        RowChange& c = r.changed();
        if (c.original)
            c.values = std::move(c.original);
        c.status = RowStatus::Unmodified;
        c.changeSeq = 0;
        c.deletedAt = -1;
        rows.insert(size_t(at), std::move(r));
    }
    d->deleted.clear();
    if (d->active) {
        const int count = int(rows.size());
        d->cur = count == 0 ? -1 : std::clamp(d->cur, 0, count - 1);
        d->bof = d->eof = count == 0;
        notifyDataChange(nullptr);
    }
}

// --- data sources and master-detail --------------------------------------------------------------------

void Query::attachDataSource(DataSource* ds)
{
    if (std::find(d->sources.begin(), d->sources.end(), ds) == d->sources.end())
        d->sources.push_back(ds);
}

void Query::detachDataSource(DataSource* ds)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), ds), d->sources.end());
}

// While controls are disabled the field is not remembered, just that something changed;
// enableControls then reports the whole record.
void Query::notifyDataChange(const Field* field)
{
    if (d->disabled > 0) {
        d->pendingData = true;
        return;
    }
    const std::vector<DataSource*> list = d->sources;
    for (DataSource* ds : list)
        ds->notifyDataChange(field);
}

void Query::disableControls() { ++d->disabled; }

void Query::enableControls()
{
    // A surplus call does nothing, and in nested use only the call that brings the count to zero
    // goes on.
    if (d->disabled == 0 || --d->disabled > 0)
        return;
    const bool data = d->pendingData, st = d->pendingState;
    // Cleared before notifying, so that a listener which disables controls again starts with fresh
    // flags.
    d->pendingData = d->pendingState = false;
    if (st)
        d->setState(d->state);
    if (data || st)
        notifyDataChange(nullptr);
}

bool Query::controlsDisabled() const { return d->disabled > 0; }

// Does not reopen the query: an open detail keeps its rows until the master next reports a change.
// Both listeners capture this dataset, so they must be removed before it goes away.
void Query::setMasterSource(DataSource* master)
{
    if (d->master) {
        d->master->removeListener(d->masterListener);
        d->master->removeListener(d->masterGoneListener);
    }
    d->master = master;
    d->masterListener = 0;
    d->masterGoneListener = 0;
    if (master) {
        d->masterListener = master->onDataChange([this](const Field* f) {
            // A null field means the whole record changed, as on a scroll; edits to a single
            // master field do not reopen the detail.
            if (!f)
                d->masterChanged();
        });
        // The source is still whole while it tells its listeners it goes: let go of it the usual way.
        d->masterGoneListener = master->onDestroyed([this] { setMasterSource(nullptr); });
    }
}

DataSource* Query::masterSource() const { return d->master; }

void Query::Impl::takeMasterValues()
{
    Query* m = master ? master->dataSet() : nullptr;
    if (!m)
        return;
    // Parameters with no master field of the same name keep their own values. Matching ones become
    // null while the master is closed.
    for (int i = 0; i < params.count(); ++i) {
        Param& p = params[i];
        if (Field* f = m->findField(p.name())) {
            FieldType t = f->dataType();
            if (t == FieldType::Unknown || t == FieldType::Memo)
                t = FieldType::String;
            p.setDataType(t);
            p.setValue(m->active() ? f->value() : QVariant());
        }
    }
}

void Query::Impl::masterChanged()
{
    if (!active || local)
        return;
    Query* m = master->dataSet();
    if (!m)
        return;
    // Same key values (e.g. the master only posted): keep the detail and any edits waiting in it.
    bool same = true;
    // If DEPT is 10 in both the old and new master record, the detail stays open; moving to a
    // record with 20 closes and reopens it. With no matching parameter names, same stays true and
    // nothing is reopened.
    for (int i = 0; i < params.count() && same; ++i)
        if (Field* f = m->findField(params[i].name()))
            same = (m->active() ? f->value() : QVariant()) == params[i].value();
    if (same)
        return;
    q->close();
    q->open();
}

} // namespace db
