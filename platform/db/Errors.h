#pragma once
// Exceptions of the data access layer.
#include <QString>
#include <stdexcept>

namespace db {

// A failure reported by the database engine or by the access layer itself.
// what() is the UTF-8 of message(); code() is the engine's error code when there is one.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const noexcept { return message_; }
    int code() const noexcept { return code_; }

private:
    QString message_;
    int code_;
};

// The silent exception: a check that has already told the user (or needs not) stops its handler with it.
// The screens' handler wrapper drops it without showing anything; a dataset operation it escapes from is cancelled.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort() { throw Abort(); }

} // namespace db
