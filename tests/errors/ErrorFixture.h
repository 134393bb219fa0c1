#pragma once
// An ERP database with one company, one order and a closed January 2024, reached as "Data_Base"; the
// error form installed as the module's hook; every dialog that shows is recorded and handed to a script.
#include "platform/db/Database.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QDialog;
#include "errors/U_Erro.h"

// Watches for dialogs being shown; runs the action set for the dialog's object name once its modal loop
// runs, then closes it if the action left it open.
class ShownDialogs : public QObject {
public:
    ShownDialogs();
    ~ShownDialogs() override;
    QHash<QString, std::function<void(QDialog*)>> actions;
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class ErrorFormDb : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QVariant value(const QString& sql);

    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<TF_Erro> form;
    ShownDialogs dialogs;
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
