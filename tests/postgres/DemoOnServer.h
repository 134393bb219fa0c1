#pragma once
// A suite's demo database file and its copy on the test run's server, made once for the whole suite.
// Suite names its seed (kSeed) and the buyers' password (kPassword, may be empty).
#include "erpdb/DemoData.h"
#include "erpdb/ServerCopy.h"
#include "tests/common/PgTestServer.h"
#include "tests/common/PinnedClock.h"
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace pgtest {

template <class Suite>
class DemoOnServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new Database;
        dir = new QTemporaryDir;
        clock = new PinnedClock(kDay);   // the file, the server and every command see the demo's own day
        if (!server->available())
            return;
        erpdb::DemoOptions o;
        o.outFile = file();
        o.seed = Suite::kSeed;
        o.today = kDay;
        try {
            erpdb::generateDemoDatabase(o);
            erpdb::copyToServer(o.outFile, server->url(), Suite::kPassword);
        } catch (const std::exception& e) {
            setupError = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete dir;
        delete clock;
    }
    void SetUp() override
    {
        PGTEST_REQUIRE_SERVER(*server);
        ASSERT_TRUE(setupError.empty()) << setupError;
    }
    static QString file() { return dir->filePath(QStringLiteral("demo.db")); }

    static inline const QDate kDay{2025, 6, 15};
    static inline PinnedClock* clock = nullptr;
    static inline Database* server = nullptr;
    static inline QTemporaryDir* dir = nullptr;
    static inline std::string setupError;
};

} // namespace pgtest
