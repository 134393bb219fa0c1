#pragma once
// Rules of an item's financial distribution: which commitments (or, under a unified chart of accounts,
// which accounts) an item may be charged to, how an account decides the cost object, the cost-object
// register check, and the amount checks of the distribution rows against the item's total.
// The statements run on "Data_Base"; everything else is plain arithmetic so it can be checked on its own.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace purchase::distrib {

namespace msg {
extern const QString valorMaiorQueZero;
extern const QString valorUltrapassado;
extern const QString objetoNaoPermitido;
extern const QString contaInvalida;
extern const QString excluirDistribuicao;
extern const QString advertencia;   // caption of the row and closing boxes
extern const QString atencao;       // caption of the save/exit divergence box
} // namespace msg

// --- commitments ----------------------------------------------------------------------------------------

// Which statement decides whether a commitment is acceptable.
enum class CommitmentCheck {
    MaterialGroup,    // item of direct application: commitments the material's group allows
    CompanyAccount,   // stock item under a unified chart: analytic financial accounts of the company
    UserCommitment,   // stock item otherwise: financial commitments the connected user may charge
};

CommitmentCheck commitmentCheckFor(const QString& tipoAplicacao, int planoContasUnificado);
// The check statement: parameter :empenho and, by case, :codigo_material or :empresa.
QStringList commitmentCheckSql(CommitmentCheck check);
// The same statement for the word-search lookup (:wordsearch on the description instead of :empenho);
// for the material's group only commitments of expense or investment groups are listed.
QStringList commitmentLookupSql(CommitmentCheck check);
bool commitmentAccepted(CommitmentCheck check, double empenho, double material, double empresa);
// The warning shown when the check finds nothing.
QString commitmentRefusal(CommitmentCheck check);

// --- accounts (unified chart) ----------------------------------------------------------------------------

// The account behind a commitment code for a company (or the head company of a branch): its cost-centre
// flag, how many cost objects are linked to it and the one linked object when there is exactly one.
QStringList accountSql();

struct Account {
    bool found = false;
    int possuiCentroCusto = 0;
    int possuiObjetoCusto = 0;
    QVariant codigoObjetoCusto;   // the one linked object, else null
    QVariant descricao;           // its description
    QVariant codigoContaContabil;
};
Account readAccount(double empenho, double empresa);

// What an account makes of the row's cost object.
enum class CostObjectField {
    Fixed,      // taken from the account's only linked object, not editable
    Editable,   // the user chooses (any active object, or one of the account's)
    Cleared,    // the account takes no cost object
};
CostObjectField costObjectField(int possuiCentroCusto, int possuiObjetoCusto);

// Cost objects listed by the lookup: the account's linked ones when it has several, else every active one.
QStringList costObjectLookupSql(const QVariant& codigoContaContabil);

// Statement run when a row is stored: the object is active and linked to the account.
bool costObjectAllowedForAccount(double codigoContaContabil, double codigoObjetoCusto);
// Statement run when a row is stored: an active, financial, analytic account of an expense or investment
// group that belongs to the company or to its head company.
bool accountValidForCompany(double empresa, double empenho);

// --- cost objects ----------------------------------------------------------------------------------------

enum class CostObjectStatus { Active, Inactive, Missing };
struct CostObject {
    CostObjectStatus status = CostObjectStatus::Missing;
    QString descricao;
};
CostObject readCostObject(double codigo);
// The text of the ".:: Advertência ::." box for an inactive or unknown object (empty when active).
QString costObjectWarning(CostObjectStatus status);

// --- amounts -----------------------------------------------------------------------------------------------

// Why a row of value valor may not be stored while aDistribuir is still to be distributed and the row held
// valorAntigo before the edit (0 for a new row); empty when it may. Amounts are compared in whole cents.
QString rowValueRefusal(const QVariant& valor, double aDistribuir, double valorAntigo);

// Save and exit of the item: the item's total, as cents, against the database's sum of the rows rounded
// to cents.
bool sumMatchesTotal(double valorTotal, double somaArredondada);
QString divergenceMessage(double valorTotal, const QString& valorFormatado);

// Closing the item screen with rows stored: what is still to distribute, or how much too much.
enum class Balance { Even, Remaining, Exceeded };
Balance closingBalance(double distribuido, double aDistribuir);
QString closingMessage(Balance balance, double distribuido, double aDistribuir);

// Shortest decimal text of a number (C notation), as the database hands totals over.
QString plainNumber(double v);

} // namespace purchase::distrib
