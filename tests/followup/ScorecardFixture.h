#pragma once
// Orders where each rule of the supplier measures shows, on the follow-up fixture's master data (clock
// pinned at 15/06/2025). Lines, their first promise and receipts (entry date: quantity):
//
// Supplier 100, company 1:
//   2025/101 emitted 01/03, promised 01/04: line 1001 (10 x 10,00) received 30/03: 4 and 10/04: 6 (late in two
//            parts, in full 9 days late); line 1002 (5 x 2,00) received 30/03: 5 (early).
//   2025/102 emitted 01/04, promised 20/04, moved by the detail to 05/05 and to 20/05: line 1003 (8 x 5,00
//            + 10% IPI) nothing received; 44,00 pending, 26 days overdue.
//   2025/103 emitted 01/04, written off: line 1004 received 01/04: 1. Never counts.
//   2025/104 emitted 01/05, promised 10/05: line 1005 (6 x 3,00) received 05/05: 2 and 08/05: 4 on a
//            cancelled note; 12,00 pending, 36 days overdue.
//   2025/105 emitted 01/06, promised 30/06: line 1006 (4 x 2,50) not due yet; 10,00 pending.
//   2025/106 emitted 01/05, promised 10/06: line 1007 (1 x 100,00) nothing received; 5 days overdue.
// Supplier 101, company 2, index 2 (x 5):
//   2025/201 emitted 10/01, promised 01/02, expected 15/02 (moved before moves were recorded): line 2001 (2 x 3,00)
//            received 10/02: 1 and 15/02: 2 (over-delivered, in full 14 days late); line 2002 (1 x 4,00)
//            nothing received, 120 days overdue; line 2003 (0,8 x 10,00) received 20/01: 0,7 and 25/01: 0,1
//            (in full on time, at the quantity's scale).
// Supplier 102, company 3:
//   2025/301 emitted 01/02 without any expected date: line 3001 (1 x 7,00) received 01/03: 1.
//   2024/302 emitted 01/12/2024, outside the periods the tests choose.
#include "FollowUpFixture.h"
#include <QRegularExpression>

namespace followuptest {

class ScorecardFixture : public FollowUpFixture {
protected:
    void SetUp() override
    {
        createFile(masterData() + scorecardOrders());
        moveExpectedDate(2025, 102, QDate(2025, 5, 5));
        moveExpectedDate(2025, 102, QDate(2025, 5, 20));
    }

    // The detail's write of a new expected date, through the access layer.
    static void moveExpectedDate(int year, int number, const QDate& date)
    {
        db::Query q;
        q.setSql(QStringLiteral("UPDATE ORVIK_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = :data"
                                " WHERE ANO_ORDEM_COMPRA = :ano AND NUMERO_ORDEM_COMPRA = :numero"));
        q.paramByName(QStringLiteral("data")).setAsDateTime(date.startOfDay());
        q.paramByName(QStringLiteral("ano")).setAsFloat(year);
        q.paramByName(QStringLiteral("numero")).setAsFloat(number);
        q.execSql();
    }

    static QString scorecardOrders()
    {
        QString sql = QStringLiteral(R"SQL(
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,
                CODIGO_INDICE, DATA_EMISSAO, PREVISAO_ENTREGA_ORIGINAL, PREVISAO_ENTREGA, VALOR_TOTAL, ENVIADA, DATA_BAIXA) VALUES
              (2025, 101, 1, 100, 1, $2025-03-01, $2025-04-01, $2025-04-01, 110, 1, NULL),
              (2025, 102, 1, 100, 1, $2025-04-01, $2025-04-20, $2025-04-20, 44, 1, NULL),
              (2025, 103, 1, 100, 1, $2025-04-01, $2025-04-10, $2025-04-10, 9, 1, $2025-05-01),
              (2025, 104, 1, 100, 1, $2025-05-01, $2025-05-10, $2025-05-10, 18, 1, NULL),
              (2025, 105, 1, 100, 1, $2025-06-01, $2025-06-30, $2025-06-30, 10, 1, NULL),
              (2025, 106, 1, 100, 1, $2025-05-01, $2025-06-10, $2025-06-10, 100, 1, NULL),
              (2025, 201, 2, 101, 2, $2025-01-10, $2025-02-01, $2025-02-15, 18, 1, NULL),
              (2025, 301, 3, 102, 1, $2025-02-01, NULL, NULL, 7, 1, NULL),
              (2024, 302, 3, 102, 1, $2024-12-01, $2024-12-10, $2024-12-10, 5, 1, NULL);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,
                QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, PERCENTUAL_IPI, APROVADO) VALUES
              (1001, 2025, 101, 10, 10, 10, 10, 100, NULL, 1),
              (1002, 2025, 101, 20, 5, 5, 2, 10, NULL, 1),
              (1003, 2025, 102, 10, 8, 0, 5, 40, 10, 1),
              (1004, 2025, 103, 10, 3, 1, 3, 9, NULL, 1),
              (1005, 2025, 104, 10, 6, 2, 3, 18, NULL, 1),
              (1006, 2025, 105, 10, 4, 0, 2.5, 10, NULL, 1),
              (1007, 2025, 106, 20, 1, 0, 100, 100, NULL, 1),
              (2001, 2025, 201, 10, 2, 3, 3, 6, NULL, 1),
              (2002, 2025, 201, 20, 1, 0, 4, 4, NULL, 1),
              (2003, 2025, 201, 10, 0.8, 0.8, 10, 8, NULL, 1),
              (3001, 2025, 301, 10, 1, 1, 7, 7, NULL, 1),
              (3002, 2024, 302, 10, 1, 0, 5, 5, NULL, 1);
            INSERT INTO ORVIK_MAT__NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA,
                DATA_ENTRADA, SITUACAO) VALUES
              (5001, 1, 100, 1, $2025-03-30, 'N'), (5002, 1, 100, 2, $2025-04-10, 'N'), (5003, 1, 100, 3, $2025-04-01, 'N'),
              (5004, 1, 100, 4, $2025-05-05, 'A'), (5005, 1, 100, 5, $2025-05-08, 'C'),
              (5006, 2, 101, 6, $2025-02-10, 'N'), (5007, 2, 101, 7, $2025-02-15, 'F'),
              (5008, 3, 102, 8, $2025-03-01, 'N'), (5009, 2, 101, 9, $2025-01-20, 'N'), (5010, 2, 101, 10, $2025-01-25, 'N');
            INSERT INTO ORVIK_MAT__ITEM_NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIA, ID_ITEM_COMPRA, CODIGO_MATERIAL,
                QUANTIDADE) VALUES
              (5001, 1, 1001, 10, 4), (5001, 2, 1002, 20, 5), (5002, 1, 1001, 10, 6), (5003, 1, 1004, 10, 1),
              (5004, 1, 1005, 10, 2), (5005, 1, 1005, 10, 4),
              (5006, 1, 2001, 10, 1), (5007, 1, 2001, 10, 2), (5009, 1, 2003, 10, 0.7), (5010, 1, 2003, 10, 0.1),
              (5008, 1, 3001, 10, 1);
        )SQL");
        static const QRegularExpression date(QStringLiteral("\\$(\\d{4})-(\\d{2})-(\\d{2})"));
        for (QRegularExpressionMatch m = date.match(sql); m.hasMatch(); m = date.match(sql))
            sql.replace(m.capturedStart(), m.capturedLength(),
                        QString::number(day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())));
        return sql;
    }
};

} // namespace followuptest
