#pragma once
// What the ERP client does before and around the module: opens the database, writes the login's
// hand-over rows and drives the three exports of libfollowup.so.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

namespace erphost {

// A failure the host reports in one line and exits non-zero on.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The demo database in the user's data folder, created on first use (progress on stderr).
QString demoDatabasePath();
void ensureDemoDatabase(const QString& path);

// Opens a connection of the default session on an existing database file as the user.
std::int32_t openDatabase(const QString& file, const QString& user);

// Writes the hand-over rows ("*BDE*" + name, value, order) through the connection of the handle.
void writeHandOver(std::int32_t handle, const QStringList& params);
// Makes the login's company the session's current one, as the ERP client does after logging in; the
// module reads it back (the overview preselects it).
void setSessionCompany(std::int32_t handle, int company);

// The module's three exports, resolved from a loaded library.
class Module {
public:
    // Looks in FOLLOWUP_MODULE, beside the executable, then in the build tree.
    static QString locate();
    explicit Module(const QString& path);
    ~Module();   // unloads
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void (*DBSync)(std::int32_t, std::int32_t, std::int32_t) = nullptr;
    void (*executa_consulta_follow_up)(std::int32_t, std::int32_t) = nullptr;
    void (*LibExit)() = nullptr;

private:
    void* handle_ = nullptr;
};

} // namespace erphost
