#pragma once
// The one non-visual container every screen shares: the connection "Data_Base", the language dispatcher
// and the grid suite's localizer. Created at library load, destroyed by LibExit.
#include <QObject>
#include <QString>

namespace db {
class Database;
}
namespace lang {
class LangDispatcher;
}
namespace host {
class GridLocalizer;
}

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;   // releases an attached handle without closing it

    db::Database* Database1;
    lang::LangDispatcher* siLangDispatcher_Main;
    host::GridLocalizer* cxLocalizer;

    // The host's hand-over rows ("*BDE*" + name) as "name=value" lines in order of N_VALUE, deleted
    // once read. Runs on the host's connection while Database1 is attached to it.
    QString GetParametrosSessao();
    // Runs when Database1 opens a connection of its own: role, language parameters, default company.
    void Database1AfterConnect(db::Database& sender);
    // Loads the grid suite's texts from "traducaodevexpress.ini" beside the host executable, if present.
    void DataModuleCreate(QObject* sender);
    void SetEmpresa(double codigo_empresa);

    // The design-time placeholder parameters (development connection from the deployment's settings).
    static QStringList placeholderParams();
};

extern TDataModule_Library* DataModule_Library;
