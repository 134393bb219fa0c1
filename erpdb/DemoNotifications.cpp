// Demo data of the notification composer: addresses of every e-mail type on the showcase suppliers (so the
// address lookup has something to offer beyond the purchasing ones) and a stored text of another process.
#include "erpdb/DemoContext.h"
#include "erpdb/SchemaParts.h"

namespace erpdb::demo {

void buildNotificationExtras(Context& ctx)
{
    // Suppliers 1 to 3 (the showcase group): invoicing, export, personal and file-transfer addresses
    // under the domain of their purchasing address.
    schema::exec(ctx.db, R"SQL(
        INSERT INTO ORVIK_VEN__ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)
        SELECT (SELECT COALESCE(MAX(ID_ENTIDADE_EMAIL), 0) FROM ORVIK_VEN__ENTIDADE_EMAIL) + F.CODIGO_FORNECEDOR * 10 + T.K,
               F.ID_ENTIDADE, T.TIPO, T.NOME || '@' || SUBSTR(F.E_MAIL, INSTR(F.E_MAIL, '@') + 1)
          FROM ORVIK_MAT__FORNECEDOR F,
               (SELECT 1 K, 'FA' TIPO, 'faturamento' NOME UNION ALL SELECT 2, 'EX', 'exportacao'
                UNION ALL SELECT 3, 'PE', 'diretoria' UNION ALL SELECT 4, 'TA', 'edi') T
         WHERE F.CODIGO_FORNECEDOR BETWEEN 1 AND 3 AND F.E_MAIL LIKE '%@%';
        INSERT INTO ORVIK__AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)
        VALUES ((SELECT MAX(ID_AUTO_TEXTO) FROM ORVIK__AUTO_TEXTO) + 1, 3, 'Pedido de venda faturado',
                'Prezado cliente, seu pedido foi faturado. Documentos em anexo: <LISTA_ANEXO>.');
    )SQL");
}

} // namespace erpdb::demo
