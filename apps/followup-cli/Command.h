#pragma once
// Subcommands of followup-cli. A subcommand is one source file that defines its function and registers it
// with one line at namespace scope:
//     static const bool registered = cli::registerCommand({"demo-db", "cria um banco de demonstração", "--out FILE ...", run});
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>

namespace cli {

// A usage error: main prints the message as one line on stderr and exits with status 2.
struct UsageError : std::runtime_error {
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct Command {
    const char* name;
    const char* summary;
    const char* usage;                       // options, shown after the name
    int (*run)(const QStringList& args);     // arguments after the name; returns the exit status
    bool drawsPages = false;                 // needs fonts and painting (a GUI application, offscreen)
};

bool registerCommand(const Command& command);
const std::map<QString, Command>& commands();

// "--name value" options of a command; refuses unknown names, repeated names and missing values.
class Options {
public:
    Options(const QStringList& args, const QStringList& known);
    bool has(const QString& name) const { return values_.count(name) != 0; }
    QString text(const QString& name, const QString& fallback = QString()) const;
    QString required(const QString& name) const;
    long long integer(const QString& name, long long fallback, long long min, long long max) const;
    quint64 unsignedInteger(const QString& name, quint64 fallback) const;

private:
    std::map<QString, QString> values_;
};

} // namespace cli
