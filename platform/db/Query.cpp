// Query: statement, parameters, open/close, fields, fetching and navigation.
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/QueryPrivate.h"
#include "platform/db/SelectOnly.h"
#include "platform/db/Trace.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/oracle/Translator.h"

#include "platform/db/DayNumber.h"
#include <QSet>
#include <algorithm>

namespace db {

// Date columns are fetched as the engine holds them (a day number) and become a QDateTime only when read:
// most fetched dates are never looked at.
QVariant Query::Impl::shown(const QVariant& v, int fieldIndex) const
{
    // The field's type decides, not the cell's: the same number stays a number in a Float field
    // and becomes a date in a Date field.
    const FieldType t = fields[size_t(fieldIndex)]->dataType();
    if (t != FieldType::Date && t != FieldType::DateTime)
        return v;
    switch (v.typeId()) {
    case QMetaType::Double: return cachedFromDayNumber(v.toDouble());
    case QMetaType::LongLong: return cachedFromDayNumber(double(v.toLongLong()));
    case QMetaType::QString: {
        const QDateTime dt = parseDayMonthYear(v.toString());
        // Text that does not parse as a date is handed on unchanged instead of being lost as null.
        return dt.isValid() ? QVariant(dt) : v;
    }
    default: return v;
    }
}

QVariant Query::Impl::stored(const Row& row, int fieldIndex) const
{
    // A changed record's own values win over its packed cells. A record without packed cells, or a
    // field past the stored columns, reads as null.
    if (const QVariant* values = row.values())
        return values[size_t(fieldIndex)];
    if (!row.packed || fieldIndex >= storedColumns)
        return {};
    return store.value(row.packed, storedColumns, fieldIndex, columnType[size_t(fieldIndex)]);
}

void Query::Impl::materialize(Row& row) const
{
    if (row.values())
        return;
    // Copies the values as stored, so dates stay in the engine's form and shown() still converts
    // them on reading. The array is attached only when full, because stored() reads from the
    // attached array as soon as there is one.
    const int n = fieldCount();
    Values v(new QVariant[size_t(n)]);
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = stored(row, i);
    row.changed().values = std::move(v);
}

Query::Query(const QString& dbName) : databaseName(dbName), d(std::make_unique<Impl>())
{
    d->q = this;
}

Query::~Query()
{
    // The flag is kept by address, so it must go with the query, or a later query built at the
    // same address would inherit it.
    setSelectOnly(*this, false);
    // An exception that left a destructor would end the program, so a failing close is swallowed
    // and the detaching below still takes place.
    try {
        d->closeCursor();
    } catch (...) {
    }
    setMasterSource(nullptr);
    // Walks a copy, so the loop holds even if a source leaves d->sources while it is being
    // detached.
    const std::vector<DataSource*> sources = d->sources;
    for (DataSource* ds : sources)
        ds->setDataSet(nullptr);
    if (d->updateObject && d->updateObject->dataSet() == this)
        d->updateObject->setDataSet(nullptr);
}

// --- statement ---------------------------------------------------------------------------------------

const QStringList& Query::sql() const { return d->sql; }

void Query::setSql(const QStringList& lines)
{
    // The open result belongs to the old text, so it is closed first. Parameters whose names occur
    // again in the new text keep their type and value.
    close();
    d->sql = lines;
    d->params.parseSql(sqlText());
}

void Query::setSql(const QString& text) { setSql(text.split(QLatin1Char('\n'))); }

void Query::addSql(const QString& line)
{
    QStringList lines = d->sql;
    // Each added line goes through setSql, so it closes the dataset and parses the whole text
    // again.
    lines << line;
    setSql(lines);
}

void Query::clearSql() { setSql(QStringList()); }
QString Query::sqlText() const { return d->sql.join(QLatin1Char('\n')); }
Params& Query::params() { return d->params; }
Param& Query::paramByName(const QString& n) { return d->params.byName(n); }

Database& Query::database() const { return Database::named(databaseName); }

// --- fetching ----------------------------------------------------------------------------------------

bool Query::Impl::fetchOne()
{
    // Once the end is reached the cursor is gone, so this test must come before any use of it. It
    // also serves local datasets, which never have a cursor.
    if (fetchedAll)
        return false;
    if (!cursor->step()) {
        fetchedAll = true;
        cursor.reset();   // gives the prepared statement back to the connection
        return false;
    }
    storeCurrentRow();
    return true;
}

// Fields follow the result's columns one to one once open, so column c is field c.
void Query::Impl::storeCurrentRow()
{
    const int n = storedColumns;
    cursor->rawRow(rawCells.data(), columnType.data(), n);
    // A cell the driver cannot give raw is taken as a value.
    auto other = [](void* self, int c) {
        const Impl& d = *static_cast<const Impl*>(self);
        return d.cursor->value(c, d.columnType[size_t(c)]);
    };
    // Cells are packed into the store and the Row only points at them, so the store must not be
    // cleared or restarted while rows remain.
    rows.push_back(Row(store.add(rawCells.data(), n, other, this)));
}

// A forward-only reader about to fetch past its rows lets them go, unless one of them is changed or
// waiting to be written.
void Query::Impl::dropPassedRows()
{
    constexpr size_t kBatch = 512;
    // Rows go only in browse state, from the last fetched row, with at least 512 of them held and
    // no deletion pending.
    if (!forwardOnly || fetchedAll || rows.size() < kBatch || cur != int(rows.size()) - 1 || state != DataSetState::Browse
        || !deleted.empty())
        return;
    // One changed record keeps the whole batch, since the store is emptied as a whole.
    for (const Row& r : rows)
        if (r.change)
            return;
    dropped += int(rows.size());
    // From row 511 of 512, cur becomes -1 and dropped 512. The next record is then row 0, and
    // recNo() gives 512 + 0 + 1 = 513.
    cur -= int(rows.size());
    rows.clear();
    store.restart();
}

void Query::Impl::requireNothingDropped() const
{
    if (dropped > 0)
        throw DatabaseError(QStringLiteral("This dataset reads forward only; its earlier rows are gone"));
}

bool Query::Impl::fetchTo(int index)
{
    // Fetches only as far as index asks; a negative index fetches nothing and gives false.
    while (int(rows.size()) <= index && fetchOne()) {
    }
    return index >= 0 && index < int(rows.size());
}

void Query::Impl::fetchAll()
{
    while (fetchOne()) {
    }
}

void Query::Impl::bindParams(Statement& st)
{
    const QStringList& names = st.parameterNames();
    for (int i = 0; i < names.size(); ++i) {
        const Param* p = params.find(names[i]);
        // A null with a known type is bound as NULL. A null of Unknown type means that nobody gave
        // the parameter a value, and it stops the statement before it runs.
        if (!p || (p->dataType() == FieldType::Unknown && p->isNull()))
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p ? p->name() : names[i]));
        st.bind(i, p->value(), p->dataType());
    }
}

namespace {

// The queries flagged select-only (few, and only while they live). Never freed: queries of static objects
// may outlive any static set.
QSet<const Query*>& selectOnlyQueries()
{
    static auto* set = new QSet<const Query*>;
    return *set;
}

const QString kSelectOnly = QStringLiteral("Aqui só se pode consultar dados, com uma única instrução de leitura; nada foi gravado.");

} // namespace

void setSelectOnly(Query& query, bool on)
{
    if (on)
        selectOnlyQueries().insert(&query);
    else
        selectOnlyQueries().remove(&query);
}

bool isSelectOnly(const Query& query) { return selectOnlyQueries().contains(&query); }

std::unique_ptr<Statement> Query::Impl::runStatement(bool& hasRow)
{
    Connection& conn = q->database().connection();
    takeMasterValues();
    const QString text = q->sqlText();
    traceStatement(text);
    // Preparing runs nothing. A query holding what a user typed runs with the engine refusing every change,
    // also by the routines it calls; a statement the engine already sees writing is refused before it runs.
    std::unique_ptr<Statement> st = conn.prepare(text);
    if (isSelectOnly(*q)) {
        st->forbidWrites();
        if (!st->readOnly())
            throw DatabaseError(kSelectOnly);
    }
    bindParams(*st);
    // The first step already yields the first row. hasRow must travel with the statement, because
    // stepping again to find out would lose that row.
    hasRow = st->step();
    return st;
}

void Query::Impl::openCursor()
{
    bool hasRow = false;
    std::unique_ptr<Statement> st;
    // reopen() has already run the statement, so it is taken over with its first row instead of
    // being run a second time.
    if (started) {
        st = std::move(started);
        hasRow = startedHasRow;
    } else {
        st = runStatement(hasRow);
    }

    // Fields: the persistent ones in their order, then one per remaining column.
    const int columns = st->columnCount();
    columnField.assign(size_t(columns), -1);
    columnType.assign(size_t(columns), FieldType::Unknown);
    // A persistent field takes one column only; a second column of the same name gets a field of
    // its own.
    std::vector<bool> matched(size_t(persistentCount), false);
    for (int c = 0; c < columns; ++c) {
        const QString name = st->columnName(c);
        FieldType engineType = st->columnType(c);
        // Without a declared type the first row's value decides. With no rows, or a null there,
        // the type stays Unknown.
        if (engineType == FieldType::Unknown && hasRow) {
            const QVariant v = st->value(c, FieldType::Unknown);
            // An expression has no declared type; its later rows may hold fractions even when the
            // first does not, so any number is read as Oracle's NUMBER is: a float.
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Double: engineType = FieldType::Float; break;
            case QMetaType::QString: engineType = FieldType::String; break;
            case QMetaType::QByteArray: engineType = FieldType::Blob; break;
            default: break;
            }
        }
        int index = -1;
        for (int f = 0; f < persistentCount; ++f)
            if (!matched[size_t(f)] && fields[size_t(f)]->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                index = f;
                break;
            }
        if (index >= 0) {
            matched[size_t(index)] = true;
            Field& f = *fields[size_t(index)];
            if (f.dataType() == FieldType::Unknown)   // a declared type wins over the engine's
                f.setDataType(engineType);
        } else {
            QString unique = name;
            // Three columns called TOTAL become TOTAL, TOTAL_1 and TOTAL_2. findField ignores
            // letter case, so names that differ only in case are numbered too.
            for (int k = 1; q->findField(unique); ++k)
                unique = QStringLiteral("%1_%2").arg(name).arg(k);
            fields.push_back(std::make_unique<Field>(q, unique, engineType));
            index = int(fields.size()) - 1;
            fields.back()->setIndex(index);
        }
        columnField[size_t(c)] = index;
        const FieldType type = fields[size_t(index)]->dataType();
        // Dates are asked for as Unknown, so the driver gives them as the engine holds them and
        // shown() converts them later.
        columnType[size_t(c)] = type == FieldType::Date || type == FieldType::DateTime ? FieldType::Unknown : type;
    }
    for (int f = 0; f < persistentCount; ++f)
        if (!matched[size_t(f)]) {
            // Drops the fields just made for other columns. The persistent ones stand first in the
            // list until the reordering below, so cutting to persistentCount keeps exactly those.
            fields.resize(size_t(persistentCount));
            throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fields[size_t(f)]->fieldName()));
        }
    // Fields follow the result's columns, a persistent one taking its column's place.
    std::vector<std::unique_ptr<Field>> ordered;
    ordered.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        // By now each column has a field of its own and each field a column, so every pointer is
        // moved once and none is left behind.
        ordered.push_back(std::move(fields[size_t(columnField[size_t(c)])]));
        ordered.back()->setIndex(c);
        columnField[size_t(c)] = c;
    }
    fields = std::move(ordered);

    rows.clear();
    deleted.clear();
    cursor = std::move(st);
    fetchedAll = false;
    storedColumns = columns;
    rawCells.assign(size_t(columns), RawValue());
    if (hasRow) {
        storeCurrentRow();   // the first row is already stepped
    } else {
        fetchedAll = true;
        // An empty result gives its statement back at once, just as fetchOne does at the end of
        // the rows.
        cursor.reset();
    }
    cur = rows.empty() ? -1 : 0;
    bof = true;
    eof = rows.empty();
    active = true;
    local = false;
    // closeCursor unregisters through db, so db stays null until the rest of the opening has
    // succeeded.
    db = &q->database();
    db->registerDataSet(q);
}

void Query::Impl::closeCursor()
{
    // Also runs after a failed opening and at the start of openLocal, so each step must work when
    // little or nothing has been set up.
    cursor.reset();
    rows.clear();
    deleted.clear();
    backup.reset();
    store.clear();   // after every record that points into it
    dropped = 0;
    storedColumns = 0;
    applying = nullptr;
    restorePersistentFields();   // dynamic fields live only while open
    columnField.clear();
    columnType.clear();
    cur = -1;
    bof = eof = true;
    modified = false;
    fetchedAll = true;
    if (db) {
        // db is emptied before the call, so a close reached again from inside it would not
        // unregister twice.
        Database* was = db;
        db = nullptr;
        was->unregisterDataSet(q);
    }
    active = false;
    state = DataSetState::Inactive;
}

void Query::Impl::restorePersistentFields()
{
    std::vector<std::unique_ptr<Field>> kept;
    kept.reserve(persistent.size());
    // Goes by the persistent list, because opening has put the fields in column order. Fields not
    // in it are destroyed here, so pointers to them must not be kept past a close.
    for (Field* p : persistent)
        for (auto& f : fields)
            if (f.get() == p) {
                kept.push_back(std::move(f));
                kept.back()->setIndex(int(kept.size()) - 1);
                break;
            }
    fields = std::move(kept);
}

void Query::Impl::requireActive() const
{
    if (!active)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// --- lifecycle -----------------------------------------------------------------------------------------

void Query::open()
{
    if (d->active)
        return;
    if (sqlText().trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("No SQL statement available"));
    // Runs before the statement is bound, so the handler can still fill in parameters; if it
    // throws, nothing has been opened.
    if (beforeOpen)
        beforeOpen(*this);
    try {
        d->openCursor();
    } catch (...) {
        // Clears the half-built rows and fields, so that a failed opening leaves a closed dataset
        // with its persistent fields.
        d->closeCursor();
        throw;
    }
    // The state is set directly first, so that afterOpen already finds a browsing dataset.
    // setState and the data notice follow once the handler is through.
    d->state = DataSetState::Browse;
    if (afterOpen)
        afterOpen(*this);
    d->setState(DataSetState::Browse);
    notifyDataChange(nullptr);
}

void Query::openLocal()
{
    if (d->active)
        return;
    if (beforeOpen)
        beforeOpen(*this);
    // Leaves fetchedAll true and storedColumns 0, so a local dataset never reaches for a cursor,
    // and only the persistent fields remain.
    d->closeCursor();
    for (int i = 0; i < d->fieldCount(); ++i)
        d->fields[size_t(i)]->setIndex(i);
    d->active = true;
    d->local = true;
    d->state = DataSetState::Browse;
    if (afterOpen)
        afterOpen(*this);
    d->setState(DataSetState::Browse);
    notifyDataChange(nullptr);
}

bool Query::isLocal() const { return d->local; }

void Query::close()
{
    if (!d->active)
        return;
    // A handler that throws here keeps the dataset open, since nothing has been released yet.
    if (beforeClose)
        beforeClose(*this);
    d->closeCursor();
    if (afterClose)
        afterClose(*this);
    d->setState(DataSetState::Inactive);
    notifyDataChange(nullptr);
}

bool Query::active() const { return d->active; }

qint64 Query::execSql()
{
    // execSql does not go through runStatement, so it needs its own refusal, made before a
    // connection is even asked for.
    if (isSelectOnly(*this))
        throw DatabaseError(kSelectOnly);
    Connection& conn = database().connection();
    const QString text = sqlText();
    traceStatement(text);
    if (oracle::isBlock(text)) {
        QVariantMap binds;
        QMap<QString, FieldType> types;
        for (int i = 0; i < d->params.count(); ++i) {
            const Param& p = d->params[i];
            // Blocks get their parameters by upper-case name, not by position, so the types must
            // be filed under the same key.
            binds.insert(p.name().toUpper(), p.value());
            types.insert(p.name().toUpper(), p.dataType());
        }
        conn.executeBlock(text, binds, types);
        return 0;
    }
    std::unique_ptr<Statement> st = conn.prepare(text);
    d->bindParams(*st);
    // Steps to the end, discarding any rows, because the count of affected rows is read only after
    // the statement has finished.
    while (st->step()) {
    }
    return st->rowsAffected();
}

void Query::refresh()
{
    d->requireActive();
    if (d->local)
        return;
    d->checkBrowseMode();
    // Must be read before closeCursor, which resets both cur and dropped.
    const int at = recNo();
    // The same columns come again: their fields keep what the screen set on them (formats, labels...).
    std::vector<Field> kept;
    // Whole copies, since closeCursor destroys the dynamic fields. The copies also carry the
    // handlers set on a field.
    for (const auto& f : d->fields)
        kept.push_back(*f);
    d->closeCursor();
    try {
        // Calls openCursor and not open(), so a refresh does not run the open and close handlers.
        d->openCursor();
    } catch (...) {
        d->closeCursor();
        d->setState(DataSetState::Inactive);
        throw;
    }
    for (auto& f : d->fields)
        for (const Field& k : kept)
            if (k.fieldName() == f->fieldName() && k.dataType() == f->dataType()) {
                // The copy brings the old position along, so the new one is saved and put back. A
                // column whose name or type has changed keeps its fresh settings.
                const int index = f->index();
                *f = k;
                f->setIndex(index);
                break;
            }
    d->state = DataSetState::Browse;
    // Returns to the same record number, not to the same record. With at = 7 and 5 rows now,
    // fetchTo(6) fails and cur becomes 4, the last row.
    if (at > 1 && d->fetchTo(at - 1)) {
        d->cur = at - 1;
        d->bof = false;
    } else if (at > 1) {
        d->cur = int(d->rows.size()) - 1;
    }
    notifyDataChange(nullptr);
}

void Query::reopen()
{
    if (!d->active || d->local) {
        close();
        open();
        return;
    }
    d->checkBrowseMode();
    bool hasRow = false;
    std::unique_ptr<Statement> st = d->runStatement(hasRow);   // a failure leaves everything as it was
    // Left here for openCursor to pick up during open(). Parameters must be set before reopen() is
    // called, because a value given in beforeOpen comes after this statement was bound.
    d->started = std::move(st);
    d->startedHasRow = hasRow;
    try {
        close();
        open();
    } catch (...) {
        // A handler may throw before openCursor takes the statement; if it stayed, a later open()
        // would show this old result.
        d->started.reset();
        throw;
    }
    d->started.reset();
}

// --- fields --------------------------------------------------------------------------------------------

Field& Query::addField(const QString& fieldName, FieldType type)
{
    if (d->active)
        throw DatabaseError(QStringLiteral("Cannot add fields to an open dataset"));
    if (Field* f = findField(fieldName)) {
        // Adding a known name, in any letter case, only changes its type and returns the existing
        // field.
        f->setDataType(type);
        return *f;
    }
    d->fields.push_back(std::make_unique<Field>(this, fieldName, type));
    // The raw pointer stays valid when opening reorders the list, since only the owning pointers
    // move. restorePersistentFields relies on it.
    d->persistent.push_back(d->fields.back().get());
    d->persistentCount = d->fieldCount();
    d->fields.back()->setIndex(d->persistentCount - 1);
    return *d->fields.back();
}

int Query::fieldCount() const { return d->fieldCount(); }

Field& Query::field(int index)
{
    if (index < 0 || index >= d->fieldCount())
        throw DatabaseError(QStringLiteral("Field index out of range"));
    return *d->fields[size_t(index)];
}

Field* Query::findField(const QString& fieldName)
{
    for (auto& f : d->fields)
        if (f->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& fieldName)
{
    if (Field* f = findField(fieldName))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
}

QList<Field*> Query::fields()
{
    QList<Field*> list;
    for (auto& f : d->fields)
        list << f.get();
    return list;
}

// --- navigation ----------------------------------------------------------------------------------------

void Query::first()
{
    d->requireActive();
    d->checkBrowseMode();
    // Checked before beforeScroll, so a refused move runs no handler.
    d->requireNothingDropped();
    if (beforeScroll)
        beforeScroll(*this);
    d->fetchTo(0);
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    if (afterScroll)
        afterScroll(*this);
    notifyDataChange(nullptr);
}

void Query::last()
{
    d->requireActive();
    d->checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // Reads every remaining row and keeps them all in memory, even for a forward-only dataset,
    // because only moveBy drops rows.
    d->fetchAll();
    d->cur = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    if (afterScroll)
        afterScroll(*this);
    notifyDataChange(nullptr);
}

void Query::next() { moveBy(1); }
void Query::prior() { moveBy(-1); }

int Query::moveBy(int distance)
{
    d->requireActive();
    d->checkBrowseMode();
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    if (distance < 0)
        d->requireNothingDropped();
    if (beforeScroll)
        beforeScroll(*this);
    // Has to come before target is worked out, since dropping shifts cur. Only a move beyond the
    // rows already held gets here.
    if (distance > 0 && d->cur + distance >= int(d->rows.size()))
        d->dropPassedRows();
    int target = d->cur + distance;
    if (distance > 0) {
        // Standing on the last of 10 rows, moveBy(1) asks for row 10, stays on row 9, sets eof and
        // returns 0. So eof comes from trying to pass the last record, not from reaching it.
        if (!d->fetchTo(target)) {
            target = int(d->rows.size()) - 1;
            d->eof = true;
        }
        d->bof = d->rows.empty();
    } else {
        if (target < 0) {
            target = d->rows.empty() ? -1 : 0;
            d->bof = true;
        }
        d->eof = d->rows.empty();
    }
    // Both numbers count from the rows still held, so the difference is right after a drop as
    // well: from -1 to 0 is one record.
    const int moved = target - d->cur;
    d->cur = target;
    if (afterScroll)
        afterScroll(*this);
    notifyDataChange(nullptr);
    return moved;
}

bool Query::eof() const { return d->eof; }
bool Query::bof() const { return d->bof; }

bool Query::isEmpty() const
{
    if (!d->active)
        return true;
    d->fetchTo(0);
    return d->rows.empty();
}

// Counts from 1 and includes dropped rows. An open but empty dataset has cur = -1 and gives 0, as
// does a closed one.
int Query::recNo() const { return d->active ? d->dropped + d->cur + 1 : 0; }

void Query::setRecNo(int n)
{
    d->requireActive();
    if (n < 1 || n == recNo())
        return;
    d->checkBrowseMode();
    d->requireNothingDropped();
    if (beforeScroll)
        beforeScroll(*this);
    // A number past the end lands on the last record instead of failing.
    d->cur = d->fetchTo(n - 1) ? n - 1 : int(d->rows.size()) - 1;
    d->bof = d->eof = false;
    if (afterScroll)
        afterScroll(*this);
    notifyDataChange(nullptr);
}

int Query::recordCount()
{
    if (!d->active)
        return 0;
    // Reads all remaining rows to count them; fetchedCount() gives the number so far without
    // fetching.
    d->fetchAll();
    return d->dropped + int(d->rows.size());
}

int Query::fetchedCount() const { return d->dropped + int(d->rows.size()); }
void Query::setForwardOnly(bool on) { d->forwardOnly = on; }
bool Query::fetchedAll() const { return d->fetchedAll; }

static bool sameValue(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive)
{
    // Two nulls match, and a null never matches a value, not even 0 or empty text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    switch (type) {
    case FieldType::Integer:
    case FieldType::Float: {
        bool ok = false;
        const double y = b.toDouble(&ok);
        // A search value that is not a number matches nothing, instead of counting as 0.
        return ok && a.toDouble() == y;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        // A plain date stands for its midnight, so it does not match a stored value with a later
        // time on the same day.
        const QDateTime x = a.typeId() == QMetaType::QDate ? QDateTime(a.toDate(), QTime(0, 0)) : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? QDateTime(b.toDate(), QTime(0, 0)) : b.toDateTime();
        return x == y;
    }
    default:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    }
}

bool Query::locate(const QStringList& fieldNames, const QVariantList& values, bool caseInsensitive)
{
    d->requireActive();
    d->checkBrowseMode();
    d->requireNothingDropped();
    QStringList names;
    // One entry may hold several names, as "A;B". The count is compared with the values only after
    // this splitting.
    for (const QString& n : fieldNames)
        names << n.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DatabaseError(QStringLiteral("Locate needs one value per field"));
    std::vector<Field*> fs;
    for (const QString& n : names)
        fs.push_back(&fieldByName(n.trimmed()));
    // Fetches while searching and stops at the first match. A miss has read every row but leaves
    // the current record alone and runs no scroll handlers.
    for (int r = 0; d->fetchTo(r); ++r) {
        const Row& row = d->rows[size_t(r)];
        bool all = true;
        for (size_t k = 0; k < fs.size() && all; ++k)
            all = sameValue(d->shownAt(row, fs[k]->index()), values[int(k)],
                            fs[k]->dataType(), caseInsensitive);
        if (all) {
            if (beforeScroll)
                beforeScroll(*this);
            d->cur = r;
            d->bof = d->eof = false;
            if (afterScroll)
                afterScroll(*this);
            notifyDataChange(nullptr);
            return true;
        }
    }
    return false;
}

QVariant Query::valueAt(int row, int fieldIndex)
{
    if (d->active)
        d->requireNothingDropped();
    // row counts from 0 and may cause fetching, but the current record does not move. Whatever is
    // out of range gives a null value.
    if (!d->active || fieldIndex < 0 || fieldIndex >= d->fieldCount() || !d->fetchTo(row))
        return {};
    return d->shownAt(d->rows[size_t(row)], fieldIndex);
}

QVariant Query::currentValue(int fieldIndex) const
{
    const Row* r = d->currentRow();
    if (!r || fieldIndex < 0 || fieldIndex >= d->fieldCount())
        return {};
    return d->shownAt(*r, fieldIndex);
}

bool Query::currentRaw(int fieldIndex, RawValue& out) const
{
    const Impl& m = *d;
    // The record an update statement is running for, if any, takes the long way.
    if (m.applying || size_t(m.cur) >= m.rows.size() || size_t(fieldIndex) >= size_t(m.storedColumns))
        return false;
    const Row& r = m.rows[size_t(m.cur)];
    // A changed record must not be read from its packed cells, which still hold the values as
    // fetched.
    if (!r.packed || r.values() || m.columnType[size_t(fieldIndex)] == FieldType::Boolean)
        return false;
    RowStore::cell(r.packed, m.storedColumns, fieldIndex, out);
    return out.kind != RawValue::Other;
}

QVariant Query::currentOldValue(int fieldIndex) const
{
    const Row* r = d->currentRow();
    if (!r || fieldIndex < 0 || fieldIndex >= d->fieldCount())
        return {};
    const size_t i = size_t(fieldIndex);
    // The dataset's state describes the record being edited, so it says nothing about a record
    // that an update statement is running for; there only the row's own status counts.
    const bool inserting = r != d->applying && d->state == DataSetState::Insert;
    if (inserting || r->status() == RowStatus::Inserted)
        return {};
    // The row's original goes first: for a record changed earlier, the backup would hold the
    // values from before this edit, not the original ones.
    if (const QVariant* original = r->original())
        return d->shown(original[i], fieldIndex);
    if (r != d->applying && d->state == DataSetState::Edit && d->backup)
        return d->shown(d->backup[i], fieldIndex);
    // With neither an original nor a backup to use, the present value is also the old one.
    return d->shownAt(*r, fieldIndex);
}

} // namespace db
