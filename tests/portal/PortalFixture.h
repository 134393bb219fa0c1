#pragma once
// The follow-up fixture (clock pinned at 15/06/2025 12:00) with what the supplier portal needs: supplier
// 105 with an e-mail address, order numbers the supplier knows, the portal's public address, and helpers
// to find an order's pending item and to read the stored proposals.
#include "tests/followup/FollowUpFixture.h"

#include "portal/SupplierLinks.h"

#include <QStringList>

namespace portaltest {

using followuptest::day;
inline const QString kPublicUrl = QStringLiteral("https://fornecedores.exemplo.com.br/portal");

class PortalFixture : public followuptest::FollowUpFixture {
protected:
    void SetUp() override
    {
        FollowUpFixture::SetUp();
        exec(QStringLiteral(R"SQL(
            UPDATE ORVIK_MAT__ORDEM_COMPRA SET NUMERO_ORDEM = CAST(NUMERO_ORDEM_COMPRA + 9000 AS TEXT);
            UPDATE ORVIK_MAT__FORNECEDOR SET E_MAIL = 'vendas@epsilon.com.br' WHERE CODIGO_FORNECEDOR = 105;
            INSERT INTO ORVIK__CONFIG_ORVIK (NOME_SISTEMA) VALUES ('ORVIK');
        )SQL"));
        portal::recordPublicUrl(kPublicUrl);
    }

    // The approved item of an order 2025/number with the most pending.
    double itemOf(int number, int year = 2025)
    {
        return text(QStringLiteral("SELECT ID_ITEM_COMPRA FROM ORVIK_MAT__ITEM_COMPRA WHERE ANO_ORDEM_COMPRA = %1"
                                   " AND NUMERO_ORDEM_COMPRA = %2 AND APROVADO = 1 ORDER BY QUANTIDADE - QUANTIDADE_RECEBIDA DESC")
                        .arg(year)
                        .arg(number))
            .toDouble();
    }

    portal::NewLink linkFor(std::initializer_list<int> numbers, double supplier = 105, double company = 1)
    {
        QList<portal::OrderKey> orders;
        for (int n : numbers)
            orders.append({2025, double(n)});
        const std::optional<portal::NewLink> link = portal::createLink(company, supplier, orders, portal::Origin::PendingOrders);
        EXPECT_TRUE(link.has_value());
        return link.value_or(portal::NewLink{});
    }

    // Every row of the tables the portal and the decisions write: equal states mean nothing was written
    // (a whole dump is too slow on the server for a table of cases).
    QString writtenState()
    {
        QString out;
        for (const char* table : {"ORVIK_MAT__LINK_FORNECEDOR", "ORVIK_MAT__LINK_FORNECEDOR_ITEM", "ORVIK_MAT__PROPOSTA_ENTREGA",
                                  "ORVIK_MAT__PROPOSTA_ENTREGA_DATA", "ORVIK_MAT__ITEM_COMPRA", "ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA",
                                  "ORVIK_MAT__ORDEM_COMPRA"}) {
            QStringList all = rows(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)));
            all.sort();
            out += QString::fromLatin1(table) + QLatin1Char('\n') + all.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        return out;
    }

    // "SITUACAO|TIPO" of a line's proposals, oldest first.
    QStringList proposalsOf(double item)
    {
        return rows(QStringLiteral("SELECT SITUACAO, TIPO FROM ORVIK_MAT__PROPOSTA_ENTREGA WHERE ID_ITEM_COMPRA = %1"
                                   " ORDER BY ID_PROPOSTA_ENTREGA")
                        .arg(qint64(item)));
    }

    // "day number|quantity" of an item's future deliveries, by date.
    QStringList deliveriesOf(double item)
    {
        return rows(QStringLiteral("SELECT CAST(DATA_ENTREGA AS INTEGER), QUANTIDADE FROM ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA"
                                   " WHERE ID_ITEM_COMPRA = %1 ORDER BY DATA_ENTREGA")
                        .arg(qint64(item)));
    }
};

} // namespace portaltest
