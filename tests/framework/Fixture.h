#pragma once
// Shared pieces of the framework tests: an active window, a small supplier table in a fresh SQLite file
// reached as "Data_Base", and a way to act inside a modal dialog's loop.
#include "platform/db/Database.h"
#include "tests/framework/Printers.h"
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

inline void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QApplication::processEvents();
}

// Runs `act` once the next modal loop is running, with the active modal window made the active one.
inline void whenModal(std::function<void(QWidget* dialog)> act)
{
    QTimer::singleShot(0, [act] {
        QCoreApplication::sendPostedEvents();
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        act(d);
    });
}

class SupplierDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("fw.db")),
                             QStringLiteral("CREATE=TRUE"), QStringLiteral("USER NAME=tester")});
        database->open();
        database->execute(QStringLiteral(
            "CREATE TABLE fornecedor (codigo INTEGER, razao TEXT, cidade TEXT, ativo INTEGER)"));
        const struct { int code; const char* name; const char* city; int active; } rows[] = {
            {1, "Silva Tecidos", "Blumenau", 1},
            {2, "Aviamentos D'Avila", "Joinville", 1},
            {3, "Casa Silva", "Blumenau", 0},
            {4, "Botões Brasil", "Brusque", 1},
            {5, "Zíper Sul", "Gaspar", 0},
        };
        for (const auto& r : rows)
            database->execute(QStringLiteral("INSERT INTO fornecedor VALUES (:c, :r, :m, :a)"),
                              {{QStringLiteral("c"), r.code}, {QStringLiteral("r"), QString::fromUtf8(r.name)},
                               {QStringLiteral("m"), QString::fromUtf8(r.city)}, {QStringLiteral("a"), r.active}});
    }
    void TearDown() override { database.reset(); }

    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
};
