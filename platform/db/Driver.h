#pragma once
// The interface between the access layer and a database engine. Query and Database talk only to this;
// a driver (SQLite now, PostgreSQL later) translates the Oracle text it receives into its own dialect.
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

// A column of the current row as the engine holds it, before any Qt type is built. Text and bytes point
// into the engine's memory and stay valid only until the statement moves on. Sixteen bytes without
// padding, so a cell travels in registers and is copied in two moves: integer for Integer (and the index
// of an Other cell in a row store), real for Real, data and size for Text and Bytes.
struct RawValue {
    enum Kind : int { Null, Integer, Real, Text, Bytes, Other };
    RawValue() = default;
    explicit RawValue(Kind k) : kind(k) {}
    union {
        qint64 integer = 0;
        double real;
        const char* data;
    };
    int size = 0;
    Kind kind = Null;
};

// The value a raw column gives when read as type (the rule every driver's value() follows).
QVariant valueOf(const RawValue& raw, FieldType type);

// A text bound for storing: one engine would keep a NUL whole and the other cut the text there, so no
// engine takes one.
void checkStorableText(const QString& text);

// What a statement run with forbidWrites() fails with when it tries to change anything.
constexpr int kWriteRefused = 10;
DatabaseError writeRefused();


// A prepared statement with its result cursor. Parameters are addressed by their position in
// parameterNames() (each distinct name once, upper case, in order of first occurrence).
class Statement {
public:
    virtual ~Statement() = default;
    virtual const QStringList& parameterNames() const = 0;
    // type tells how the value is meant (a Date bound as a day number on SQLite, a Blob as bytes...).
    virtual void bind(int index, const QVariant& value, FieldType type) = 0;
    // Runs the statement (first call) or moves to the next row; false when there is no (more) row.
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The declared type of a result column as far as the engine can tell; Unknown when it cannot.
    virtual FieldType columnType(int column) const = 0;
    // The value of a column of the current row, typed by type (Unknown: as the engine holds it).
    virtual QVariant value(int column, FieldType type) const = 0;
    // The same column without Qt types, for rows kept in compact form; a text column (String, Memo)
    // gives numbers as the engine writes them. Other: the driver cannot, ask value().
    virtual RawValue raw(int column, FieldType type) const
    {
        (void)column;
        (void)type;
        return RawValue(RawValue::Other);
    }
    // The columns of the current row at once, types[c] as for raw(); engines override it to save a
    // call per column on large results.
    virtual void rawRow(RawValue* out, const FieldType* types, int columns) const
    {
        for (int c = 0; c < columns; ++c)
            out[c] = raw(c, types[c]);
    }
    // Rows changed by the last execution of an INSERT/UPDATE/DELETE.
    virtual qint64 rowsAffected() const = 0;
    virtual void reset() = 0;
    // Whether running the statement cannot change the database, as the engine judges its compiled form
    // (always, once forbidWrites() is in force).
    virtual bool readOnly() const { return false; }
    // Makes the engine itself refuse every change while the statement runs, including those of the
    // routines it calls (a read-only transaction or connection mode); a change then fails with
    // writeRefused(). Call before the first step.
    virtual void forbidWrites() = 0;
};

// One open connection of an engine.
class Connection {
public:
    virtual ~Connection() = default;
    // Prepares an Oracle-dialect statement (translated and cached by the driver).
    virtual std::unique_ptr<Statement> prepare(const QString& oracleSql) = 0;
    // Runs a PL/SQL block (BEGIN ... END;) with its binds shared by name (upper case keys).
    // A failing block undoes what it did since its last COMMIT. The default runs the block's steps
    // through prepare() (BlockRunner.cpp), the same on every engine.
    virtual void executeBlock(const QString& oracleBlock, const QVariantMap& binds,
                              const QMap<QString, FieldType>& types);
    // Starts a transaction meant to write (on an embedded engine it waits for the write lock here).
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Savepoints of the running transaction.
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;
    // Asks the statement running on this connection to stop; callable from another thread. The
    // statement then fails with the code kStatementInterrupted.
    virtual void cancel() {}
    // The engine's name ("SQLITE") and the database user of the session.
    virtual QString driverName() const = 0;
    virtual QString userName() const = 0;
};

// Opens connections of one engine from the parameter lines (NAME=value) of a Database.
class Driver {
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;   // e.g. "SQLITE"
    virtual std::unique_ptr<Connection> open(const QStringList& params) = 0;
};

// Drivers are registered once per process; the parameter DRIVER NAME (default "SQLITE") selects one,
// and a SERVER NAME that is a postgresql:// URL selects "POSTGRESQL".
void registerDriver(std::shared_ptr<Driver> driver);
std::shared_ptr<Driver> findDriver(const QString& name);

} // namespace db
