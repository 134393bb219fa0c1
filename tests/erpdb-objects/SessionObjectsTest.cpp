// Session state, rights, permitted companies, roles and the refusal of unknown users.
#include "ObjectsFixture.h"
#include "erpdb/ServerSchema.h"

using SessionObjects = ObjectsFixture;

TEST_F(SessionObjects, ConnectionRefusesUnknownOrInactiveUsersAndAcceptsTheFileCreator)
{
    try {
        // The name is given in lower case and reported as FULANO, so user names are put in upper
        // case before the lookup.
        connect(QStringLiteral("fulano"));
        FAIL() << "unknown user accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário desconhecido: FULANO"));
    }
    try {
        connect(QStringLiteral("EXFUNCIONARIO"));
        FAIL() << "inactive user accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário inativo: EXFUNCIONARIO"));
    }
    // A connection without a user name is refused too.
    EXPECT_THROW(connect(QString()), db::DatabaseError);

    // The connection that finds an empty file builds it and has no register to be checked against.
    const std::string fresh = dir_.filePath(QStringLiteral("novo.db")).toStdString();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
    // Opened by hand because connect uses the fixture's own file; listing it here lets TearDown
    // drop its state and close it.
    opened_.push_back(db);
    db::sqlite::state(db).user = QStringLiteral("QUALQUER");
    EXPECT_NO_THROW(erpdb::prepareConnection(db));
    // The hook has created the tables but registered nobody, not even the user who opened the
    // file.
    EXPECT_EQ(valueOn(db, "SELECT COUNT(*) FROM ORVIK__USUARIO"), QVariant(qint64(0)));
}

TEST_F(SessionObjects, CurrentCompanyIsKeptPerConnection)
{
    sqlite3* other = connect(QStringLiteral("ESTAGIARIO"));
    // No company is set until the session chooses one.
    EXPECT_TRUE(value("SELECT ORVIK__PKG_ORVIK__GET_EMPRESA()").isNull());

    // Passed as 3.0 and read back below as the integer 3. The other session then sets 2, which
    // must not replace it.
    value("SELECT ORVIK__PKG_ORVIK__SET_EMPRESA(?1)", {3.0});
    valueOn(other, "SELECT ORVIK__PKG_ORVIK__SET_EMPRESA(2)");
    EXPECT_EQ(value("SELECT ORVIK__PKG_ORVIK__GET_EMPRESA()"), QVariant(qint64(3)));
    EXPECT_EQ(valueOn(other, "SELECT ORVIK__PKG_ORVIK__GET_EMPRESA()"), QVariant(qint64(2)));

    // The logo statement compares the company column with the function.
    EXPECT_EQ(value("SELECT RAZAO_SOCIAL FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = ORVIK__PKG_ORVIK__GET_EMPRESA()"),
              QVariant(QStringLiteral("Outra")));
}

TEST_F(SessionObjects, RightsAndPermittedCompaniesFollowTheSessionUser)
{
    sqlite3* estagiario = connect(QStringLiteral("ESTAGIARIO"));
    // Three digits in the order insert, update, delete, where 1 means forbidden. COALESCE is
    // needed because joining a NULL with || would make the whole string NULL.
    const char* flags = "SELECT COALESCE(ORVIK__PKG_ORVIK__GET_NO_INSERT(),0) || COALESCE(ORVIK__PKG_ORVIK__GET_NO_UPDATE(),0)"
                        " || COALESCE(ORVIK__PKG_ORVIK__GET_NO_DELETE(),0)";
    EXPECT_EQ(valueOn(db_, flags), QVariant(QStringLiteral("000")));
    EXPECT_EQ(valueOn(estagiario, flags), QVariant(QStringLiteral("011")));

    // The same query is run in both sessions: COMPRADOR has TODAS_EMPRESAS and sees all three
    // companies, while ESTAGIARIO sees the one listed in ORVIK__USUARIO_EMPRESA.
    const char* permitted = "SELECT GROUP_CONCAT(CODIGO_EMPRESA) FROM (SELECT CODIGO_EMPRESA FROM ORVIK__EMPRESAS_PERMITIDAS"
                            " ORDER BY CODIGO_EMPRESA)";
    EXPECT_EQ(valueOn(db_, permitted), QVariant(QStringLiteral("1,2,3")));
    EXPECT_EQ(valueOn(estagiario, permitted), QVariant(QStringLiteral("2")));
    // Company 1 is refused, company 2 allowed and NULL refused, which reads as 010.
    EXPECT_EQ(valueOn(estagiario, "SELECT ORVIK__PERMISSAO_EMPRESA(1.0) || ORVIK__PERMISSAO_EMPRESA(2.0)"
                                  " || ORVIK__PERMISSAO_EMPRESA(NULL)"),
              QVariant(QStringLiteral("010")));

    // Rights are read live: a change by the user administration applies to open sessions.
    execOn(db_, "UPDATE ORVIK__USUARIO SET NO_DELETE = 0 WHERE USUARIO = 'ESTAGIARIO';"
                "INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('ESTAGIARIO', 3)");
    // Neither session reconnects: the delete flag drops from 011 to 010 and company 3 appears at
    // once.
    EXPECT_EQ(valueOn(estagiario, flags), QVariant(QStringLiteral("010")));
    EXPECT_EQ(valueOn(estagiario, permitted), QVariant(QStringLiteral("2,3")));
}

TEST_F(SessionObjects, ScreenActionRights)
{
    sqlite3* estagiario = connect(QStringLiteral("ESTAGIARIO"));
    // The last column is the decision itself, 1 for a grant and 0 for a denial, so a row can widen
    // the user's general rights or narrow them.
    exec("INSERT INTO ORVIK__USUARIO_PERMISSAO VALUES ('ESTAGIARIO', 'F_COMPRA_DIRETA_ALTERA', 'DELETE', 1),"
         " ('COMPRADOR', 'F_COMPRA_DIRETA_ALTERA', 'IMPRIMIR', 0)");
    struct Case {
        sqlite3* db;
        const char* action;
        const char* screen;
        qint64 expected;
    };
    // A row for the user, screen and action decides first, then the user's general flag for
    // insert, update or delete. Names match in any letter case, since the stored ones are upper
    // case and the arguments are not.
    const Case cases[] = {
        {estagiario, "delete", "F_Compra_Direta_Altera", 1},  // explicit grant beats NO_DELETE
        {estagiario, "delete", "F_Follow_Up", 0},             // elsewhere NO_DELETE applies
        {estagiario, "update", "F_Compra_Direta_Altera", 0},
        {estagiario, "insert", "", 1},
        {estagiario, "consultar", "F_Follow_Up", 1},          // actions without a flag are allowed
        {db_, "imprimir", "f_compra_direta_altera", 0},       // explicit denial, any letter case
        {db_, "delete", "F_Compra_Direta_Altera", 1},
        {db_, "", "F_Follow_Up", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOn(c.db, "SELECT ORVIK__PKG_ORVIK__VERIFICA_PERMISSAO(?1, ?2)",
                          {QString::fromLatin1(c.action), QString::fromLatin1(c.screen)}),
                  QVariant(c.expected))
            << c.action << " on " << c.screen;

    // A user deactivated during the session loses every right.
    exec("UPDATE ORVIK__USUARIO SET ATIVO = 0 WHERE USUARIO = 'ESTAGIARIO'");
    // This same action was allowed in the table of cases, so the refusal comes from the inactive
    // user and not from a missing right.
    EXPECT_EQ(valueOn(estagiario, "SELECT ORVIK__PKG_ORVIK__VERIFICA_PERMISSAO('consultar', 'F_Follow_Up')"),
              QVariant(qint64(0)));
    // The stored NO_INSERT of this user is still 0; being inactive overrides it.
    EXPECT_EQ(valueOn(estagiario, "SELECT ORVIK__PKG_ORVIK__GET_NO_INSERT()"), QVariant(qint64(1)));
    EXPECT_EQ(valueOn(estagiario, "SELECT COUNT(*) FROM ORVIK__EMPRESAS_PERMITIDAS"), QVariant(qint64(0)));
}

TEST_F(SessionObjects, RoleIsEnabledOnlyWithItsStoredPassword)
{
    // The role is given in lower case and looked up below as ORVIK_USER, so its name is stored in
    // upper case.
    erpdb::setRolePassword(db_, QStringLiteral("orvik_user"), QStringLiteral("SENHA29DEMO"));
    const QString stored = value("SELECT SENHA_HASH FROM ORVIK__PAPEL_SENHA WHERE PAPEL = 'ORVIK_USER'").toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("SENHA29DEMO")));
    // Two hashes of one password differ, so a stored hash cannot be compared with a new one for
    // equality; checking goes through verifyRolePassword.
    EXPECT_NE(erpdb::hashRolePassword(QStringLiteral("SENHA29DEMO")), erpdb::hashRolePassword(QStringLiteral("SENHA29DEMO")))
        << "hashes are salted";
    EXPECT_FALSE(erpdb::verifyRolePassword(QStringLiteral("x"), QStringLiteral("sha256$0$00$00")));

    const char* active = "SELECT ORVIK__PKG_ORVIK__ROLE_ATIVO('ORVIK_USER')";
    // Passwords are case-sensitive. A wrong or NULL password gives ORA-01979, while DBA, a role
    // with no stored password, gives ORA-01919.
    EXPECT_NE(errorOf("SELECT ORVIK__SET_ROLE('ORVIK_USER', 'senha29demo')").find("ORA-01979"), std::string::npos);
    EXPECT_NE(errorOf("SELECT ORVIK__SET_ROLE('ORVIK_USER', NULL)").find("ORA-01979"), std::string::npos);
    EXPECT_NE(errorOf("SELECT ORVIK__SET_ROLE('DBA', 'SENHA29DEMO')").find("ORA-01919"), std::string::npos);
    // The three refused attempts above must not have enabled the role.
    EXPECT_EQ(value(active), QVariant(qint64(0)));

    EXPECT_EQ(errorOf("SELECT ORVIK__SET_ROLE(?1, ?2)", {QStringLiteral("ORVIK_USER"), QStringLiteral("SENHA29DEMO")}), "");
    EXPECT_EQ(value(active), QVariant(qint64(1)));
    // The new session has the same user as db_, yet starts with the role disabled.
    EXPECT_EQ(valueOn(connect(QStringLiteral("COMPRADOR")), active), QVariant(qint64(0))) << "roles are per session";

    // A null password is refused with an exception, so a role cannot be left with one.
    EXPECT_THROW(erpdb::setRolePassword(db_, QStringLiteral("ORVIK_USER"), QString()), db::DatabaseError);
}

TEST_F(SessionObjects, HandOverRowsStayInTheirSessionAndOutOfTheFile)
{
    // A second session of the user of db_, so what separates the rows below is the connection.
    sqlite3* host = connect(QStringLiteral("COMPRADOR"));
    execOn(host, "INSERT INTO ORVIK__ORVIK_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*PASSWORD', 'segredo', 1)");
    // In LIKE the asterisks are ordinary characters and the wildcard is the percent sign.
    EXPECT_EQ(valueOn(host, "SELECT C_VALUE FROM ORVIK__ORVIK_SESSION WHERE NAME LIKE '*BDE*%'"),
              QVariant(QStringLiteral("segredo")));
    EXPECT_TRUE(value("SELECT C_VALUE FROM ORVIK__ORVIK_SESSION").isNull()) << "another session sees the login";
    // sqlite_master describes what is stored in the database file, and temporary objects are
    // listed elsewhere, so finding no entry shows that the hand-over table is not written there.
    EXPECT_TRUE(value("SELECT 1 FROM sqlite_master WHERE name = 'ORVIK__ORVIK_SESSION'").isNull());
}
