// The filter builder over a real table: values written into the criterion by the field's kind, patterns,
// ranges, ordering, the hidden mode with a program condition, the test before returning, and criteria that
// try to write or run a second statement, which the engine refuses before anything runs.
#include "framework/U_FiltroGlobal.h"
#include "platform/db/Errors.h"
#include "platform/db/SelectOnly.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolButton.h"
#include "tests/framework/Fixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

// The filter wraps this text as a subquery, so the result strings expected below contain it
// unchanged.
const QString kBase = QStringLiteral("select CODIGO, RAZAO, CADASTRO, LIMITE from parceiro");

// Each test gets its own database file and an open query on parceiro. That query is what the
// builder takes its fields from, and what Filtro receives.
class Filtro : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("filtro.db")),
                             QStringLiteral("CREATE=TRUE"), QStringLiteral("USER NAME=tester")});
        database->open();
        database->execute(QStringLiteral(
            "CREATE TABLE parceiro (CODIGO INTEGER, RAZAO VARCHAR2(60), CADASTRO DATE, LIMITE NUMBER(12,2))"));
        // The rows are picked so that the conditions tell them apart: one name holds an
        // apostrophe, one has an accent, two share a date, and "Silva" stands at the start of one
        // name and the end of another.
        const struct { int code; const char* name; const char* date; double limit; } rows[] = {
            {1, "Silva Tecidos", "05/03/2024", 1500.5},
            {2, "Aviamentos D'Avila", "20/01/2023", 300},
            {3, "Casa Silva", "31/12/2024", 12.5},
            {4, "Botões Brasil", "05/03/2024", 800},
        };
        for (const auto& r : rows)
            database->execute(
                QStringLiteral("INSERT INTO parceiro VALUES (:c, :r, TO_DATE(:d, 'DD/MM/YYYY'), :l)"),
                {{QStringLiteral("c"), r.code}, {QStringLiteral("r"), QString::fromUtf8(r.name)},
                 {QStringLiteral("d"), QString::fromLatin1(r.date)}, {QStringLiteral("l"), r.limit}});
        table.setSql(kBase);
        table.open();
    }
    void TearDown() override
    {
        // Closed before the database goes, because the query is a member and outlives this reset.
        table.close();
        database.reset();
    }

    // The builder as a register prepares it, with its field lists filled (hidden run that builds nothing).
    void prepare(TF_FiltroGlobal& f)
    {
        // The memo is emptied before the run so that no criterion is tested, and after it so that
        // a test starts from nothing. The run itself opens no dialog.
        f.SQL_MAINTABLE = kBase;
        f.MemoWhere->clear();
        f.Filtro(table, true);
        f.MemoWhere->clear();
    }
    static void select(QListWidget* list, const QString& name)
    {
        // Exactly one item must match, or a misspelt field would leave the earlier selection in
        // place and the test would go on with the wrong field.
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found.first());
    }
    int rows(const QString& sql)
    {
        // Runs the built text for real, so a criterion that looks right but is not valid SQL fails
        // here too.
        db::Query q;
        q.setSql(sql);
        q.open();
        return q.recordCount();
    }
    QStringList codes(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        // Codes come in the order the query returns them, so callers either add an ordering or are
        // testing one.
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("CODIGO")).asString();
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    db::Query table;
};

TEST_F(Filtro, ComparisonsWriteEachValueByItsFieldsKind)
{
    const QString kDateError = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
    const QString kNumberError = QStringLiteral("Número Inválido!\n\rInforme somente números para este campo.");
    // The button is a pointer to member because each case makes its own form, which does not exist
    // yet when the table is built. The last column counts the rows the finished filter returns:
    // from 05/03/2024 onwards there are three, codes 1, 3 and 4.
    const struct {
        const char* field;
        ui::ToolButton* TF_FiltroGlobal::*button;
        const char* typed;
        const char* appended;   // nullptr: nothing appended
        QString message;
        int matching;
    } cases[] = {
        {"RAZAO", &TF_FiltroGlobal::SpeedButton3, "Aviamentos D'Avila", " \"RAZAO\" = 'Aviamentos D''Avila'", {}, 1},
        {"CADASTRO", &TF_FiltroGlobal::SpeedButton15, "5/3/2024",
         " \"CADASTRO\" >= TO_DATE('05/03/2024', 'DD-MM-YYYY')", {}, 3},
        {"CADASTRO", &TF_FiltroGlobal::SpeedButton3, "32/01/2024", nullptr, kDateError, 0},
        {"LIMITE", &TF_FiltroGlobal::SpeedButton14, "1.000,25", " \"LIMITE\" < 1000.25", {}, 3},
        {"LIMITE", &TF_FiltroGlobal::SpeedButton6, "12,5", " \"LIMITE\" <> 12.5", {}, 3},
        {"CODIGO", &TF_FiltroGlobal::SpeedButton16, "0 or 1=1", nullptr, kNumberError, 0},
        {"CODIGO", &TF_FiltroGlobal::SpeedButton13, "", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TF_FiltroGlobal f;
        prepare(f);
        select(f.ListFieldWhere, QString::fromLatin1(c.field));
        // While this object lives it answers the input boxes and records what was shown, so it
        // must exist, with its answer queued, before the click.
        ui::ScriptedMessages msgs;
        msgs.input(QString::fromUtf8(c.typed));
        QTest::mouseClick(f.*c.button, Qt::LeftButton);
        if (!c.appended) {
            EXPECT_TRUE(f.MemoWhere->toPlainText().isEmpty());
            // An empty answer is taken as giving up: the input box is the only thing shown. Text
            // that does not fit the field's kind, such as "0 or 1=1" for a number, gives an error
            // instead, and in both cases the memo stays empty.
            if (c.message.isEmpty())
                EXPECT_EQ(msgs.shown().size(), 1);   // the input box only
            else
                EXPECT_EQ(msgs.last().text, c.message);
            continue;
        }
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString::fromUtf8(c.appended));
        // The handler is called directly since the form is not shown. It leaves the wrapped SELECT
        // in ResultCommand. For "1.000,25" the grouping dot is dropped and the comma becomes a
        // point, so limits under 1000.25 are found: 300, 12.5 and 800.
        f.B_OKClick();
        EXPECT_EQ(rows(f.ResultCommand), c.matching);
    }
}

TEST_F(Filtro, WithoutAFieldNothingIsAppended)
{
    TF_FiltroGlobal f;
    prepare(f);
    ui::ScriptedMessages msgs;
    msgs.input(QStringLiteral("1"));
    // The comparison asks for its value first and only then finds that no field is selected, so
    // two texts are recorded. The range button below checks the field first and adds just one.
    QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(msgs.last().text, QStringLiteral("Selecione um campo disponível!"));
    EXPECT_EQ(msgs.last().kind, ui::MsgKind::Error);
    QTest::mouseClick(f.SpeedButton12, Qt::LeftButton);
    EXPECT_EQ(msgs.texts().size(), 3);   // input box, message, message: the range asks nothing
    // Caught by hand because the message is compared as well as the throw.
    try {
        f.ExpressaoLike(2);
        FAIL() << "a pattern without a field must fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Nenhum campo foi selecionado !"));
    }
    EXPECT_TRUE(f.MemoWhere->toPlainText().isEmpty());
}

TEST_F(Filtro, PatternsAndRanges)
{
    // A case lists one typed text for each input box, so ranges have two. The expected rows are
    // given as codes, not counts, to show that the pattern or range picked the right ones.
    const struct {
        ui::ToolButton* TF_FiltroGlobal::*button;
        const char* field;
        QStringList typed;
        const char* appended;
        QStringList matching;
    } cases[] = {
        {&TF_FiltroGlobal::SpeedButton7, "RAZAO", {"  Casa "}, " \"RAZAO\" like 'Casa%'", {"3"}},
        {&TF_FiltroGlobal::SpeedButton11, "RAZAO", {"D'A"}, " \"RAZAO\" like '%D''A%'", {"2"}},
        {&TF_FiltroGlobal::SpeedButton10, "RAZAO", {"Silva"}, " \"RAZAO\" like '%Silva'", {"3"}},
        // Patterns are quoted whatever the field.
        {&TF_FiltroGlobal::SpeedButton7, "CODIGO", {"4"}, " \"CODIGO\" like '4%'", {"4"}},
        {&TF_FiltroGlobal::SpeedButton12, "CADASTRO", {"01/01/2024", "05/03/2024"},
         " \"CADASTRO\" BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('05/03/2024', 'DD-MM-YYYY')",
         {"1", "4"}},
        {&TF_FiltroGlobal::SpeedButton12, "LIMITE", {"300", "1.500,5"}, " \"LIMITE\" BETWEEN 300 AND 1500.5",
         {"1", "2", "4"}},
        {&TF_FiltroGlobal::SpeedButton12, "RAZAO", {"", ""}, " \"RAZAO\" BETWEEN '' AND ''", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appended);
        TF_FiltroGlobal f;
        prepare(f);
        select(f.ListFieldWhere, QString::fromLatin1(c.field));
        ui::ScriptedMessages msgs;
        // The answers are queued before the click, in the order the boxes will ask: lower bound,
        // then upper.
        for (const QString& t : c.typed)
            msgs.input(t);
        QTest::mouseClick(f.*c.button, Qt::LeftButton);
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString::fromUtf8(c.appended));
        f.B_OKClick();
        // The added ordering makes the comparison independent of how the rows are stored. BETWEEN
        // takes in both ends: 300 and 1500.5 bring codes 2 and 1 along with 4, and the date range
        // ends on the day that codes 1 and 4 share. "  Casa " is trimmed before '%' is added, so
        // it finds code 3.
        EXPECT_EQ(codes(f.ResultCommand + QStringLiteral(" order by codigo")).join(','), c.matching.join(','));
    }

    // An empty date in a range is refused like any invalid date.
    TF_FiltroGlobal f;
    prepare(f);
    select(f.ListFieldWhere, QStringLiteral("CADASTRO"));
    ui::ScriptedMessages msgs;
    // Two empty answers, one for each bound. Text fields accept empty bounds, as in the last case
    // above, but an empty date cannot be written as TO_DATE.
    msgs.input(QString()).input(QString());
    QTest::mouseClick(f.SpeedButton12, Qt::LeftButton);
    EXPECT_TRUE(f.MemoWhere->toPlainText().isEmpty());
    EXPECT_EQ(msgs.last().text, QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
}

TEST_F(Filtro, ShownDialogBuildsCriterionAndOrdering)
{
    TF_FiltroGlobal f;
    f.SQL_MAINTABLE = kBase;
    f.setOrdemCommaText(QStringLiteral("\"CADASTRO\""));   // a title click's ordering, as the register keeps it
    QString result;
    // Filtro blocks while its dialog is open, so the steps are registered first and run inside it.
    // The call that opens the dialog comes after this block.
    whenModal([&](QWidget*) {
        // Of the four columns, the one taken from the ordering text set above is no longer on
        // offer.
        EXPECT_EQ(f.ListFieldOrder->count(), 3);   // CADASTRO is already chosen
        EXPECT_EQ(f.ListFieldWhere->item(0)->text(), QStringLiteral("CADASTRO"));   // sorted
        ui::ScriptedMessages msgs;
        msgs.input(QStringLiteral("2000"));
        select(f.ListFieldWhere, QStringLiteral("LIMITE"));
        QTest::mouseClick(f.SpeedButton14, Qt::LeftButton);
        // This button adds AND, and SpeedButton8 below adds OR. They go in between the
        // comparisons, because the builder puts in no connector by itself.
        QTest::mouseClick(f.SpeedButton9, Qt::LeftButton);
        msgs.input(QStringLiteral("Aviamentos"));
        select(f.ListFieldWhere, QStringLiteral("RAZAO"));
        QTest::mouseClick(f.SpeedButton7, Qt::LeftButton);
        QTest::mouseClick(f.SpeedButton8, Qt::LeftButton);
        msgs.input(QStringLiteral("Botões"));
        // RAZAO is still selected from the step before, so only a new answer is needed.
        QTest::mouseClick(f.SpeedButton7, Qt::LeftButton);

        // Ordering: CADASTRO moves to the end descending; then CODIGO ascending.
        f.ListFieldOrderSelect->setCurrentRow(0);
        // Removing the field puts it back in the list of available ones, from which it is chosen
        // again. It has to leave first, since its direction is fixed when it is added.
        QTest::mouseClick(f.B_Remove, Qt::LeftButton);
        select(f.ListFieldOrder, QStringLiteral("CADASTRO"));
        // The box is read at the moment a field is added. It is cleared again before CODIGO, which
        // would otherwise be descending too.
        f.ckDesc->setChecked(true);
        QTest::mouseClick(f.B_adiciona, Qt::LeftButton);
        f.ckDesc->setChecked(false);
        select(f.ListFieldOrder, QStringLiteral("CODIGO"));
        QTest::mouseClick(f.B_adiciona, Qt::LeftButton);
        // An item with a space is quoted as a whole in the comma text. In the final SQL the quotes
        // go round the field name only, followed by desc.
        EXPECT_EQ(f.ordemCommaText(), QStringLiteral("\"CADASTRO desc\",CODIGO"));
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    result = f.Filtro(table, false);
    EXPECT_EQ(result, QStringLiteral("SELECT * FROM ( ") + kBase +
                          QStringLiteral(") X where ( \"LIMITE\" < 2000 AND  \"RAZAO\" like 'Aviamentos%' OR  "
                                         "\"RAZAO\" like 'Botões%')/* Clausula ORDER BY */ order by \"CADASTRO\" "
                                         "desc,CODIGO"));
    // AND binds before OR, so the criterion reads as (limit under 2000 and Aviamentos) or Botões,
    // which gives codes 2 and 4. The later date comes first: 05/03/2024 for 4, then 20/01/2023 for
    // 2.
    EXPECT_EQ(codes(result), (QStringList{"4", "2"}));
    // The caller's query is left marked as read-only, so the built text cannot be used in it to
    // write.
    EXPECT_TRUE(db::isSelectOnly(table));
}

TEST_F(Filtro, RestoreClearCancelAndRefusedCriteria)
{
    TF_FiltroGlobal f;
    f.SQL_MAINTABLE = kBase;
    // Set before the dialog opens, this is the criterion that the restore button brings back after
    // the clear button has emptied the memo.
    f.MemoWhere->setPlainText(QStringLiteral("\"CODIGO\" = 1"));
    const QString current = table.sqlText();
    whenModal([&](QWidget*) {
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(f.MemoWhere->toPlainText().isEmpty());
        QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral("\"CODIGO\" = 1"));

        // Two comparisons without a connector: the test refuses them and the dialog stays open.
        ui::ScriptedMessages msgs;
        f.MemoWhere->setPlainText(QStringLiteral(" \"CODIGO\" = 1 \"CODIGO\" = 2"));
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
        ASSERT_EQ(msgs.texts().size(), 1);
        EXPECT_TRUE(msgs.last().text.startsWith(
            QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r")));
        // The fixed text is 69 characters long, so a longer message means that something was added
        // after it.
        EXPECT_GT(msgs.last().text.size(), 75);   // the database's own message follows
        EXPECT_TRUE(f.isVisible());
        QTest::mouseClick(f.B_Cancela, Qt::LeftButton);
    });
    // Cancelling returns the query's present SQL, so a caller can assign the result without
    // checking how the dialog was closed.
    EXPECT_EQ(f.Filtro(table, false), current);
}

TEST_F(Filtro, HiddenModeWrapsAndAddsTheProgramsCondition)
{
    // The program's condition is joined to the user's with AND, each in its own parentheses, so
    // that an OR inside one cannot widen the other. With both present only code 2 is left. When
    // both are empty there is no where at all.
    const struct {
        const char* criterio;
        const char* extra;
        const char* where;
        int matching;
    } cases[] = {
        {"", "", "", 4},
        {"\"CODIGO\" > 1", "", " where (\"CODIGO\" > 1)", 3},
        {"", "CODIGO <= 2", " where (CODIGO <= 2)", 2},
        {"\"CODIGO\" > 1", "CODIGO <= 2", " where (\"CODIGO\" > 1) AND (CODIGO <= 2)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TF_FiltroGlobal f;
        f.SQL_MAINTABLE = kBase;
        f.CONDICAO_EXTRA = QString::fromLatin1(c.extra);
        f.MemoWhere->setPlainText(QString::fromLatin1(c.criterio));
        const QString result = f.Filtro(table, true);
        EXPECT_EQ(result, QStringLiteral("SELECT * FROM ( ") + kBase + QStringLiteral(") X") + QString::fromLatin1(c.where));
        EXPECT_EQ(rows(result), c.matching);
    }

    // A parameter of the grid's query is carried to the test and handed back.
    db::Query withParam;
    withParam.setSql(QStringLiteral("select codigo, razao from parceiro where codigo >= :minimo"));
    // The builder runs the criterion as a test, and the wrapped SQL still holds :minimo, so that
    // run needs the value as well.
    withParam.paramByName(QStringLiteral("minimo")).setAsInteger(3);
    withParam.open();
    TF_FiltroGlobal f;
    f.SQL_MAINTABLE = withParam.sqlText();
    f.MemoWhere->setPlainText(QStringLiteral("\"RAZAO\" like '%Silva%'"));
    const QString result = f.Filtro(withParam, true);
    // An ASSERT, since the next lines read the first element.
    ASSERT_EQ(f.ParametersCount, 1);
    EXPECT_EQ(f.ParametersValues[0].Name.toLower(), QStringLiteral("minimo"));
    EXPECT_EQ(f.ParametersValues[0].Value.toInt(), 3);
    withParam.setSql(result);
    // The wrapped text is new SQL for this query, so its parameter is given again before opening.
    withParam.paramByName(QStringLiteral("minimo")).setAsInteger(3);
    withParam.open();
    EXPECT_EQ(withParam.recordCount(), 1);   // "Casa Silva"; "Silva Tecidos" is below the minimum
}

TEST_F(Filtro, CriteriaThatWriteOrRunASecondStatementAreRefused)
{
    // Each text closes the parenthesis that the builder opens around the criterion and ends the
    // statement, so that what follows would be a second one. The last also opens a new
    // parenthesis, to pair with the one the builder adds at the end.
    const char* criteria[] = {
        "1=1); DELETE FROM parceiro; --",
        "1=1) X; UPDATE parceiro SET razao = 'x' WHERE (1=1",
        "1=1) X; DROP TABLE parceiro; SELECT * FROM (SELECT 1 A",
    };
    for (const char* c : criteria) {
        SCOPED_TRACE(c);
        TF_FiltroGlobal f;
        f.SQL_MAINTABLE = kBase;
        f.MemoWhere->setPlainText(QString::fromLatin1(c));
        ui::ScriptedMessages msgs;
        // The user sees the ordinary filter error once, and the Abort then stops the caller from
        // getting any SQL back.
        EXPECT_THROW(f.Filtro(table, true), db::Abort);
        ASSERT_EQ(msgs.texts().size(), 1);
        EXPECT_TRUE(msgs.last().text.startsWith(QStringLiteral("Erro no filtro!")));
    }
    // One read covers all three texts: a deleted row, a name changed to 'x' or a dropped table
    // would each make it differ.
    EXPECT_EQ(codes(QStringLiteral("select codigo from parceiro where razao <> 'x' order by codigo")),
              (QStringList{"1", "2", "3", "4"}));
}

// The engine's side of the rule, for any query that holds user-built text.
TEST_F(Filtro, SelectOnlyQueriesRefuseEverythingButOneRead)
{
    // The first word alone does not settle it: a comment can come before the verb, a WITH can lead
    // into a DELETE, and a SELECT can be followed by another statement.
    const char* refused[] = {
        "DELETE FROM parceiro",
        "/* a comment first */ update parceiro set limite = 0",
        "WITH x AS (SELECT 1) DELETE FROM parceiro",
        "select * from parceiro; delete from parceiro",
        "INSERT INTO parceiro SELECT * FROM parceiro",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        db::Query q;
        // Marked before the SQL is set, so the rule has to hold for text assigned later. Both ways
        // of running the query are tried, because a write could go through either.
        db::setSelectOnly(q, true);
        q.setSql(QString::fromLatin1(sql));
        EXPECT_THROW(q.open(), db::DatabaseError);
        EXPECT_THROW(q.execSql(), db::DatabaseError);
    }
    // A delete would leave fewer rows, the update would bring the limits to 0 and the insert would
    // double the count, so four rows above 0 rules out each of them.
    EXPECT_EQ(rows(QStringLiteral("select * from parceiro where limite > 0")), 4);

    db::Query q;
    db::setSelectOnly(q, true);
    // The accepted side: a leading comment and a nested SELECT are still one read, so the rule
    // must not refuse them.
    q.setSql(QStringLiteral("-- a read\nselect * from parceiro where codigo in (select codigo from parceiro)"));
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
}

} // namespace
