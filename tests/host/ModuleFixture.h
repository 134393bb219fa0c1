#pragma once
// A test host: a small ERP database in a temporary folder, a connection of the default session on it and
// libfollowup.so loaded with dlopen, driven through its three exports.
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace db {
class Database;
}

struct HandOverRow {
    QString name;
    QString value;
    int order;
};

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the database file: schema, user TESTE, two companies, a configuration row, two entities,
    // the sequence ORVIK.SQ_TESTE at 41 and the role password of ORVIK_USER.
    QString createDatabase();
    std::int32_t connect();   // a further connection on the same file, as TESTE

    // Runs SQL on the fixture's own link to a connection (not the module's Database1).
    void exec(const QString& sql, const QVariantMap& binds = {}, std::int32_t handle = 0);
    QVariantList column(const QString& sql, std::int32_t handle = 0);
    void writeHandOver(const QList<HandOverRow>& rows, std::int32_t handle = 0);

    void load();      // dlopen + resolve the exports
    void unload();    // LibExit (unless done) + dlclose
    void sync(std::int32_t handle = 0) { DBSync(0, handle ? handle : handle_, 0); }

    void (*DBSync)(std::int32_t, std::int32_t, std::int32_t) = nullptr;
    void (*executa_consulta_follow_up)(std::int32_t, std::int32_t) = nullptr;
    void (*LibExit)() = nullptr;

    QTemporaryDir dir_;
    QString file_;
    std::int32_t handle_ = 0;
    QList<std::int32_t> extraHandles_;
    void* module_ = nullptr;
    bool exited_ = false;
};

// Records every statement text the access layer receives while alive.
class StatementLog {
public:
    StatementLog();
    ~StatementLog();
    QStringList texts;
};
