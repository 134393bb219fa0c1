// The data module's own connection steps and the grid suite's translation file.
#include "ModuleFixture.h"
#include "host/session/GridLocalizer.h"
#include "host/session/U_Datamodule_Library.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Runs Database1 through its own connection instead of one handed over by DBSync, so that the
// steps after connecting are the module's own. The fixture's database file serves as the server.
class DataModule : public ModuleFixture {
protected:
    // The environment variable and the translation file outlive the test object. Left behind, they
    // would spoil the tests that expect a missing password or built-in texts.
    void TearDown() override
    {
        qunsetenv("FOLLOWUP_ROLE_PASSWORD");
        QFile::remove(iniPath());
        ModuleFixture::TearDown();
    }
    // The file is expected beside the running executable, which under test is the test program and
    // not the module.
    static QString iniPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    }
    // Database1 opening a connection of its own, as before any DBSync.
    void openOwn(const QStringList& extra)
    {
        // The extra entries come after the server and user names, in the order given, which
        // matters when a key is repeated.
        db::Database& d = *DataModule_Library->Database1;
        d.setParams(QStringList{QStringLiteral("SERVER NAME=") + file_, QStringLiteral("USER NAME=TESTE")} + extra);
        d.open();
    }
};

// DEFAULT COMPANY is given twice, as 2 and then 1, and the first entry wins, so the company
// becomes 2. The statement list also fixes the order: role first, then the NLS settings, then the
// company.
TEST_F(DataModule, afterConnectEnablesTheRoleAndSetsTheDefaultCompany)
{
    qputenv("FOLLOWUP_ROLE_PASSWORD", "SENHA0DE0TESTE");
    // Must exist before the connection opens, or the statements run on connecting would be missed.
    StatementLog log;
    openOwn({QStringLiteral("DEFAULT COMPANY=2"), QStringLiteral("DEFAULT COMPANY=1")});
    EXPECT_EQ(log.texts, (QStringList{QStringLiteral("BEGIN ORVIK.SET_ROLE('ORVIK_USER', :senha); END;"),
                                      QStringLiteral("BEGIN ORVIK.SET_NLS_PARAMETERS; END;"),
                                      QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;")}));
    EXPECT_EQ(GetEmpresa(), 2);
    db::Query role(QStringLiteral("Data_Base"));
    // Asks the database itself whether the role is active, since the logged text only shows that
    // the statement was sent.
    role.setSql(QStringLiteral("select ORVIK.PKG_ORVIK.ROLE_ATIVO('ORVIK_USER') from dual"));
    role.open();
    EXPECT_EQ(role.field(0).asInteger(), 1);
    DataModule_Library->Database1->close();

    // The empty text stands for no entry at all, and "abc" for one that is not a number; both fall
    // back to company 1. The connection is closed after each round so that the next open runs the
    // steps again.
    for (const char* company : {"", "DEFAULT COMPANY=abc"}) {
        openOwn(*company ? QStringList{QString::fromLatin1(company)} : QStringList());
        EXPECT_EQ(GetEmpresa(), 1) << company;
        DataModule_Library->Database1->close();
    }
}

// Two failures that must both end in a DatabaseError: no variable set, where the message names the
// variable, and a value the database does not accept.
TEST_F(DataModule, afterConnectRefusesAMissingOrWrongRolePassword)
{
    try {
        openOwn({});
        FAIL() << "connected without a role password";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("FOLLOWUP_ROLE_PASSWORD"))) << e.what();
    }
    DataModule_Library->Database1->close();
    qputenv("FOLLOWUP_ROLE_PASSWORD", "ERRADA");
    EXPECT_THROW(openOwn({}), db::DatabaseError);
}

TEST_F(DataModule, gridTranslationsFromTheFileBesideTheHost)
{
    // The reference stays valid across the later DataModuleCreate calls, which load the file again
    // into the same object.
    host::GridLocalizer& loc = *DataModule_Library->cxLocalizer;
    EXPECT_FALSE(loc.active());   // no file: built-in texts
    EXPECT_EQ(loc.text(QStringLiteral("GroupByBox"), QStringLiteral("Drag a column header here")),
              QStringLiteral("Drag a column header here"));

    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    // Entries with and without a number and equals sign are mixed. Counted from zero, English is
    // 0, Português (Brasil) is 1 and Español is 2, and index 1 is the one chosen.
    f.write("[Languages]\nEnglish\n1=Português (Brasil)\nEspañol\n\n"
            "[Português (Brasil)]\nGroupByBox=Arraste um cabeçalho de coluna aqui\n"
            "[Español]\nGroupByBox=Arrastre un encabezado aquí\n");
    f.close();
    DataModule_Library->DataModuleCreate(DataModule_Library);
    EXPECT_TRUE(loc.active());
    EXPECT_EQ(loc.languageName(), QStringLiteral("Português (Brasil)"));   // the second language
    EXPECT_EQ(loc.text(QStringLiteral("GroupByBox")), QStringLiteral("Arraste um cabeçalho de coluna aqui"));
    EXPECT_EQ(loc.text(QStringLiteral("Missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));

    // A file with a single language: the index is clamped to it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    f.write("[Languages]\nEnglish\n[English]\nGroupByBox=Group here\n");
    f.close();
    DataModule_Library->DataModuleCreate(DataModule_Library);
    EXPECT_EQ(loc.text(QStringLiteral("GroupByBox")), QStringLiteral("Group here"));
}

} // namespace
