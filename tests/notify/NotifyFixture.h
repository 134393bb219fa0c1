#pragma once
// A small ERP database for the composer, opened as "Data_Base" by COMPRADOR with the clock pinned.
//
// Entities: 10 "Fornecedor Alfa" (code 500) with purchasing, finance and sales addresses; 11 "Fornecedor
// Beta" (501) with a finance address only; 12 "Fornecedor Gama" (502) with none. COMPRADOR is employee
// 1 (entity 20) with a personal and a purchasing address. Process 2 sends from compras@empresa.com.br.
// Company 1 is usable by COMPRADOR and LIMITADO, company 2 only by COMPRADOR.
#include "tests/common/ErpFileFixture.h"
#include "erpdb/Schema.h"
#include "erpdb/ServerObjects.h"
#include "erpdb/ServerSchema.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/framework/Printers.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace notifytest {

class NotifyFixture : public testsupport::ErpFileFixture {
protected:
    void SetUp() override
    {
        createFile(QStringLiteral(R"SQL(
            INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa Compras'), (2, 'Beta Compras');
            INSERT INTO ORVIK__USUARIO (USUARIO, TODAS_EMPRESAS) VALUES ('COMPRADOR', 1), ('LIMITADO', 0);
            INSERT INTO ORVIK__USUARIO_EMPRESA VALUES ('LIMITADO', 1);
            INSERT INTO ORVIK_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES
                (10, 500, 'Fornecedor Alfa'), (11, 501, 'Fornecedor Beta'), (12, 502, 'Fornecedor Gama'), (20, 900, 'Comprador');
            INSERT INTO ORVIK_VEN__ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES
                (1, 10, 'CP', 'vendas@alfa.com.br'), (2, 10, 'FI', 'fin@alfa.com.br'), (3, 10, 'CP', 'compras2@alfa.com.br'),
                (4, 10, 'CO', 'rep@alfa.com.br'), (5, 11, 'FI', 'fin@beta.com.br'),
                (6, 20, 'PE', 'comprador@empresa.com.br'), (7, 20, 'CP', 'compras.comprador@empresa.com.br');
            INSERT INTO ORVIK_RH__FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE, ATIVO) VALUES (1, 'Comprador', 'COMPRADOR', 20, 1);
            INSERT INTO ORVIK__PROCESSO_NOTIFICACAO VALUES (1, 'Financeiro', 'financeiro@empresa.com.br'), (2, 'Compras', 'compras@empresa.com.br');
            INSERT INTO ORVIK__AUTO_TEXTO VALUES (1, 2, 'Pendências de <RAZAO_SOCIAL_FORNECEDOR>', 'Prezado <razao_social_fornecedor>, veja <Lista_Anexo>.'),
                (2, 1, 'Pagamento', 'Pago.');
            UPDATE ORACLE_SEQUENCES SET LAST_VALUE = 7 WHERE NAME = 'ORVIK_VEN.SQ_ENTIDADE_EMAIL';
        )SQL"));
    }

    QString text(const QString& sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        const QString p = dir_.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return p;
    }
};

} // namespace notifytest
