/*
 * Supplies the queries, checks and messages for distributing an item's value over commitments and
 * cost objects. commitmentCheckFor chooses one of three checks, and a single builder then yields
 * both the statement that validates a code and the one that lists the choices. The counts read by
 * readAccount decide in costObjectField how the cost object is entered. Amounts are brought to
 * cents before they are weighed against each other. Nothing is kept between calls: each reader
 * opens its own query and returns plain values.
 */
#include "purchase/DistributionRules.h"
#include "purchase/SqlLines.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Field.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <cmath>

namespace purchase::distrib {

namespace msg {
const QString valorMaiorQueZero = QStringLiteral("O Valor deve ser maior do que 0 (zero).");
const QString valorUltrapassado = QStringLiteral("Valor a ser distribuído foi ultrapassado !");
const QString objetoNaoPermitido =
    QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
const QString contaInvalida = QStringLiteral(
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
    "configurá-la no cadastro de Plano de Contas! ");
const QString excluirDistribuicao =
    QStringLiteral("Esta alteração irá excluir a distribuição financeira! Deseja continuar?");
const QString advertencia = QStringLiteral(".:: Advertência ::.");
const QString atencao = QStringLiteral("Atenção");
} // namespace msg

namespace {

// The company's own accounts and those of the head company it is a branch of.
QString companyCondition(const char* alias, const char* param)
{
    // The outer parentheses keep the OR together once this is appended to a WHERE clause; without
    // them the second half would bypass the other conditions. The parameter occurs twice in the
    // text but is set once, by name.
    return QStringLiteral("   AND (%1.codigo_empresa = :%2 OR %1.codigo_empresa IN (SELECT fl.codigo_empresa"
                          " FROM orvik_fis.filial fl WHERE fl.codigo_empresa_filial = :%2))")
        .arg(QLatin1String(alias), QLatin1String(param));
}

// One branch of the material-group statement; match is the condition on the commitment.
QStringList groupBranch(int rule, const QString& match, bool lookup)
{
    QStringList sql = lines({"SELECT DISTINCT p.descricao \"Descrição\", p.Codigo_Empenho \"Conta Contábil\""});
    QString from = QStringLiteral("  FROM orvik_ger.empenho p, orvik_mat.grupo g, orvik_mat.material m");
    if (rule == 2)
        from += QStringLiteral(", orvik_mat.grupo_objeto_empenho goe");
    // This table and its join further down go together: the table alone would pair each row with
    // every group, and the condition alone would name an unknown alias.
    if (lookup)
        from += QStringLiteral(", orvik_ger.grupo_empenho ge");
    sql << from;
    sql << lines({" WHERE g.codigo_familia = m.codigo_familia", "   AND g.codigo_grupo = m.codigo_grupo"});
    switch (rule) {
    case 1:
        sql << lines({"   AND g.codigo_empenho = p.codigo_empenho", "   AND g.codigo_empenho IS NOT NULL",
                      "   AND g.permite_todas_contas_consumo = 0"});
        break;
    case 2:
        sql << lines({"   AND g.codigo_empenho IS NULL", "   AND g.permite_todas_contas_consumo = 0",
                      "   AND goe.codigo_familia = g.codigo_familia", "   AND goe.codigo_grupo = g.codigo_grupo",
                      "   AND goe.codigo_empenho = p.codigo_empenho"});
        break;
    default:
        // Nothing ties p to the group here, so each active commitment that meets match is
        // returned.
        sql << lines({"   AND g.permite_todas_contas_consumo = 1"});
        break;
    }
    if (lookup)
        sql << lines({"   AND p.codigo_grupo_empenho = ge.codigo_grupo_empenho", "   AND ge.tipo IN ('D','I')"});
    sql << lines({"   AND p.ativo = 1", "   AND m.codigo_material = :codigo_material"});
    sql << match;
    return sql;
}

QStringList commitmentSql(CommitmentCheck check, const QString& match, bool lookup)
{
    switch (check) {
    case CommitmentCheck::MaterialGroup: {
        QStringList sql = lines({"SELECT /*PRG# 5049*/ TMP.\"Descrição\", TMP.\"Conta Contábil\"", "  FROM ("});
        // Each branch repeats match with the same parameter name, so the caller still sets it
        // once. UNION also removes rows that several branches return.
        sql << groupBranch(1, match, lookup) << QStringLiteral("UNION") << groupBranch(2, match, lookup)
            << QStringLiteral("UNION") << groupBranch(3, match, lookup);
        sql << QStringLiteral("       ) TMP");
        return sql;
    }
    case CommitmentCheck::CompanyAccount: {
        QStringList sql = lines({
            "SELECT /*PRG# 5049*/ DISTINCT p.descricao \"Descrição\", p.Codigo_Empenho \"Conta Contábil\"",
            "  FROM orvik_ger.empenho p, orvik_ger.grupo_empenho g, orvik_fis.conta_contabil cc",
            " WHERE p.codigo_grupo_empenho = g.codigo_grupo_empenho",
            "   AND cc.conta = p.codigo_empenho",
            "   AND cc.codigo_grupo_empenho = g.codigo_grupo_empenho",
            "   AND g.tipo IN ('D','I')",
            "   AND p.ativo = 1",
            "   AND p.tipo_empenho_financeiro = 1",
        });
        sql << companyCondition("cc", "empresa");
        sql << QStringLiteral("   AND orvik_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0");
        sql << match;
        return sql;
    }
    // Leaves the switch for the statement below it, so the function returns SQL on every path.
    case CommitmentCheck::UserCommitment:
        break;
    }
    // Here user is the database's own name for the session's user, so the result depends on who is
    // connected and takes no parameter for it.
    QStringList sql = lines({
        "SELECT /*PRG# 5049*/ DISTINCT p.descricao \"Descrição\", E.Codigo_Empenho \"Código Empenho\"",
        "  FROM orvik_ger.objeto_custo_funcionario o, orvik_ger.empenho_conta e, orvik_ger.empenho p,",
        "       orvik_ger.grupo_empenho g, orvik_rh.funcionario f",
        " WHERE o.codigo_objeto_custo = e.codigo_objeto_custo",
        "   AND e.codigo_empresa = :empresa",
        "   AND e.codigo_empenho = p.codigo_empenho",
        "   AND p.codigo_grupo_empenho = g.codigo_grupo_empenho",
        "   AND g.tipo IN ('D','I')",
        "   AND o.codigo_funcionario = f.codigo_funcionario",
        "   AND f.username = user",
        "   AND p.ativo = 1",
        "   AND p.tipo_empenho_financeiro = 1",
    });
    sql << match;
    return sql;
}

// Cents of a decimal amount (the binary noise of v * 100 would move 1.005 to 1.00).
double centsHalfEven(double v) { return db::roundHalfEven(v, db::scale::money); }
// Ties go away from zero here and to the even cent above: 0.125 becomes 0.13 here but 0.12 there.
// Swapping the two would shift results by a cent.
double round2(double v) { return db::roundHalfAway(v, db::scale::money); }

} // namespace

CommitmentCheck commitmentCheckFor(const QString& tipoAplicacao, int planoContasUnificado)
{
    // Only "E" leads to the account checks; any other value, an empty one included, is checked by
    // material group.
    if (tipoAplicacao != QLatin1String("E"))
        return CommitmentCheck::MaterialGroup;
    return planoContasUnificado != 0 ? CommitmentCheck::CompanyAccount : CommitmentCheck::UserCommitment;
}

QStringList commitmentCheckSql(CommitmentCheck check)
{
    return commitmentSql(check, QStringLiteral("   AND p.codigo_empenho = :empenho"), false);
}

// The caller sets :wordsearch, with any wildcards it wants for the LIKE, and also :codigo_material
// for the material group or :empresa for the other two checks.
QStringList commitmentLookupSql(CommitmentCheck check)
{
    return commitmentSql(check, QStringLiteral("   AND p.descricao like :wordsearch"),
                         check == CommitmentCheck::MaterialGroup);
}

bool commitmentAccepted(CommitmentCheck check, double empenho, double material, double empresa)
{
    db::Query q;
    q.setSql(commitmentCheckSql(check));
    q.paramByName(QStringLiteral("empenho")).setAsFloat(empenho);
    // Each statement contains just one of these two parameters, so the choice must follow the
    // check. The argument that does not apply is ignored.
    if (check == CommitmentCheck::MaterialGroup)
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    else
        q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    // One row is enough: the statement already carries all the conditions, so a result means the
    // commitment is permitted.
    return !q.isEmpty();
}

QString commitmentRefusal(CommitmentCheck check)
{
    switch (check) {
    case CommitmentCheck::MaterialGroup:
        return QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não estar no "
                              "grupo famila deste material! Verifique o cadastro de Conta Contábil!");
    case CommitmentCheck::CompanyAccount:
        return QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada "
                              "como visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
    case CommitmentCheck::UserCommitment:
        break;
    }
    return QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
                          "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
}

// The inner query counts the cost objects linked to the account and gives a code only when there
// is exactly one: with none or several the CASE yields NULL. MAX is there because the count makes
// it an aggregate query; over one row it returns that row's code. The outer level exists so that
// the description can be looked up from this computed code.
QStringList accountSql()
{
    QStringList sql = lines({
        "SELECT /*PRG #7575*/ x.codigo_empenho, x.possui_centro_custo, x.possui_objeto_custo, x.codigo_objeto_custo,",
        "       x.codigo_conta_contabil, x.conta,",
        "       (SELECT o.descricao FROM orvik_ger.objeto_custo o",
        "         WHERE o.codigo_objeto_custo = x.codigo_objeto_custo) descricao",
        "  FROM (SELECT e.codigo_empenho, c.possui_centro_custo,",
        "               (SELECT COUNT(*) FROM orvik_fis.conta_contabil_objeto_custo co",
        "                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) possui_objeto_custo,",
        "               (SELECT CASE WHEN COUNT(*) = 1 THEN MAX(co.codigo_objeto_custo) END",
        "                  FROM orvik_fis.conta_contabil_objeto_custo co",
        "                 WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) codigo_objeto_custo,",
        "               c.codigo_conta_contabil, c.conta",
        "          FROM orvik_ger.empenho e, orvik_fis.conta_contabil c",
        "         WHERE e.codigo_empenho = c.conta",
        "           AND e.codigo_empenho = :codigo_empenho",
    });
    // The condition comes with its own indentation, which is trimmed to fit the nested query; it
    // still begins with AND and continues the inner WHERE.
    sql << QStringLiteral("        ") + companyCondition("c", "codigo_empresa").trimmed();
    sql << QStringLiteral("       ) x");
    return sql;
}

Account readAccount(double empenho, double empresa)
{
    db::Query q;
    q.setSql(accountSql());
    q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(empenho);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q.open();
    Account a;
    // Without a row the account goes back as constructed, so callers must look at found before
    // using the rest.
    if (q.isEmpty())
        return a;
    a.found = true;
    a.possuiCentroCusto = int(q.fieldByName(QStringLiteral("possui_centro_custo")).asInteger());
    a.possuiObjetoCusto = int(q.fieldByName(QStringLiteral("possui_objeto_custo")).asInteger());
    // Kept as a variant so that NULL, meaning no single cost object, stays distinct from a code of
    // 0.
    a.codigoObjetoCusto = q.fieldByName(QStringLiteral("codigo_objeto_custo")).value();
    a.descricao = q.fieldByName(QStringLiteral("descricao")).value();
    a.codigoContaContabil = q.fieldByName(QStringLiteral("codigo_conta_contabil")).value();
    return a;
}

// The second argument is a count, so 1 means exactly one linked object. (1, 1) gives Fixed, (1, 0)
// and (1, 3) give Editable, and a first argument of 0 gives Cleared whatever the count.
CostObjectField costObjectField(int possuiCentroCusto, int possuiObjetoCusto)
{
    if (possuiCentroCusto == 1 && possuiObjetoCusto == 1)
        return CostObjectField::Fixed;
    return possuiCentroCusto != 0 ? CostObjectField::Editable : CostObjectField::Cleared;
}

QStringList costObjectLookupSql(const QVariant& codigoContaContabil)
{
    // Without an account there is nothing to restrict by, so all active cost objects are offered.
    if (codigoContaContabil.isNull()) {
        return lines({
            "SELECT /*PRG #7575*/ T.CODIGO_OBJETO_CUSTO \"Código\", T.DESCRICAO \"Descrição\"",
            "  FROM ORVIK_GER.OBJETO_CUSTO T",
            " WHERE T.ATIVO = 1",
            " ORDER BY \"Código\"",
        });
    }
    // The key is the account's own number read from the database, never typed text.
    QStringList sql = lines({
        "SELECT /*PRG #7575*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\"",
        "  FROM ORVIK_GER.OBJETO_CUSTO O",
        " WHERE O.ATIVO = 1",
        "   AND EXISTS (SELECT 1 FROM orvik_fis.conta_contabil_objeto_custo co",
        "                WHERE co.codigo_objeto_custo = O.codigo_objeto_custo",
    });
    // The number is written into the text, leaving the statement without parameters to set. The
    // cast to an integer yields digits only, where a large double could print with an exponent. It
    // also closes the parenthesis opened by EXISTS.
    sql << QStringLiteral("                  AND co.codigo_conta_contabil = %1)")
               .arg(qint64(codigoContaContabil.toDouble()));
    return sql;
}

// Applies the conditions of the list for an account plus the one code, so what that list offers is
// accepted here, and an inactive object is refused even when linked.
bool costObjectAllowedForAccount(double codigoContaContabil, double codigoObjetoCusto)
{
    db::Query q;
    q.setSql(lines({
        "SELECT /*PRG #1507*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO \"Descrição\"",
        "  FROM ORVIK_GER.OBJETO_CUSTO O",
        " WHERE O.ATIVO = 1",
        "   AND EXISTS (SELECT 1 FROM orvik_fis.conta_contabil_objeto_custo co",
        "                WHERE co.codigo_objeto_custo = O.codigo_objeto_custo",
        "                  AND co.codigo_conta_contabil = :codigo_conta_contabil)",
        "   AND O.codigo_objeto_custo = :codigo_objeto_custo",
    }));
    q.paramByName(QStringLiteral("codigo_conta_contabil")).setAsFloat(codigoContaContabil);
    q.paramByName(QStringLiteral("codigo_objeto_custo")).setAsFloat(codigoObjetoCusto);
    q.open();
    return !q.isEmpty();
}

bool accountValidForCompany(double empresa, double empenho)
{
    // The very conditions a stock item's commitment meets under a unified chart.
    return commitmentAccepted(CommitmentCheck::CompanyAccount, empenho, 0, empresa);
}

CostObject readCostObject(double codigo)
{
    db::Query q;
    q.setSql(lines({
        "SELECT /*PRG #7575*/ T.CODIGO_OBJETO_CUSTO, T.DESCRICAO, T.ATIVO",
        "  FROM ORVIK_GER.OBJETO_CUSTO T",
        " WHERE T.CODIGO_OBJETO_CUSTO = :codigo",
    }));
    q.paramByName(QStringLiteral("codigo")).setAsFloat(codigo);
    q.open();
    CostObject o;
    // An unknown code returns the object as constructed, without touching its description or
    // status.
    if (q.isEmpty())
        return o;
    o.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    o.status = q.fieldByName(QStringLiteral("ATIVO")).asFloat() != 0 ? CostObjectStatus::Active : CostObjectStatus::Inactive;
    return o;
}

// Empty for an active object, so the result can serve directly as the test for whether to warn.
QString costObjectWarning(CostObjectStatus status)
{
    switch (status) {
    case CostObjectStatus::Inactive:
        return QStringLiteral("\"Objeto de Custo\" não ativado!");
    case CostObjectStatus::Missing:
        return QStringLiteral("\"Objeto de Custo\" não encontrado!");
    case CostObjectStatus::Active:
        break;
    }
    return {};
}

QString rowValueRefusal(const QVariant& valor, double aDistribuir, double valorAntigo)
{
    bool ok = false;
    const double v = valor.isNull() ? 0 : valor.toDouble(&ok);
    // Written as !(v > 0) so that NaN is refused too; v <= 0 would let it pass. Null, text that is
    // not a number, zero and negatives all get the same message.
    if (valor.isNull() || !ok || !(v > 0))
        return msg::valorMaiorQueZero;
    // A row may take what is left plus what it held before, counted in whole cents.
    const double remaining = centsHalfEven(aDistribuir);
    // With 100.00 left and a row that held 50.00, a new value of 150.00 is an increase of 100.00
    // and fits, while 150.01 is refused. Lowering a row gives a negative increase, which passes as
    // long as the remainder is not further below zero.
    const double increase = centsHalfEven(v - valorAntigo);
    if (remaining < increase)
        return msg::valorUltrapassado;
    return {};
}

QString plainNumber(double v)
{
    // Gives the fewest digits that read back as the same number, without an exponent: 800 prints
    // as "800" and 0.1 as "0.1".
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// Only the total is rounded here, so the sum has to arrive rounded to cents. The two are compared
// as printed text: a total of 800.004 matches a sum of 800, but a sum of 799.9999 would not.
bool sumMatchesTotal(double valorTotal, double somaArredondada)
{
    const double t = round2(valorTotal);
    return plainNumber(somaArredondada) == plainNumber(t);
}

// The distributed value arrives already formatted, so its style is the caller's; only the item's
// total is formatted here.
QString divergenceMessage(double valorTotal, const QString& valorFormatado)
{
    return QStringLiteral("Valor da distribuição divergente!\nValor do Item: ")
           + db::formatNumber(valorTotal, QStringLiteral("##,###,###,##0.00"))
           + QStringLiteral(" , Valor distribuido: ") + valorFormatado + QStringLiteral("'");
}

Balance closingBalance(double distribuido, double aDistribuir)
{
    // With nothing distributed yet the item counts as even, however much is left, so an untouched
    // distribution raises no message.
    if (!(distribuido > 0))
        return Balance::Even;
    // Rounding comes before the sign is judged: 0.004 left over is Even, 0.01 is Remaining and
    // -0.01 is Exceeded.
    const double a = round2(aDistribuir);
    if (a > 0)
        return Balance::Remaining;
    return a < 0 ? Balance::Exceeded : Balance::Even;
}

// Expects the balance that closingBalance gave for the same two amounts, as it does not work it
// out again. For Even it returns an empty string.
QString closingMessage(Balance balance, double distribuido, double aDistribuir)
{
    // The database's sums carry binary noise (800 - 799.99); the user is shown cents.
    distribuido = round2(distribuido);
    aDistribuir = round2(aDistribuir);
    switch (balance) {
    case Balance::Remaining:
        return QStringLiteral("Ainda existe valor a ser distribuído ...\nDistribuído  =>") + plainNumber(distribuido)
               + QStringLiteral("\nA Distribuir =>") + plainNumber(aDistribuir);
    case Balance::Exceeded:
        // In this case the amount is negative, and the minus turns it into the excess shown to the
        // user.
        return QStringLiteral("Valor a ser distribuído foi ultrapassado...\nDistribuído  =>") + plainNumber(distribuido)
               + QStringLiteral("\nValor passado =>") + db::formatNumber(-aDistribuir, QStringLiteral("0,00"));
    case Balance::Even:
        break;
    }
    return {};
}

} // namespace purchase::distrib
