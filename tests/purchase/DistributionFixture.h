#pragma once
// The purchase fixture with commitments, accounts and cost objects for an item's financial distribution.
//
// Company 2 is a branch of company 1 and uses its accounts; company 3 keeps its own chart. Groups of
// commitments: 1 expenses (D), 2 investments (I), 3 revenue (R). Commitments: 101 (D) and 102 (I) active and
// financial, 103 inactive, 104 not financial, 105 revenue, 106 the synthetic account "1" (its children are
// 101, 102 and 107), 107 charged only through cost object 12, which COMPRADOR may not use.
// Accounts of company 1: 101 with a cost centre and exactly object 11; 102 with a cost centre and objects
// 11 and 12; 107 without cost centre. Company 3 has only account 101 (no cost centre). Cost objects: 11 and
// 12 active, 13 inactive.
// Materials: 20 (family 2, group 1) may be charged to the group's list 101, 102, 106 and 107; 40 (group 2) to the
// group's own commitment 101; 50 (group 3) to every consumption commitment.
// Rate tables: 1 "Metade" splits 50 % to 101/11 and 50 % to 102/12; 2 is inactive.
#include "PurchaseFixture.h"

namespace purchasetest {

class DistributionFixture : public PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        exec(QStringLiteral(R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Gama');
            INSERT INTO ORVIK_FIS__FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2);
            INSERT INTO ORVIK_GER__GRUPO_EMPENHO VALUES (1, 'Despesas', 'D'), (2, 'Investimentos', 'I'),
                (3, 'Receitas', 'R');
            INSERT INTO ORVIK_GER__EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO,
                TIPO_EMPENHO_FINANCEIRO) VALUES
                (101, 'Consumo', 1, 1, 1), (102, 'Equipamentos', 2, 1, 1), (103, 'Antigo', 1, 0, 1),
                (104, 'Provisao', 1, 1, 0), (105, 'Sucata', 3, 1, 1), (106, 'Despesas gerais', 1, 1, 1),
                (107, 'Consultoria', 1, 1, 1);
            INSERT INTO ORVIK_GER__OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES
                (11, 'Producao', 1), (12, 'Diretoria', 1), (13, 'Desativado', 0);
            INSERT INTO ORVIK_FIS__CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO,
                CODIGO_CONTA_PAI, POSSUI_CENTRO_CUSTO, CODIGO_GRUPO_EMPENHO) VALUES
                (1, 1, 106, 'Despesas gerais', NULL, 0, 1), (2, 1, 101, 'Consumo', 1, 1, 1),
                (3, 1, 102, 'Equipamentos', 1, 1, 2), (4, 1, 103, 'Antigo', 1, 0, 1),
                (5, 1, 104, 'Provisao', 1, 0, 1), (6, 1, 105, 'Sucata', NULL, 0, 3),
                (7, 1, 107, 'Consultoria', 1, 0, 1), (8, 3, 101, 'Consumo', NULL, 0, 1);
            INSERT INTO ORVIK_FIS__CONTA_CONTABIL_OBJETO_CUSTO VALUES (2, 11), (3, 11), (3, 12);
            INSERT INTO ORVIK_GER__OBJETO_CUSTO_FUNCIONARIO VALUES (11, 1);
            INSERT INTO ORVIK_GER__EMPENHO_CONTA (CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES
                (1, 101, 11), (1, 102, 11), (1, 103, 11), (1, 104, 11), (1, 105, 11), (1, 106, 11), (1, 107, 12),
                (2, 101, 11), (2, 102, 11);
            INSERT INTO ORVIK_MAT__GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, CODIGO_EMPENHO,
                PERMITE_TODAS_CONTAS_CONSUMO) VALUES (2, 2, 'Ferramenta', 101, 0), (2, 3, 'Diversos', NULL, 1);
            INSERT INTO ORVIK_MAT__GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES
                (2, 1, 101), (2, 1, 102), (2, 1, 106), (2, 1, 107);
            INSERT INTO ORVIK_MAT__MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO,
                CODIGO_UNIDADE_MEDIDA, FORMA_COMPRA, TIPO_MATERIAL) VALUES
                (40, 'Chave', 2, 2, 'UN', 'DI', 'M'), (50, 'Estopa', 2, 3, 'KG', 'DI', 'M');
            INSERT INTO ORVIK_GER__TABELA_RATEIO VALUES (1, 'Metade', 1), (2, 'Velha', 0);
            INSERT INTO ORVIK_GER__TABELA_RATEIO_ITEM VALUES (1, 1, 101, 11, 50), (1, 2, 102, 12, 50),
                (2, 1, 101, 11, 100);
            INSERT OR REPLACE INTO ORACLE_SEQUENCES (NAME, LAST_VALUE) VALUES ('ORVIK_MAT.SQ_ITEM_COMPRA_CUSTO', 700);
        )SQL"));
    }

    void setUnifiedChart(int on)
    {
        exec(QStringLiteral("UPDATE ORVIK__CONFIG_ORVIK SET PLANO_CONTAS_UNIFICADO = %1").arg(on));
    }
};

} // namespace purchasetest
