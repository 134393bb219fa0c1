/*
 * Holds the shared database connection with the language dispatcher and the grid localizer, and
 * prepares each session the connection opens. The constructor fills the connection parameters,
 * installs the after-connect hook and loads the grid texts. When the hook runs, it sets the role,
 * then the language parameters, then the company named in those same parameters. The hand-over
 * rows take a separate path: they are read once and then deleted.
 */
#include "host/session/U_Datamodule_Library.h"
#include "host/session/GridLocalizer.h"
#include "host/session/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

const char* const kPrefix = "*BDE*";

// Runs one PL/SQL block that returns no rows; value is used only when param names a bind variable.
void runBlock(const QString& sql, const char* param = nullptr, double value = 0)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(sql);
    if (param)
        q.paramByName(QLatin1String(param)).setAsFloat(value);
    q.execSql();
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner),
      Database1(new db::Database(QStringLiteral("Data_Base"))),
      siLangDispatcher_Main(new lang::LangDispatcher(this)),
      cxLocalizer(new host::GridLocalizer(this))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));
    Database1->setParams(placeholderParams());
    // The hook captures this object, so the connection must not outlive it; the destructor deletes
    // the connection.
    Database1->afterConnect = [this](db::Database& db) { Database1AfterConnect(db); };
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Closes the module's datasets and detaches; the host's connection stays open.
    try {
        // An exception leaving a destructor would end the program, so a failing close is swallowed
        // and the delete still runs.
        Database1->close();
    } catch (...) {
    }
    // Created without a parent, so it is deleted by hand; the dispatcher and the localizer were
    // given this object as theirs.
    delete Database1;
}

QStringList TDataModule_Library::placeholderParams()
{
    QStringList p;
    const QString server = host::deploymentSetting(host::Setting::DevServer);
    const QString user = host::deploymentSetting(host::Setting::DevUser);
    const QString password = host::deploymentSetting(host::Setting::DevPassword);
    // Empty login settings are left out altogether, so the list never carries a blank server, user
    // or password.
    if (!server.isEmpty())
        p << QStringLiteral("SERVER NAME=") + server;
    if (!user.isEmpty())
        p << QStringLiteral("USER NAME=") + user;
    if (!password.isEmpty())
        p << QStringLiteral("PASSWORD=") + password;
    // DEFAULT COMPANY, the last entry, is what Database1AfterConnect reads to choose the company.
    p << QStringLiteral("NET PROTOCOL=TNS") << QStringLiteral("OPEN MODE=READ/WRITE")
      << QStringLiteral("SCHEMA CACHE SIZE=8") << QStringLiteral("LANGDRIVER=BLLT1PT0")
      << QStringLiteral("SQLQRYMODE=SERVER") << QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT")
      << QStringLiteral("SCHEMA CACHE TIME=-1") << QStringLiteral("MAX ROWS=-1") << QStringLiteral("BATCH COUNT=200")
      << QStringLiteral("ENABLE SCHEMA CACHE=FALSE") << QStringLiteral("SCHEMA CACHE DIR=")
      << QStringLiteral("ENABLE BCD=FALSE") << QStringLiteral("ENABLE INTEGERS=FALSE")
      << QStringLiteral("LIST SYNONYMS=NONE") << QStringLiteral("ROWSET SIZE=20")
      << QStringLiteral("BLOBS TO CACHE=6144") << QStringLiteral("BLOB SIZE=8192")
      << QStringLiteral("DEFAULT COMPANY=1");
    return p;
}

QString TDataModule_Library::GetParametrosSessao()
{
    QStringList lines;
    {
        // The inner scope ends this query before the delete below removes the same rows.
        db::Query q(QStringLiteral("data_base"));
        q.setSql(QStringLiteral("select * from orvik.orvik_session where name like '*BDE*%' order by n_value"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QString name = q.fieldByName(QStringLiteral("NAME")).asString();
            // A row named *BDE*X with the value Y becomes the line X=Y.
            name.remove(QLatin1String(kPrefix), Qt::CaseSensitive);
            lines << name + u'=' + q.fieldByName(QStringLiteral("C_VALUE")).asString();
        }
    }
    db::Query del(QStringLiteral("data_base"));
    del.setSql(QStringLiteral("delete orvik.orvik_session where name like '*BDE*%'"));
    del.execSql();
    return lines.join(u'\n');
}

void TDataModule_Library::Database1AfterConnect(db::Database& sender)
{
    const QString senha = host::deploymentSetting(host::Setting::RolePassword);
    // Without a password no block is sent, and the error names both places where it can be
    // configured.
    if (senha.isEmpty())
        throw db::DatabaseError(QStringLiteral("A senha do papel ORVIK_USER não está configurada (FOLLOWUP_ROLE_PASSWORD ou %1).")
                                    .arg(host::settingsFilePath()));
    {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("BEGIN ORVIK.SET_ROLE('ORVIK_USER', :senha); END;"));
        q.paramByName(QStringLiteral("senha")).setAsString(senha);
        q.execSql();
    }
    runBlock(QStringLiteral("BEGIN ORVIK.SET_NLS_PARAMETERS; END;"));
    bool ok = false;
    // The text "1" gives company 1; blank or non-numeric text fails the conversion and falls back
    // to 1 as well.
    double empresa = sender.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        empresa = 1;
    runBlock(QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;"), "empresa", empresa);
}

void TDataModule_Library::DataModuleCreate(QObject*)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFile::exists(path) || !cxLocalizer->loadFromFile(path))
        return;   // the grid suite keeps its built-in texts
    // Reached only after a successful load, so the localizer is never activated without its texts.
    cxLocalizer->setLanguageIndex(1);
    cxLocalizer->setActive(true);
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    runBlock(QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;"), "empresa", codigo_empresa);
}
