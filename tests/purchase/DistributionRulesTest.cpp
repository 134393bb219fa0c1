// Which commitments, accounts and cost objects an item's distribution accepts, on both chart settings, and
// the amount checks of its rows against the item's total.
#include "DistributionFixture.h"
#include "platform/db/Query.h"
#include "purchase/DistributionRules.h"

using namespace purchasetest;
using namespace purchase::distrib;

namespace {

// Calls the distribution rules directly, with no screen open, mostly through tables of cases that
// print their data when one fails. The fixture tests read accounts, materials and cost objects
// from the database; the DistributionAmounts tests are plain arithmetic and message texts. The
// rules build on one another: the item's application type and the chart setting choose a check,
// the check decides which commitments pass, and the account then decides what happens to the cost
// object. The amounts are tested at three moments: when a row is entered, when the item is saved
// and when the screen closes.
class DistributionRulesTest : public DistributionFixture {};

// Type "A" and an empty type give the material group check whatever the chart setting tried here.
// The setting matters for type "E": 0 gives UserCommitment, 1 gives CompanyAccount.
TEST_F(DistributionRulesTest, TheItemAndTheChartSettingChooseTheCheck)
{
    const struct {
        const char* tipo;
        int unified;
        CommitmentCheck expected;
    } cases[] = {
        {"A", 0, CommitmentCheck::MaterialGroup}, {"A", 1, CommitmentCheck::MaterialGroup},
        {"", 1, CommitmentCheck::MaterialGroup},  {"E", 0, CommitmentCheck::UserCommitment},
        {"E", 1, CommitmentCheck::CompanyAccount},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commitmentCheckFor(QString::fromLatin1(c.tipo), c.unified), c.expected) << c.tipo << c.unified;
}

// The same commitment can pass one check and fail another: 105 is accepted for material 50, yet
// refused as revenue by the two checks that go by company.
TEST_F(DistributionRulesTest, CommitmentsAcceptedByEachCheck)
{
    // Material is 0 where the check goes by company, and empresa is 0 where it goes by material.
    // Commitment 102 passes for company 2 through its head company but fails for company 3, so the
    // fallback to another company's account is not general.
    const struct {
        CommitmentCheck check;
        double empenho, material, empresa;
        bool accepted;
        const char* why;
    } cases[] = {
        {CommitmentCheck::MaterialGroup, 101, 20, 0, true, "listed for the group"},
        {CommitmentCheck::MaterialGroup, 102, 20, 0, true, "listed for the group"},
        {CommitmentCheck::MaterialGroup, 104, 20, 0, false, "not listed for the group"},
        {CommitmentCheck::MaterialGroup, 101, 40, 0, true, "the group's own commitment"},
        {CommitmentCheck::MaterialGroup, 102, 40, 0, false, "the group names another one"},
        {CommitmentCheck::MaterialGroup, 105, 50, 0, true, "every consumption account, any group type"},
        {CommitmentCheck::MaterialGroup, 103, 50, 0, false, "inactive"},
        {CommitmentCheck::MaterialGroup, 101, 99, 0, false, "unknown material"},
        {CommitmentCheck::CompanyAccount, 101, 0, 1, true, "analytic account of the company"},
        {CommitmentCheck::CompanyAccount, 102, 0, 2, true, "account of the branch's head company"},
        {CommitmentCheck::CompanyAccount, 106, 0, 1, false, "account with children"},
        {CommitmentCheck::CompanyAccount, 103, 0, 1, false, "inactive"},
        {CommitmentCheck::CompanyAccount, 104, 0, 1, false, "not financial"},
        {CommitmentCheck::CompanyAccount, 105, 0, 1, false, "revenue group"},
        {CommitmentCheck::CompanyAccount, 102, 0, 3, false, "no account in that company"},
        {CommitmentCheck::CompanyAccount, 101, 0, 3, true, "the other company's own account"},
        {CommitmentCheck::UserCommitment, 101, 0, 1, true, "through a cost object of the user"},
        {CommitmentCheck::UserCommitment, 107, 0, 1, false, "only through a cost object the user lacks"},
        {CommitmentCheck::UserCommitment, 103, 0, 1, false, "inactive"},
        {CommitmentCheck::UserCommitment, 104, 0, 1, false, "not financial"},
        {CommitmentCheck::UserCommitment, 105, 0, 1, false, "revenue group"},
        {CommitmentCheck::UserCommitment, 101, 0, 3, false, "not charged in that company"},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the reason printed tells which
    // one broke.
    for (const auto& c : cases)
        EXPECT_EQ(commitmentAccepted(c.check, c.empenho, c.material, c.empresa), c.accepted)
            << c.empenho << " / " << c.why;
}

// The messages are compared letter for letter, so a change of wording in the rules has to be made
// here too.
TEST_F(DistributionRulesTest, EachCheckHasItsOwnRefusal)
{
    EXPECT_EQ(commitmentRefusal(CommitmentCheck::MaterialGroup),
              QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no "
                             "grupo famila deste material! Verifique o cadastro de Conta Contábil!"));
    EXPECT_EQ(commitmentRefusal(CommitmentCheck::CompanyAccount),
              QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                             "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!"));
    EXPECT_EQ(commitmentRefusal(CommitmentCheck::UserCommitment),
              QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
                             "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
}

TEST_F(DistributionRulesTest, LookupOfTheMaterialGroupListsOnlyExpenseAndInvestmentCommitments)
{
    db::Query q;
    // The statement comes as a list of lines, with the material as a named placeholder in the
    // text.
    QStringList sql = commitmentLookupSql(CommitmentCheck::MaterialGroup);
    // The material is written into the text before setSql, so no parameter of that name is left to
    // bind.
    for (QString& l : sql)
        l.replace(QStringLiteral(":codigo_material"), QStringLiteral("50"));
    q.setSql(sql);
    // % is SQL's match-anything pattern: the list is not narrowed by a search word.
    q.paramByName(QStringLiteral("wordsearch")).setAsString(QStringLiteral("%"));
    q.open();
    QStringList codes;
    // Fields count from 0, so this reads the second column. The first one holds the description.
    for (; !q.eof(); q.next())
        codes << q.field(1).asString();
    // The order of the rows is not under test. The codes have three digits each, so sorting them
    // as text also sorts them by number.
    codes.sort();
    // 105 passes the exit check of the same material, but its group is revenue.
    EXPECT_EQ(codes, (QStringList{"101", "102", "104", "106", "107"}));
}

// readAccount tells whether the account has a cost centre and how its objects stand, and
// costObjectField turns that into one of three outcomes. Fixed also needs the object's code,
// Editable leaves the choice to the user, and Cleared means that no object belongs in the row.
TEST_F(DistributionRulesTest, TheAccountDecidesTheCostObject)
{
    const struct {
        double empenho, empresa;
        CostObjectField field;
        // An empty QVariant stands for no object code, expected in the cases that are not Fixed.
        QVariant objeto;
        const char* why;
    } cases[] = {
        {101, 1, CostObjectField::Fixed, 11, "cost centre and exactly one object"},
        {101, 2, CostObjectField::Fixed, 11, "the branch reads its head company's account"},
        {102, 1, CostObjectField::Editable, QVariant(), "cost centre and two objects"},
        {107, 1, CostObjectField::Cleared, QVariant(), "no cost centre"},
        {101, 3, CostObjectField::Cleared, QVariant(), "the other company's account has no cost centre"},
        {999, 1, CostObjectField::Cleared, QVariant(), "no such account"},
    };
    for (const auto& c : cases) {
        // The commitment comes first here and the company second, while accountValidForCompany
        // takes them the other way round. Both are doubles, so a swap would still compile.
        const Account a = readAccount(c.empenho, c.empresa);
        EXPECT_EQ(costObjectField(a.possuiCentroCusto, a.possuiObjetoCusto), c.field) << c.why;
        // A null code is compared as an empty QVariant, because toInt() would turn it into 0 and
        // make it look like a code.
        EXPECT_EQ(a.codigoObjetoCusto.isNull() ? QVariant() : QVariant(a.codigoObjetoCusto.toInt()), c.objeto) << c.why;
    }
    EXPECT_EQ(readAccount(101, 1).descricao.toString(), QStringLiteral("Producao"));
    // Cost centre with no linked object: the user chooses any.
    EXPECT_EQ(costObjectField(1, 0), CostObjectField::Editable);
}

// Two checks that need no screen: whether a cost object goes with an account, and whether an
// account may be used in a company.
TEST_F(DistributionRulesTest, RowChecksOfTheUnifiedChart)
{
    // The account is given here by a number such as 3, not by a commitment code such as 101.
    // Object 12 passes with account 3 and fails with account 2, so it is the pair that counts.
    // Object 0, meaning none chosen, fails.
    const struct {
        double conta, objeto;
        bool allowed;
    } objects[] = {{3, 12, true}, {3, 11, true}, {3, 13, false}, {2, 12, false}, {3, 0, false}};
    for (const auto& c : objects)
        EXPECT_EQ(costObjectAllowedForAccount(c.conta, c.objeto), c.allowed) << c.conta << "/" << c.objeto;

    // The company comes first in these pairs. 102 is valid for company 2 but not for company 3, as
    // in the CompanyAccount check above.
    const struct {
        double empresa, empenho;
        bool valid;
    } accounts[] = {{1, 101, true}, {2, 102, true}, {1, 106, false}, {1, 103, false}, {1, 104, false},
                    {1, 105, false}, {3, 102, false}};
    for (const auto& c : accounts)
        EXPECT_EQ(accountValidForCompany(c.empresa, c.empenho), c.valid) << c.empresa << "/" << c.empenho;
}

// A code that is not in the register gives the status Missing instead of an error, and Missing and
// Inactive have warnings of their own.
TEST_F(DistributionRulesTest, CostObjectRegister)
{
    EXPECT_EQ(readCostObject(11).status, CostObjectStatus::Active);
    EXPECT_EQ(readCostObject(11).descricao, QStringLiteral("Producao"));
    EXPECT_EQ(readCostObject(13).status, CostObjectStatus::Inactive);
    EXPECT_EQ(readCostObject(99).status, CostObjectStatus::Missing);
    EXPECT_EQ(costObjectWarning(CostObjectStatus::Inactive), QStringLiteral("\"Objeto de Custo\" não ativado!"));
    EXPECT_EQ(costObjectWarning(CostObjectStatus::Missing), QStringLiteral("\"Objeto de Custo\" não encontrado!"));
}

// A row may take what is left plus what it held before, compared in whole cents. With 5 left and
// 10 held the limit is 15, so 15.00 passes and 15.01 does not. With -3 left and 10 held it is 7,
// so 5 passes and 8 does not.
TEST(DistributionAmounts, RowValueAgainstWhatIsLeft)
{
    // An empty text means that the row is accepted.
    const QString ok;
    const struct {
        // A QVariant, so that a field left empty can be tested apart from 0. Both get the same
        // refusal.
        QVariant valor;
        double aDistribuir, antigo;
        QString refusal;
    } cases[] = {
        {QVariant(), 10, 0, msg::valorMaiorQueZero},
        {0.0, 10, 0, msg::valorMaiorQueZero},
        {-1.0, 10, 0, msg::valorMaiorQueZero},
        {10.004, 10, 0, ok},                           // whole cents: 10.00
        {10.006, 10, 0, msg::valorUltrapassado},       // 10.01
        {15.0, 5, 10, ok},                             // an edit may grow by what is left
        {15.01, 5, 10, msg::valorUltrapassado},
        {4.0, 0, 10, ok},                              // editing down always passes
        {5.0, -3, 10, ok},                             // total lowered: a reduction of the excess passes
        {8.0, -3, 10, msg::valorUltrapassado},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowValueRefusal(c.valor, c.aDistribuir, c.antigo), c.refusal)
            << c.valor.toString().toStdString() << " " << c.aDistribuir << " " << c.antigo;
}

// Differences below half a cent do not count: 100.004 matches 100, while 33.335 against 33.33 and
// a whole cent do not match.
TEST(DistributionAmounts, SumAgainstTheItemTotal)
{
    EXPECT_TRUE(sumMatchesTotal(100.0, 100.0));
    EXPECT_TRUE(sumMatchesTotal(60.0 + 40.0, 100.0));
    EXPECT_FALSE(sumMatchesTotal(100.0, 99.99));
    EXPECT_TRUE(sumMatchesTotal(100.004, 100.0));
    EXPECT_TRUE(sumMatchesTotal(0.001, 0.0));
    EXPECT_FALSE(sumMatchesTotal(33.335, 33.33));
    // The item's total is passed as a number and formatted by the function; the distributed sum
    // arrives already formatted. The apostrophe at the end belongs to the expected text.
    EXPECT_EQ(divergenceMessage(1234.5, QStringLiteral("1.234,00")),
              QStringLiteral("Valor da distribuição divergente!\nValor do Item: 1.234,50 , Valor distribuido: 1.234,00'"));
}

// The first argument is what has been distributed, the second what is left; a negative rest means
// too much was distributed. A rest of 0.004 is under a cent and counts as even.
TEST(DistributionAmounts, BalanceWhenClosing)
{
    EXPECT_EQ(closingBalance(0, 800), Balance::Even);   // nothing distributed never blocks
    EXPECT_EQ(closingBalance(800, 0.004), Balance::Even);
    EXPECT_EQ(closingBalance(799.99, 0.01), Balance::Remaining);
    EXPECT_EQ(closingBalance(801, -1), Balance::Exceeded);
    EXPECT_EQ(closingMessage(Balance::Remaining, 799.99, 0.01),
              QStringLiteral("Ainda existe valor a ser distribuído ...\nDistribuído  =>799.99\nA Distribuir =>0.01"));
    // The excess is shown without its sign and in whole units, with a point between the thousands:
    // -1234.5 becomes 1.235.
    EXPECT_EQ(closingMessage(Balance::Exceeded, 2034.5, -1234.5),
              QStringLiteral("Valor a ser distribuído foi ultrapassado...\nDistribuído  =>2034.5\nValor passado =>1.235"));
    // Sums of the database are shown in cents.
    EXPECT_EQ(closingMessage(Balance::Remaining, 799.99, 800 - 799.99),
              QStringLiteral("Ainda existe valor a ser distribuído ...\nDistribuído  =>799.99\nA Distribuir =>0.01"));
    // The excess is padded to at least three digits, so -5 is shown as 005.
    EXPECT_EQ(closingMessage(Balance::Exceeded, 805, -5), QStringLiteral("Valor a ser distribuído foi ultrapassado...\n"
                                                                        "Distribuído  =>805\nValor passado =>005"));
}

} // namespace
