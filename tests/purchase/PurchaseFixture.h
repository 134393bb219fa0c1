#pragma once
// A small ERP database with two purchase orders, opened through the access layer as "Data_Base" with the
// clock pinned at 15/06/2025 12:00:00.
//
// Order 2025/1 (company 1, supplier 100 "Alpha" whose seller is "Ana", FOB with carrier 1): items 501
// (material 10, 2 x 100 = 200, one lot) and 502 (material 20, 4 x 200 = 800), schedule 60 % + 40 %,
// discount 10 %, freight 50. Order 2025/2 (company 2): one item of material 10. Carrier 2's entity is
// inactive. Material 30 is not bought directly. Materials 10 and 30 keep lots, 20 does not.
// Warehouses 1 and 2 exist; 3 is inactive.
// Users: COMPRADOR (every company and right, sees confidential remarks), SEM_EXCLUSAO (company 1, may not
// delete on the order screen), FILIAL (company 2 only).
#include "tests/common/ErpFileFixture.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace purchasetest {

inline int day(int y, int m, int d) { return int(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

class PurchaseFixture : public testsupport::ErpFileFixture {
protected:
    void SetUp() override
    {
        createFile(data(), false);
    }

    double number(const QString& sql) const { return text(sql).toDouble(); }

    // On the server a user outside order 2025/1's company is shown none of its items (its row policies):
    // the screens have nothing of it to change. True there, after checking it; false on the file.
    bool serverHidesOrder() const
    {
        if (!onServer())
            return false;
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT.ITEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025 AND NUMERO_ORDEM_COMPRA = 1"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 0);
        EXPECT_NE(text(QStringLiteral("SELECT COUNT(*) FROM ORVIK_MAT__ITEM_COMPRA WHERE ANO_ORDEM_COMPRA = 2025"
                                      " AND NUMERO_ORDEM_COMPRA = 1")),
                  QStringLiteral("0"));
        return true;
    }

    static QString data()
    {
        return QStringLiteral(R"SQL(
            INSERT INTO ORVIK__CONFIG_ORVIK (COMPRA_GRADE, UTILIZA_APROVACAO_ORDEM_COMPRA, PLANO_CONTAS_UNIFICADO)
                VALUES (0, 0, 0);
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa'), (2, 'Beta');
            INSERT INTO ORVIK_MAT__PARAMETRO_MATERIAIS (CODIGO_EMPRESA, EMPENHO_OBJETO_COMPRA_DIRETA,
                COMPRA_ATUALIZA_TABELA_PRECO) VALUES (1, 'U', 1), (2, 'I', 0);
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('COMPRADOR', 1), ('SEM_EXCLUSAO', 0),
                ('FILIAL', 0);
            INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('SEM_EXCLUSAO', 1), ('FILIAL', 2);
            INSERT INTO ORVIK__USUARIO_PERMISSAO VALUES ('SEM_EXCLUSAO', 'F_COMPRA_DIRETA_ALTERA', 'DELETE', 0);
            INSERT INTO ORVIK_RH__FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, OBSERVACAO_SIGILOSA) VALUES
                (1, 'Comprador', 'COMPRADOR', 1), (2, 'Sem exclusao', 'SEM_EXCLUSAO', 0);
            INSERT INTO ORVIK_FIN__INDICE (CODIGO_INDICE, DESCRICAO, MOEDA_NACIONAL) VALUES (1, 'Real', 1), (2, 'Dolar', 0);
            INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES
                (1, 1, 'Rapido', 1), (2, 2, 'Parado', 0);
            INSERT INTO ORVIK_VEN__TRANSPORTADORA VALUES (1, 1, 'Transportes Rapido', NULL), (2, 2, 'Transportes Parado', NULL);
            INSERT INTO ORVIK_MAT__LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, DESCRICAO_LOCAL, CODIGO_EMPRESA) VALUES
                (1, 'Portaria', 1), (2, 'Doca', 1);
            INSERT INTO ORVIK_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (7, 'Manutencao');
            INSERT INTO ORVIK_MAT__ALMOXARIFADO VALUES (1, 'Central', 1, 1), (2, 'Expedicao', 1, 1), (3, 'Antigo', 1, 0);
            INSERT INTO ORVIK_MAT__FAMILIA (CODIGO_FAMILIA, NOME, LOTE_VALIDADE_COMPRA) VALUES (1, 'Fixacao', 1), (2, 'Embalagem', 0);
            INSERT INTO ORVIK_MAT__GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'Metal'), (2, 1, 'Caixa');
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_UNIDADE_MEDIDA,
                FORMA_COMPRA, TIPO_MATERIAL) VALUES
                (10, 'Parafuso', 1, 1, 'UN', 'DI', 'M'), (20, 'Porca', 2, 1, 'CX', 'DI', 'M'),
                (30, 'Arruela', 1, 1, 'UN', 'CO', 'M');
            INSERT INTO ORVIK_VEN__PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL) VALUES
                (1, '10-1', 'Parafuso unidade', 10);
            INSERT INTO ORVIK_MAT__FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, NOME_VENDEDOR) VALUES
                (100, 'Alpha', '11', 'Ana'), (200, 'Beta', '22', NULL);
            INSERT INTO ORVIK_MAT__FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (1, 'Boleto');
            INSERT INTO ORVIK_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA,
                CODIGO_FORNECEDOR, CODIGO_INDICE, DATA_EMISSAO, DESCONTO, TIPO_FRETE, FRETE, SEQUENCIAL_TRANSPORTADORA,
                SEQUENCIAL_LOCAL_ENTREGA, VALOR_TOTAL, DIRETA, ENVIADA) VALUES
                (2025, 1, 'OC-1', 1, 100, 1, %1, 10, 'F', 50, 1, 1, 950, 1, 1),
                (2025, 2, 'OC-2', 2, 200, 1, %1, 0, 'C', 0, NULL, NULL, 30, 1, 1);
            INSERT INTO ORVIK_MAT__ITEM_COMPRA (ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,
                QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, DESCONTO_PERCENTUAL, DESCONTO_PROMOCIONAL, DESCONTO_OUTROS,
                PERCENTUAL_IPI, APROVADO) VALUES
                (501, 2025, 1, 10, 2, 100, 200, 0, 0, 0, 0, 1),
                (502, 2025, 1, 20, 4, 200, 800, 0, 0, 0, 0, 1),
                (503, 2025, 2, 10, 3, 10, 30, 0, 0, 0, 0, 1);
            INSERT INTO ORVIK_MAT__LOTE_VALIDADE (ID_LOTE_VALIDADE, ID_ITEM_COMPRA, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES
                (1, 501, 1, 2);
            INSERT OR REPLACE INTO ORACLE_SEQUENCES (NAME, LAST_VALUE) VALUES ('ORVIK_MAT.SQ_ITEM_COMPRA', 600),
                ('ORVIK_MAT.SQ_ITEM_COMPRA_GRADE', 900);
            INSERT INTO ORVIK_MAT__PAGAMENTO_ORDEM VALUES (2025, 1, 1, %2, 60), (2025, 1, 1, %3, 40);
        )SQL").arg(day(2025, 6, 1)).arg(day(2025, 7, 1)).arg(day(2025, 8, 1));
    }
};

} // namespace purchasetest
