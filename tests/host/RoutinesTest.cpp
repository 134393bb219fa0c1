// The shared routines with the statements they send and their error texts.
#include "ModuleFixture.h"
#include "host/session/U_Datamodule_Library.h"
#include "host/session/U_Funcoes.h"
#include "platform/db/Errors.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/TableView.h"
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace {

// Fixture for routines that need the loaded module and its session. One hand-over row names the
// user TESTE, and sync() then passes the session handle to the module.
class Routines : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: sync() calls through DBSync, which is null in a new
        // fixture, and the row goes to the connection behind handle_. The row is written before
        // sync() so that it is there when the export runs.
        ModuleFixture::SetUp();
        writeHandOver({{QStringLiteral("*BDE*USER NAME"), QStringLiteral("TESTE"), 1}});
        sync();
    }

    // Turns a thrown error into its text so that a test can compare it. When nothing is thrown the
    // marker text comes back, which makes the comparison fail instead of passing unnoticed.
    // Exceptions not derived from std::exception are not caught here.
    template <class F>
    std::string errorOf(F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Codes of zero or below stand for all companies. The expected name is in capitals although the
// column holds "Malharia Andrade Ltda" (read by GetValorCampo further down) and the statement
// selects it unchanged, so the capitals come from the routine and not from the SQL.
TEST_F(Routines, companyNameAndUser)
{
    StatementLog log;
    EXPECT_EQ(GetNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(GetNomeEmpresa(-1), QStringLiteral("<Todas>"));
    EXPECT_TRUE(log.texts.isEmpty());   // no query for "all"
    EXPECT_EQ(GetNomeEmpresa(1), QStringLiteral("MALHARIA ANDRADE LTDA"));
    // An unknown code yields empty text rather than an error. The comparison does not distinguish
    // null from empty.
    EXPECT_EQ(GetNomeEmpresa(99), QString());
    // Index 0 is the query for company 1, because the calls with 0 and -1 sent nothing. value()
    // returns empty text for a missing index, so a lost statement fails the comparison instead of
    // stopping the run.
    EXPECT_EQ(log.texts.value(0), QStringLiteral("select RAZAO_SOCIAL NOME from ORVIK_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    log.texts.clear();
    EXPECT_EQ(GetUsuario(), QStringLiteral("TESTE"));
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("select user \"USER\" from dual")});
}

// The current company is kept in a server package: one statement sets it and another reads it
// back. Comparing the whole list also shows that GetEmpresa asks the server again rather than
// answering from a local copy.
TEST_F(Routines, currentCompanyFollowsSetEmpresa)
{
    StatementLog log;
    DataModule_Library->SetEmpresa(2);
    EXPECT_EQ(GetEmpresa(), 2);
    EXPECT_EQ(log.texts, (QStringList{QStringLiteral("BEGIN ORVIK.PKG_ORVIK.SET_EMPRESA(:empresa); END;"),
                                      QStringLiteral("select ORVIK.PKG_ORVIK.Get_Empresa EMPRESA from dual")}));
}

TEST_F(Routines, valueOfAFieldAndConfiguration)
{
    StatementLog log;
    // The arguments are table, wanted column, key column, extra condition and key value. Only the
    // key value is bound, as :1; the other four become part of the SQL text.
    EXPECT_EQ(GetValorCampo(QStringLiteral("ORVIK_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                            QStringLiteral("CODIGO_EMPRESA"), QString(), 2).toString(),
              QStringLiteral("Tecelagem do Vale S/A"));
    EXPECT_EQ(log.texts.value(0), QStringLiteral("SELECT RAZAO_SOCIAL FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"));
    log.texts.clear();
    // The extra condition is appended in parentheses, so an OR inside it cannot widen the key
    // condition. The key is a double here, an int above and text further down, and all three find
    // their row.
    EXPECT_EQ(GetValorCampo(QStringLiteral("ORVIK_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("UF = 'SC'"), 1.0).toString(),
              QStringLiteral("Malharia Andrade Ltda"));
    EXPECT_EQ(log.texts.value(0), QStringLiteral("SELECT RAZAO_SOCIAL FROM ORVIK_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\n"
                                                 "AND (UF = 'SC')"));
    // No row, and a row whose column is null: both null.
    EXPECT_TRUE(GetValorCampo(QStringLiteral("ORVIK_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                              QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("UF = 'SC'"), 2).isNull());
    // Company 2 exists, as its name was read above, but its UF is null. A caller therefore cannot
    // tell a missing row from an empty column by the result.
    EXPECT_TRUE(GetValorCampo(QStringLiteral("ORVIK_FIS.EMPRESA"), QStringLiteral("UF"),
                              QStringLiteral("CODIGO_EMPRESA"), QString(), QStringLiteral("2")).isNull());
    EXPECT_THROW(GetValorCampo(QStringLiteral("ORVIK_FIS.NADA"), QStringLiteral("X"), QStringLiteral("Y"), QString(), 1),
                 std::exception);   // database errors pass to the caller

    log.texts.clear();
    EXPECT_EQ(GetConfiguracao(QStringLiteral("COMPRA_GRADE")).toInt(), 1);
    // The statement has no WHERE clause: the table is expected to hold a single row with one
    // column per setting.
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("SELECT COMPRA_GRADE FROM ORVIK.CONFIG_ORVIK")});
    EXPECT_TRUE(GetConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).isNull());
    // With the only row gone, a setting reads as null just like an unset one, and no error is
    // raised.
    exec(QStringLiteral("delete from orvik.config_orvik"));
    EXPECT_TRUE(GetConfiguracao(QStringLiteral("COMPRA_GRADE")).isNull());
}

// The fixture leaves the sequence at 41, so two calls give 42 and 43. The first call passes blanks
// around the name and the logged statement has none, so the trimming happens before the SQL is
// built.
TEST_F(Routines, sequenceTrimsItsNameAndNamesItInTheError)
{
    StatementLog log;
    EXPECT_EQ(GetSequencia(QStringLiteral("  ORVIK.SQ_TESTE ")), 42.0);
    EXPECT_EQ(GetSequencia(QStringLiteral("ORVIK.SQ_TESTE")), 43.0);
    EXPECT_EQ(log.texts.value(0), QStringLiteral("SELECT ORVIK.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL"));
    // The error names the trimmed sequence, so the blanks of the argument must not show up in the
    // text.
    EXPECT_EQ(errorOf([] { GetSequencia(QStringLiteral(" ORVIK.SQ_NADA  ")); }),
              std::string("Sequence ORVIK.SQ_NADA não existe!"));
}

TEST_F(Routines, serverDateAndEntity)
{
    StatementLog log;
    const QDateTime server = GetDataServidor();
    // The tolerance of 60 seconds in either direction absorbs a slow run, while a time zone slip
    // of one hour (3600 s) still fails.
    EXPECT_LE(std::abs(server.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    log.texts.clear();
    EXPECT_EQ(EntidadeAtiva(10), 1);
    EXPECT_EQ(EntidadeAtiva(11), 0);
    // An unknown entity gives 0, the same answer as the inactive entity 11.
    EXPECT_EQ(EntidadeAtiva(99), 0);
    // The comparison is exact, including the leading blank, the line breaks and the trailing
    // blank.
    EXPECT_EQ(log.texts.value(0), QStringLiteral(" select ativa \n   from orvik_ven.entidade \n  where id_entidade = :id_entidade "));
}

// The type of the value picks the column: int and double go to NUMERO, a date to DATA and text to
// CARACTER. Values of other types are refused with an error.
TEST_F(Routines, keyListColumnsByTypeAndRefusedTypes)
{
    StatementLog log;
    InsereClausulaIn(7, 15);
    InsereClausulaIn(7, 2.5);
    InsereClausulaIn(7, QDate(2024, 3, 7));
    InsereClausulaIn(7, QStringLiteral("ABC"));
    // A row under another key, needed at the end to show that clearing key 7 leaves key 8 alone.
    InsereClausulaIn(8, 99);
    EXPECT_EQ(log.texts.value(0), QStringLiteral("INSERT INTO ORVIK.CLAUSULA_IN ( CHAVE , NUMERO ) \nVALUES ( :CHAVE , :DADOS )"));
    EXPECT_EQ(log.texts.value(2), QStringLiteral("INSERT INTO ORVIK.CLAUSULA_IN ( CHAVE , DATA ) \nVALUES ( :CHAVE , :DADOS )"));
    EXPECT_EQ(log.texts.value(3), QStringLiteral("INSERT INTO ORVIK.CLAUSULA_IN ( CHAVE , CARACTER ) \nVALUES ( :CHAVE , :DADOS )"));
    // The order 2.5 before 15 shows that the values are stored as numbers; sorted as text, "15"
    // would come first. The int comes back as a double.
    EXPECT_EQ(column(QStringLiteral("select numero from orvik.clausula_in where chave = 7 and numero is not null order by numero")),
              (QVariantList{2.5, 15.0}));
    // The date is stored as a date, so server-side statements can join on it.
    EXPECT_EQ(column(QStringLiteral("select count(*) from orvik.clausula_in where data = to_date('07/03/2024', 'dd/mm/yyyy')")),
              QVariantList{1});
    EXPECT_EQ(column(QStringLiteral("select to_char(data, 'dd/mm/yyyy') from orvik.clausula_in where data is not null")),
              QVariantList{QStringLiteral("07/03/2024")});
    EXPECT_EQ(column(QStringLiteral("select caracter from orvik.clausula_in where caracter is not null")),
              QVariantList{QStringLiteral("ABC")});

    log.texts.clear();
    // The integer check is narrow: int is accepted above, but qint64 and ushort are refused, so
    // callers must convert them first. A bool, an invalid variant and a list are refused too.
    for (const QVariant& bad : {QVariant(true), QVariant(), QVariant(qint64(5)), QVariant::fromValue(ushort(5)),
                                QVariant(QVariantList{1, 2})})
        EXPECT_EQ(errorOf([&] { InsereClausulaIn(7, bad); }), std::string("Tipo de dado inválido!")) << bad.typeName();
    EXPECT_TRUE(log.texts.isEmpty());   // refused before touching the database

    LimpaClausulaIn(7);
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("DELETE ORVIK.CLAUSULA_IN WHERE CHAVE = :Chave")});
    EXPECT_EQ(column(QStringLiteral("select chave from orvik.clausula_in")), QVariantList{8});
}

TEST_F(Routines, permissionFollowsTheUsersRights)
{
    // TESTE may not delete unless a screen row allows it.
    EXPECT_FALSE(VerificaPermissao(QStringLiteral("delete"), QStringLiteral("F_Compra_Direta_Altera")));
    // The same user and screen pass for "update" without any row, so the refusal above belongs to
    // the delete action and not to the screen.
    EXPECT_TRUE(VerificaPermissao(QStringLiteral("update"), QStringLiteral("F_Compra_Direta_Altera")));
    // The row is in capitals while the call uses "delete" and mixed case, so the match must ignore
    // case. The next call sees the row at once, which rules out an answer remembered from the
    // first call.
    exec(QStringLiteral("insert into orvik.usuario_permissao (usuario, formulario, acao, permitido) "
                        "values ('TESTE', 'F_COMPRA_DIRETA_ALTERA', 'DELETE', 1)"));
    EXPECT_TRUE(VerificaPermissao(QStringLiteral("delete"), QStringLiteral("F_Compra_Direta_Altera")));
}

TEST_F(Routines, logoOfTheCurrentCompanyOrNone)
{
    // Width and height differ so that swapped dimensions would be noticed.
    QImage logo(12, 7, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "BMP");
    exec(QStringLiteral("update orvik_fis.empresa set logotipo = :l where codigo_empresa = 1"), {{QStringLiteral("L"), bmp}});
    exec(QStringLiteral("update orvik_fis.empresa set logotipo = :l where codigo_empresa = 2"),
         {{QStringLiteral("L"), QByteArray("not a picture")}});

    // Both companies already have logo data at this point, so the null image can only come from
    // the missing current company.
    EXPECT_TRUE(GetLogotipoEmpresa().isNull());   // no current company yet
    DataModule_Library->SetEmpresa(1);
    EXPECT_EQ(GetLogotipoEmpresa().size(), QSize(12, 7));
    DataModule_Library->SetEmpresa(2);
    EXPECT_TRUE(GetLogotipoEmpresa().isNull());   // unreadable picture: none, no error
}

// Walks through the record states in order. Null, closed and browsing queries never count as
// changed; an inserted record counts once a field has a value; an edited record counts when a
// value differs from the stored one.
TEST_F(Routines, recordChangedByState)
{
    EXPECT_FALSE(RegistroAlterado(nullptr));
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select codigo_empresa, razao_social, uf from orvik_fis.empresa order by 1"));
    EXPECT_FALSE(RegistroAlterado(&q));   // closed
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q));   // browsing

    db::Query local(QStringLiteral("Data_Base"));
    // The fields are declared by hand and openLocal() needs no SQL, so the states can be tested
    // without a table behind them.
    local.addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
    local.addField(QStringLiteral("NOME"), db::FieldType::String);
    local.addField(QStringLiteral("UF"), db::FieldType::String);
    local.addField(QStringLiteral("OBS"), db::FieldType::Memo);
    local.openLocal();
    EXPECT_FALSE(RegistroAlterado(&local));   // no current record
    local.append();
    EXPECT_FALSE(RegistroAlterado(&local));   // inserted, nothing typed
    local.fieldByName(QStringLiteral("CODIGO")).setValue(1);
    EXPECT_TRUE(RegistroAlterado(&local));    // a value counts in insert state
    local.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("A"));
    // Posting makes 1 and "A" the stored values, against which the next edit is compared.
    local.post();

    local.edit();
    EXPECT_FALSE(RegistroAlterado(&local));
    local.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("B"));
    EXPECT_TRUE(RegistroAlterado(&local));
    // Drops the change to "B". Without it the record would still differ and the check after the
    // next edit would fail for the wrong reason.
    local.cancel();
    local.edit();
    // UF was never filled, so its stored value is null.
    local.fieldByName(QStringLiteral("UF")).setValue(QStringLiteral(""));   // null and empty text are equal
    EXPECT_FALSE(RegistroAlterado(&local));
    local.fieldByName(QStringLiteral("OBS")).setValue(QStringLiteral("nota"));   // a memo counts by its flag
    EXPECT_TRUE(RegistroAlterado(&local));
}

// Each kind of control is locked differently: a plain line edit becomes read-only, input controls
// are disabled, and group box, label and table view stay as they are. The walk goes into
// containers, which is why inner and check sit inside the box.
TEST(HabilitaControles, readOnlyEditsDisabledControlsUntouchedContainers)
{
    QWidget panel;
    auto* edit = new QLineEdit(&panel);
    auto* box = new QGroupBox(&panel);
    auto* inner = new QLineEdit(box);
    auto* check = new QCheckBox(box);
    auto* memo = new QTextEdit(&panel);
    // An input mask moves a line edit from the read-only group to the disabled one.
    auto* masked = new QLineEdit(&panel);
    masked->setInputMask(QStringLiteral("99/99/9999"));
    auto* date = new QDateEdit(&panel);
    auto* button = new QPushButton(&panel);
    auto* label = new QLabel(&panel);
    auto* grid = new QTableView(&panel);
    auto* forced = new QLabel(&panel);
    // A label is normally skipped; this property puts it among the controls that are switched on
    // and off.
    forced->setProperty("habilitaControles", QStringLiteral("enable"));
    // An editor window the screen owns keeps its controls.
    auto* editor = new QDialog(&panel);
    auto* editorEdit = new QLineEdit(editor);
    auto* editorButton = new QPushButton(editor);

    HabilitaControles(&panel, false);
    EXPECT_FALSE(editorEdit->isReadOnly());
    EXPECT_TRUE(editorButton->isEnabled());
    for (QLineEdit* e : {edit, inner}) {
        EXPECT_TRUE(e->isReadOnly());
        // isEnabled() is also false when a parent is disabled, so for inner this proves that the
        // box was left enabled as well.
        EXPECT_TRUE(e->isEnabled());   // still focusable
    }
    for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(memo), static_cast<QWidget*>(masked),
                       static_cast<QWidget*>(date), static_cast<QWidget*>(button), static_cast<QWidget*>(forced)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(label), static_cast<QWidget*>(grid)})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(masked->isReadOnly());

    HabilitaControles(&panel, true);
    EXPECT_FALSE(inner->isReadOnly());
    EXPECT_TRUE(check->isEnabled() && memo->isEnabled() && button->isEnabled());
}

// Sends real key presses and clicks to the platform's own controls, first locked and then
// unlocked. The second round shows that the same input does work, so the first round passes
// because of the lock.
TEST(HabilitaControles, aLockedPanelOfTheKitsControlsTakesNoInput)
{
    db::Query orders;
    orders.addField("NUMERO", db::FieldType::Integer);
    orders.addField("PREVISAO", db::FieldType::Date);
    orders.openLocal();
    orders.append();
    orders.fieldByName("NUMERO").setAsInteger(7);
    orders.post();
    db::DataSource ds(&orders);

    // Declared after orders and ds, so the panel and its view are destroyed while their data
    // source still exists.
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* grid = new ui::Grid;
    auto* view = grid->createView<ui::TableView>();
    view->addColumn("NUMERO", "Número");
    view->setDataSource(&ds);
    auto* radio = new ui::RadioGroup("Frete");
    radio->setItems({"CIF", "FOB"});
    radio->setItemIndex(0);
    // Neither this nor the lookup has a data source, so locking them cannot depend on one.
    auto* date = new ui::DBDateEdit;
    auto* lookup = new ui::DBLookupComboBox;
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(radio), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(lookup)})
        layout->addWidget(w);
    panel.show();
    QApplication::setActiveWindow(&panel);
    // Keyboard focus needs an active window. Without one, the missing editor below would prove
    // nothing, so the test stops here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    HabilitaControles(&panel, false);
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(radio), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(lookup)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Gives the key press a cell to act on; otherwise no editor would open even in an unlocked
    // grid.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_9);   // a locked grid opens no editor
    EXPECT_EQ(view->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(orders.fieldByName("NUMERO").asInteger(), 7);
    // Six pixels from the left edge at half height lies on the round indicator. It is computed
    // after the panel is shown, when the button has its final height.
    const QPoint onIndicator(6, radio->button(1)->height() / 2);
    QTest::mouseClick(radio->button(1), Qt::LeftButton, {}, onIndicator);
    EXPECT_EQ(radio->itemIndex(), 0);

    HabilitaControles(&panel, true);
    EXPECT_TRUE(grid->isEnabled() && radio->isEnabled() && date->isEnabled() && lookup->isEnabled());
    // A disabled widget cannot hold the focus, so it is given again after unlocking.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_9);
    EXPECT_NE(view->findChild<QLineEdit*>(), nullptr);
    QTest::mouseClick(radio->button(1), Qt::LeftButton, {}, onIndicator);
    EXPECT_EQ(radio->itemIndex(), 1);
}

} // namespace
