#pragma once
#include <QString>
#include <stdexcept>

namespace report {

// A report that could not be produced or delivered; the message is meant for the user.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace report
