// Functions and procedures over the business tables: index conversion, payment dates, list counting,
// entry-note validation, stock, unit conversion, the chart of accounts and rate tables.
// Dates are day numbers; "on a date" means up to the end of that day, whatever its time part.
#include "erpdb/ServerObjectsInternal.h"
#include "erpdb/ServerObjectsSql.h"
#include "platform/db/Number.h"
#include "platform/db/sqlite/ConnectionState.h"
#include <cmath>
#include <limits>

namespace erpdb::detail {

namespace {

// First instant after the day of a date.
double endOfDay(double day) { return std::floor(day) + 1.0; }

// ORVIK_FIN.VALOR_INDICE_FUTURO(index, payment date, emission date): the conversion factor of an index.
// NULL for the national currency (ORVIK_FIN.INDICE.MOEDA_NACIONAL = 1) and for an index without values.
// Otherwise the VALOR of the latest DATA on or before the payment date (the emission date when the payment
// date is NULL; the latest value when both are NULL); the earliest value when the date precedes them all.
QVariant valorIndiceFuturo(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]))
        return {};
    // One statement per call: the follow-up runs this once per order.
    Stmt s(db, "SELECT CASE WHEN (SELECT MOEDA_NACIONAL FROM ORVIK_FIN__INDICE WHERE CODIGO_INDICE = ?1) = 1 THEN NULL"
               " ELSE COALESCE((SELECT VALOR FROM ORVIK_FIN__INDICE_VALOR WHERE CODIGO_INDICE = ?1 AND DATA < ?2"
               "                 ORDER BY DATA DESC LIMIT 1),"
               "               (SELECT VALOR FROM ORVIK_FIN__INDICE_VALOR WHERE CODIGO_INDICE = ?1"
               "                 ORDER BY DATA LIMIT 1)) END");
    // Without any date every value is "on or before" it, so the latest one comes back.
    sqlite3_value* date = !argIsNull(a[1]) ? a[1] : !argIsNull(a[2]) ? a[2] : nullptr;
    s.bindValue(1, a[0]).bind(2, date ? endOfDay(argDouble(date)) : std::numeric_limits<double>::infinity());
    return s.step() && !s.isNull(0) ? QVariant(s.toDouble(0)) : QVariant();
}

// ORVIK_MAT.PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO(number, year): latest due date of the order's payment
// schedule; NULL when no line has a date.
QVariant maiorDataPagamento(sqlite3* db, sqlite3_value** a)
{
    Stmt s(db, "SELECT MAX(DATA) FROM ORVIK_MAT__PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = ?1"
               " AND ANO_ORDEM_COMPRA = ?2");
    s.bindValue(1, a[0]).bindValue(2, a[1]);
    return s.step() && !s.isNull(0) ? QVariant(s.toDouble(0)) : QVariant();
}

// ORVIK.CONTA_CARACTER(text, separator): items of a separated list, i.e. separators + 1; 0 for a NULL or
// empty text. A NULL or empty separator makes the whole text one item.
QVariant contaCaracter(sqlite3*, sqlite3_value** a)
{
    const QString text = argText(a[0]);
    if (text.isEmpty())
        return 0;
    const QString sep = argText(a[1]);
    return sep.isEmpty() ? 1 : qint64(text.count(sep)) + 1;
}

// ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(note): re-validates an entry note: the note must exist and not be
// cancelled (SITUACAO 'C'); the validation date is stamped with the server's date.
QVariant validarNota(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]))
        raiseApplicationError(20101, QStringLiteral("Nota de entrada não informada."));
    Stmt note(db, "SELECT SITUACAO, NUMERO_NOTA FROM ORVIK_MAT__NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = ?1");
    note.bindValue(1, a[0]);
    if (!note.step())
        raiseApplicationError(20101, QStringLiteral("Nota de entrada %1 não encontrada.")
                                         .arg(qint64(argDouble(a[0]))));
    if (note.toText(0) == QLatin1String("C"))
        raiseApplicationError(20102, QStringLiteral("A nota de entrada %1 está cancelada e não pode ser validada.")
                                         .arg(note.toText(1)));
    Stmt stamp(db, "UPDATE ORVIK_MAT__NOTA_ENTRADA SET DATA_VALIDACAO = ?2 WHERE SEQUENCIAL_NOTA_ENTRADA = ?1");
    stamp.bindValue(1, a[0]).bind(2, db::sqlite::now(db));
    stamp.run();
    return {};
}

// ORVIK_VEN.ESTOQUE_ATUAL(product, warehouse, date): entries ('E') minus exits ('S') of the product's
// movements in the warehouse up to the end of the date (all movements when the date is NULL); 0 without
// movements, NULL without product or warehouse.
QVariant estoqueAtual(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]) || argIsNull(a[1]))
        return {};
    Stmt s(db, "SELECT TOTAL(CASE OPERACAO WHEN 'E' THEN QUANTIDADE WHEN 'S' THEN -QUANTIDADE ELSE 0 END)"
               "  FROM ORVIK_VEN__CONTA_CORRENTE_PRODUTO"
               " WHERE SEQUENCIAL_PRODUTO = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND (?3 IS NULL OR DATA_SALDO < ?3)");
    s.bindValue(1, a[0]).bindValue(2, a[1]);
    s.bind(3, argIsNull(a[2]) ? QVariant() : QVariant(endOfDay(argDouble(a[2]))));
    s.step();
    return s.toDouble(0);
}

// ORVIK_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(product, quantity): the quantity times the
// product's FATOR_CONVERSAO (units of the material per unit of the product); NULL for an unknown product.
QVariant quantidadeConvertida(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]) || argIsNull(a[1]))
        return {};
    Stmt s(db, "SELECT FATOR_CONVERSAO FROM ORVIK_VEN__PRODUTO WHERE SEQUENCIAL_PRODUTO = ?1");
    s.bindValue(1, a[0]);
    if (!s.step())
        return {};
    return argDouble(a[1]) * (s.isNull(0) ? 1.0 : s.toDouble(0));
}

// ORVIK_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(account key): 1 when another account names it as its parent.
QVariant possuiFilhos(sqlite3* db, sqlite3_value** a)
{
    if (argIsNull(a[0]))
        return 0;
    Stmt s(db, "SELECT 1 FROM ORVIK_FIS__CONTA_CONTABIL WHERE CODIGO_CONTA_PAI = ?1 LIMIT 1");
    s.bindValue(1, a[0]);
    return s.step() ? 1 : 0;
}

qint64 nextSequenceValue(sqlite3* db, const char* name)
{
    Stmt s(db, "UPDATE ORACLE_SEQUENCES SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1"
               " RETURNING LAST_VALUE");
    s.bind(1, QString::fromLatin1(name));
    if (!s.step())
        raiseApplicationError(2289, QStringLiteral("a sequência %1 não existe").arg(QString::fromLatin1(name)));
    const qint64 value = s.toInt(0);
    s.run();
    return value;
}

// ORVIK_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(rate table, purchase item): replaces the
// item's cost distribution (ORVIK_MAT.ITEM_COMPRA_CUSTO) by one row per line of the active rate table, each
// taking its percentage of the item's VALOR_TOTAL rounded to cents; the last line takes the remainder so
// the rows add up to the total exactly. The table's percentages must add up to 100.
QVariant incluirDistribuicaoCompra(sqlite3* db, sqlite3_value** a)
{
    const qint64 table = argIsNull(a[0]) ? 0 : qint64(argDouble(a[0]));
    Stmt header(db, "SELECT 1 FROM ORVIK_GER__TABELA_RATEIO WHERE ID_TABELA_RATEIO = ?1 AND ATIVO = 1");
    header.bind(1, table);
    if (argIsNull(a[0]) || !header.step())
        raiseApplicationError(20201, QStringLiteral("Tabela de rateio %1 não encontrada ou inativa.")
                                         .arg(argIsNull(a[0]) ? QString() : QString::number(table)));
    Stmt item(db, "SELECT VALOR_TOTAL FROM ORVIK_MAT__ITEM_COMPRA WHERE ID_ITEM_COMPRA = ?1");
    item.bindValue(1, a[1]);
    if (argIsNull(a[1]) || !item.step())
        raiseApplicationError(20202, QStringLiteral("Item de compra %1 não encontrado.")
                                         .arg(qint64(argDouble(a[1]))));
    const double total = item.isNull(0) ? 0.0 : item.toDouble(0);

    struct Line {
        QVariant empenho, objeto;
        double percentual;
    };
    std::vector<Line> lines;
    db::DecimalSum percentages;
    Stmt rows(db, "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL FROM ORVIK_GER__TABELA_RATEIO_ITEM"
                  " WHERE ID_TABELA_RATEIO = ?1 ORDER BY SEQUENCIA");
    rows.bind(1, table);
    while (rows.step()) {
        lines.push_back({rows.isNull(0) ? QVariant() : QVariant(rows.toInt(0)),
                         rows.isNull(1) ? QVariant() : QVariant(rows.toInt(1)), rows.toDouble(2)});
        percentages.add(rows.toDouble(2));
    }
    const double sum = percentages.value();
    if (lines.empty())
        raiseApplicationError(20203, QStringLiteral("A tabela de rateio %1 não tem itens.").arg(table));
    if (std::fabs(sum - 100.0) > 0.005)
        raiseApplicationError(20204, QStringLiteral("Os percentuais da tabela de rateio %1 somam %2%; devem somar 100%.")
                                         .arg(table)
                                         .arg(QString::number(sum, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))));

    Stmt clear(db, "DELETE FROM ORVIK_MAT__ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = ?1");
    clear.bindValue(1, a[1]);
    clear.run();
    Stmt ins(db, "INSERT INTO ORVIK_MAT__ITEM_COMPRA_CUSTO"
                 " (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                 " VALUES (?1, ?2, ?3, ?4, ?5)");
    double given = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Cents as the server rounds them (half away from zero on the decimal value); the last row takes
        // what the others left.
        const double valor = i + 1 == lines.size() ? db::roundHalfAway(total - given, db::scale::money)
                                                   : db::roundHalfAway(total * lines[i].percentual / 100, db::scale::money);
        given += valor;
        ins.bind(1, nextSequenceValue(db, "ORVIK_MAT.SQ_ITEM_COMPRA_CUSTO"))
            .bindValue(2, a[1])
            .bind(3, lines[i].objeto)
            .bind(4, lines[i].empenho)
            .bind(5, valor);
        ins.run();
        ins.reset();
    }
    return {};
}

} // namespace

std::vector<ObjectDef> materialObjects()
{
    return {
        {"ORVIK_FIN.VALOR_INDICE_FUTURO", 3, valorIndiceFuturo},
        {"ORVIK_MAT.PKG_ORDEM_COMPRA.MAIOR_DATA_PAGAMENTO", 2, maiorDataPagamento},
        {"ORVIK.CONTA_CARACTER", 2, contaCaracter, true},
        {"ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA", 1, validarNota},
        {"ORVIK_VEN.ESTOQUE_ATUAL", 3, estoqueAtual},
        {"ORVIK_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA", 2, quantidadeConvertida},
        {"ORVIK_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, possuiFilhos},
        {"ORVIK_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA", 2, incluirDistribuicaoCompra},
    };
}

} // namespace erpdb::detail
