/*
 * Gives each test a fresh file filled from two SQL scripts, one with master data and one with
 * orders and their items. SetUp joins both and hands them to the base class, so a derived fixture
 * that adds rows of its own has to run this SetUp first. Dates are stored as day numbers: day()
 * computes them, and the order script carries tokens that are replaced by such numbers before it
 * runs. The tests' expected sums, delays and item ids are worked out from these exact rows, so a
 * changed or moved row shows up in several tests at once.
 */
#pragma once
// A small ERP database with known orders, opened through the access layer as "Data_Base" with the clock
// pinned at 15/06/2025 12:00:00.
//
// Suppliers: 100 and 101 share CGC_MATRIZ 'M1'; 102 and 103 share CGC '21'; 102 and 104 have an empty
// CGC_MATRIZ. Index 1 is the national currency, index 2 converts by 5. Materials 10 'Parafuso', 20 'Porca'.
#include "tests/common/ErpFileFixture.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Number.h"
#include "platform/db/Query.h"
#include <QDate>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace followuptest {

// Has to agree with the pinned clock. Delays are counted back from it: an order expected on 5 June
// is ten days late, and one expected on the 15th is not late yet.
inline const QDate kToday(2025, 6, 15);

// The day number the database stores for a date.
inline int day(int y, int m, int d) { return int(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// A number as the commands' csv prints it: at the scale its listing shows (its display pattern), else at
// twelve significant digits.
inline QString csvNumber(const db::Field& f)
{
    // Zero is a valid scale, so the test is for a negative result, which marks a field whose
    // pattern gives no number of decimals.
    const int decimals = db::patternDecimals(f.displayFormat);
    return decimals >= 0 ? db::textAtScale(f.asFloat(), decimals) : db::textAtDigits(f.asFloat(), 12);
}

class FollowUpFixture : public testsupport::ErpFileFixture {
protected:
    void SetUp() override
    {
        createFile(masterData() + orders());
    }

    static QString masterData()
    {
        // The single %1 is the day from which index 2 is worth 5, here 45292 for 1 January 2024,
        // ahead of the issue dates of both orders in that index. LIMITADO may see companies 1 and
        // 2 but not 3, which puts order 2025/4 out of that user's reach.
        return QStringLiteral(R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa'), (2, 'Beta'), (3, 'Gama');
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('COMPRADOR', 1), ('LIMITADO', 0);
            INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('LIMITADO', 1), ('LIMITADO', 2);
            INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO, MOEDA_NACIONAL) VALUES (1, 'Real', 1), (2, 'Dolar', 0);
            INSERT INTO ORVIK_FIN__INDICE_VALOR VALUES (2, %1, 5);
            INSERT INTO ORVIK_MAT__FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Fixacao');
            INSERT INTO ORVIK_MAT__GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Metal');
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA)
                VALUES (10, 'Parafuso', 1, 1, 'UN'), (20, 'Porca', 1, 1, 'CX');
            INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ, CIDADE) VALUES
                (100, 'Alpha SP', '11', 'M1', 'Sao Paulo'), (101, 'Alpha RJ', '12', 'M1', 'Rio'),
                (102, 'Beta', '21', '', 'Recife'), (103, 'Beta Filial', '21', NULL, 'Olinda'),
                (104, 'Delta', '41', '', 'Natal'), (105, 'Epsilon', '51', NULL, 'Belem');
        )SQL").arg(day(2024, 1, 1));
    }

    // Overview orders (suppliers 100-104) and detail orders (supplier 105, year 2025, numbers 10-16).
    static QString orders()
    {
        const auto d = [](int y, int m, int dd) { return QString::number(day(y, m, dd)); };
        // Tokens are a dollar sign with month and day, so $0501 becomes 45778 for 1 May 2025. The
        // item insert names no ID_ITEM_COMPRA, and tests address items by their position in it:
        // order 2025/10 holds the tenth and eleventh rows. New items therefore belong at the end,
        // or those ids shift.
        QString sql = QStringLiteral(R"SQL(
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,
                CODIGO_INDICE, DATA_EMISSAO, PREVISAO_ENTREGA, VALOR_TOTAL, ENVIADA, DATA_BAIXA) VALUES
              (2025, 1, 1, 100, 1, $0501, $0610, 110, 1, NULL),
              (2024, 1, 2, 100, 2, $0301, $0701, 6, 1, NULL),
              (2025, 2, 1, 100, 1, $0501, $0601, 1000, 0, NULL),
              (2025, 3, 1, 101, 1, $0501, $0601, 5, 1, NULL),
              (2025, 4, 3, 102, 1, $0501, NULL, 50, 1, NULL),
              (2025, 5, 1, 103, 1, $0501, $0601, 30, 1, $0605),
              (2025, 6, 2, 104, 1, $0501, $0801, 14, 1, NULL),
              (2025, 10, 1, 105, 1, $0501, NULL, 20, 1, NULL),
              (2025, 11, 1, 105, 1, $0502, $0605, 10, 1, NULL),
              (2025, 12, 2, 105, 1, $0503, $0615, 7, 1, NULL),
              (2025, 13, 1, 105, 1, $0504, $0601, 9, 1, $0610),
              (2025, 14, 1, 105, 1, $0505, $0601, 4, 1, NULL),
              (2025, 15, 1, 105, 2, $0506, $0701, 8, 1, NULL),
              (2025, 16, 1, 105, 1, $2023, $0601, 3, 1, NULL);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,
                QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, PERCENTUAL_IPI, DESCONTO_PERCENTUAL, VALOR_DESCONTO, APROVADO) VALUES
              (2025, 1, 10, 10, 4, 10, 100, 10, NULL, NULL, 1),
              (2025, 1, 20, 5, 5, 2, 10, NULL, NULL, NULL, 1),
              (2024, 1, 20, 2, 0, 3, 6, NULL, NULL, NULL, 1),
              (2025, 2, 10, 100, 0, 10, 1000, NULL, NULL, NULL, 1),
              (2025, 3, 10, 5, 5, 1, 5, NULL, NULL, NULL, 1),
              (2025, 3, 10, 9, 0, 1, 9, NULL, NULL, NULL, NULL),
              (2025, 4, 10, 1, 0, 50, 50, NULL, NULL, NULL, 1),
              (2025, 5, 20, 3, 1, 10, 30, NULL, NULL, NULL, 1),
              (2025, 6, 10, 2, 0, 7, 14, NULL, NULL, NULL, 1),
              (2025, 10, 10, 10, 16, 1, 10, NULL, NULL, NULL, 1),
              (2025, 10, 20, 5, 0, 2, 10, NULL, 10, 0.333, 1),
              (2025, 11, 10, 4, 1, 2.5, 10, 10, 10, 1, 1),
              (2025, 12, 10, 2, 0, 3.333, 6.666, NULL, NULL, NULL, 1),
              (2025, 13, 10, 9, 0, 1, 9, NULL, NULL, NULL, 1),
              (2025, 14, 10, 4, 4, 1, 4, NULL, NULL, NULL, 1),
              (2025, 15, 10, 2, 0, 4, 8, NULL, NULL, NULL, 1),
              (2025, 16, 10, 3, 0, 1, 3, NULL, NULL, NULL, 1);
        )SQL");
        // This token and the next do not follow the rule of the loop below, which reads month and
        // day in 2025: this one is 1 May 2023 and $0301 lies in 2024.
        sql.replace(QStringLiteral("$2023"), d(2023, 5, 1));
        sql.replace(QStringLiteral("$0301"), d(2024, 3, 1));
        // Covers May to August. A token for another month needs its own replacement above, or it
        // stays in the SQL as text.
        for (int m = 5; m <= 8; ++m)
            for (int dd = 1; dd <= 31; ++dd) {
                // Both parts are padded to two digits, so month 6 and day 5 give $0605.
                const QString key = QStringLiteral("$%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(dd, 2, 10, QLatin1Char('0'));
                // The loop also passes days that do not exist, such as 31 June. They do no harm
                // while no token names one; daysTo returns 0 for an invalid date, so such a token
                // would be stored as day 0.
                if (sql.contains(key))
                    sql.replace(key, d(2025, m, dd));
            }
        return sql;
    }
};

} // namespace followuptest
