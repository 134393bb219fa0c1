// Schema: the module's statements find their tables and columns; versions are checked and upgraded.
#include "SqlHelpers.h"

#include "erpdb/Schema.h"
#include "platform/db/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>

using erpdbtest::Connection;

namespace {

// Runs createSchema and checkSchema against throwaway database files and inspects the result
// through SQLite itself. createSchema lays down the whole schema; checkSchema looks at what a file
// holds and creates, upgrades, accepts or refuses it. The tests prepare the module's statements,
// compare an upgraded file with a fresh one through fingerprint(), and count objects and rows
// before and after. Each test gets its own fixture object and so its own directory, which means no
// file passes from one test to another.
class SchemaTest : public ::testing::Test {
protected:
    // Deleted with the fixture. The connections are locals of the test bodies, so they are gone
    // before the directory is removed.
    QTemporaryDir dir;
    // Only builds the path; the file appears when a Connection opens it. File names must stay
    // within Latin-1.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Statements of the module's screens in the form the translator hands to SQLite (schema-qualified names
// flattened). Preparing them proves every table, view and column they name exists.
const char* const kModuleStatements[] = {
    // follow-up overview, per order
    "SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, F.CIDADE, F.FONE, F.FAX, O.ROWID QUANTIDADE,"
    " O.PREVISAO_ENTREGA DATA_ENTREGA, O.VALOR_TOTAL, O.DATA_BAIXA, O.CODIGO_INDICE, O.DATA_EMISSAO,"
    " I.APROVADO, I.QUANTIDADE_RECEBIDA, I.QUANTIDADE, I.VALOR_UNITARIO, I.PERCENTUAL_IPI, D.MOEDA_NACIONAL"
    " FROM ORVIK_FIN__INDICE D, ORVIK_MAT__ITEM_COMPRA I, ORVIK_MAT__ORDEM_COMPRA O"
    " LEFT JOIN ORVIK_MAT__PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO,"
    " ORVIK_MAT__MATERIAL M, ORVIK_MAT__GRUPO G, ORVIK_MAT__FORNECEDOR F"
    " WHERE D.CODIGO_INDICE = O.CODIGO_INDICE AND I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
    " AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
    " AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
    " AND F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR AND O.ENVIADA = 1"
    " AND (F.CGC = (SELECT CGC FROM ORVIK_MAT__FORNECEDOR WHERE CODIGO_FORNECEDOR = 1)"
    "  OR F.CGC_MATRIZ = (SELECT CGC_MATRIZ FROM ORVIK_MAT__FORNECEDOR WHERE CODIGO_FORNECEDOR = 1))",
    "SELECT codigo_empresa, razao_social FROM ORVIK_FIS__EMPRESA UNION SELECT 0, '<Todos>' FROM DUAL",
    "SELECT razao_social, codigo_fornecedor, nome_fantasia, cgc FROM ORVIK_MAT__FORNECEDOR",
    // follow-up detail, order row columns
    "SELECT O.ROWID ID, O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM DOCUMENTO, O.CODIGO_EMPRESA,"
    " O.DATA_EMISSAO, P.ANO_PROCESSO, P.NUMERO_PROCESSO, O.PREVISAO_ENTREGA, O.PREVISAO_ENTREGA_ORIGINAL,"
    " D.DESCRICAO DESCRICAO_INDICE, O.DATA_BAIXA, O.USUARIO_BAIXA, O.JUSTIFICATIVA_BAIXA,"
    " SUBSTR(O.OBSERVACAO_FOLLOWUP, 1, 250), O.ID_INTEGRACAO, O.SITUACAO_REDESPACHO, F.E_MAIL,"
    " F.RAZAO_SOCIAL NOME_FORNECEDOR, F.ID_ENTIDADE, E.RAZAO_SOCIAL, E.FONE, E.ENDERECO || ' ' || E.NUMERO,"
    " E.E_MAIL_COMPRADOR, E.SMTP, E.PORTA, E.POP3, E.POSSUI_CONEXAO_SEGURA_SSL,"
    " E.UTILIZA_AUTENTICACAO_SERVIDOR, E.GRAVAR_SENHA_AUTENTICACAO, E.SENHA_AUTENTICACAO,"
    " SUM(I.QUANTIDADE * I.VALOR_UNITARIO * (1 + I.PERCENTUAL_IPI / 100) * (1 - I.DESCONTO_PERCENTUAL / 100)"
    " - COALESCE(I.VALOR_DESCONTO, 0))"
    " FROM ORVIK_FIN__INDICE D, ORVIK_MAT__ITEM_COMPRA I, ORVIK_MAT__ORDEM_COMPRA O"
    " LEFT JOIN ORVIK_MAT__PROCESSO_COMPRA P ON P.ANO_PROCESSO = O.ANO_PROCESSO AND P.NUMERO_PROCESSO = O.NUMERO_PROCESSO,"
    " ORVIK_MAT__MATERIAL M, ORVIK_MAT__GRUPO G, ORVIK_MAT__FORNECEDOR F, ORVIK_FIS__EMPRESA E"
    " WHERE O.CODIGO_EMPRESA = E.CODIGO_EMPRESA AND O.NUMERO_ORDEM IN (SELECT CARACTER FROM ORVIK__CLAUSULA_IN)"
    " GROUP BY O.ROWID",
    // follow-up detail, items
    "SELECT I.CODIGO_MATERIAL, M.NOME, COALESCE(I.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA),"
    " I.QUANTIDADE, I.QUANTIDADE_RECEBIDA, I.ID_ITEM_COMPRA, F.LOTE_VALIDADE_COMPRA, I.NUMERO_ORDEM_COMPRA,"
    " I.DESCONTO_PERCENTUAL, I.VALOR_DESCONTO"
    " FROM ORVIK_MAT__ITEM_COMPRA I, ORVIK_MAT__MATERIAL M, ORVIK_MAT__FAMILIA F, ORVIK_MAT__GRUPO G"
    " WHERE I.ANO_ORDEM_COMPRA = 1 AND I.NUMERO_ORDEM_COMPRA = 1 AND I.APROVADO = 1 ORDER BY M.NOME",
    "UPDATE ORVIK_MAT__ORDEM_COMPRA SET PREVISAO_ENTREGA = 1 WHERE ANO_ORDEM_COMPRA = 1 AND NUMERO_ORDEM_COMPRA = 1",
    // future deliveries and observations
    "INSERT INTO ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA (ID_ITEM_COMPRA_ENTREGA_FUTURA, ID_ITEM_COMPRA,"
    " QUANTIDADE, DATA_ENTREGA) VALUES (1, 1, 1, 1)",
    "UPDATE ORVIK_MAT__ORDEM_COMPRA SET OBSERVACAO_FOLLOWUP = 'x' WHERE ANO_ORDEM_COMPRA = 1",
    // write-off and its reversal
    "SELECT NE.SEQUENCIAL_NOTA_ENTRADA FROM ORVIK_MAT__ORDEM_COMPRA_ENTREGUE OCE, ORVIK_MAT__ORDEM_COMPRA OC,"
    " ORVIK_MAT__NOTA_ENTRADA NE WHERE OCE.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA"
    " AND OCE.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND NE.SEQUENCIAL_NOTA_ENTRADA = OCE.SEQUENCIAL_NOTA_ENTRADA",
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, COUNT(N.SEQUENCIAL_NOTA_ENTRADA), SUM(CASE N.ORIGEM WHEN 'OC' THEN 1 ELSE 0 END)"
    " FROM ORVIK_MAT__NOTA_ENTRADA_DIVERGENCIA N GROUP BY N.SEQUENCIAL_NOTA_ENTRADA",
    "UPDATE ORVIK_MAT__NOTA_ENTRADA SET USUARIO_BAIXA_DIVERGENCIA = 'U', DATA_BAIXA_DIVERGENCIA = 1,"
    " JUSTIFICATIVA_BAIXA_DIVERGEN = 'J', SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND SITUACAO <> 'F'",
    "UPDATE ORVIK_MAT__ORDEM_COMPRA SET DATA_BAIXA = NULL, USUARIO_BAIXA = NULL, JUSTIFICATIVA_BAIXA = NULL,"
    " SITUACAO_REDESPACHO = CASE WHEN REDESPACHO = 1 THEN CASE WHEN DATA_ACEITE_REDESPACHO IS NOT NULL THEN 'A'"
    " WHEN DATA_RECUSA_REDESPACHO IS NOT NULL THEN 'R' WHEN DATA_FECHAMENTO_REDESPACHO IS NOT NULL THEN 'F'"
    " ELSE 'P' END END WHERE ANO_ORDEM_COMPRA = 1 AND NUMERO_ORDEM_COMPRA = 1",
    // pending-orders e-mail and notifications
    "SELECT P.UTILIZA_NOTIFY_FOLLOW_UP, P.ID_AUTO_TEXTO_FOLLOW_UP, T.ASSUNTO, T.MENSAGEM"
    " FROM ORVIK_MAT__PARAMETRO_MATERIAIS P JOIN ORVIK__AUTO_TEXTO T ON T.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_FOLLOW_UP",
    "UPDATE ORVIK_FIS__EMPRESA SET SENHA_AUTENTICACAO = 'x', GRAVAR_SENHA_AUTENTICACAO = 1 WHERE codigo_empresa = 1",
    "SELECT REMETENTE_DEFAULT, 1 FROM ORVIK__PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = 2 UNION"
    " SELECT EM.EMAIL, 2 FROM ORVIK_VEN__ENTIDADE_EMAIL EM, ORVIK_RH__FUNCIONARIO F"
    " WHERE EM.ID_ENTIDADE = F.ID_ENTIDADE AND TRIM(F.USERNAME) = 'X'",
    "SELECT e.codigo_entidade, e.nome, em.email, COALESCE(em.tipo_mail, 'PE') FROM ORVIK_VEN__ENTIDADE e"
    " LEFT JOIN ORVIK_VEN__ENTIDADE_EMAIL em ON em.id_entidade = e.id_entidade",
    "INSERT INTO ORVIK__NOTIFICACAO (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo,"
    " remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa)"
    " VALUES (1, 2, 1, 'U', 'E', 'a', 'b', 'c', 'd', 0, 'T', 1, 1)",
    "INSERT INTO ORVIK__NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) VALUES (1, 1, x'00', 'a')",
    "SELECT a.id_auto_texto, a.assunto, a.mensagem FROM ORVIK__AUTO_TEXTO a WHERE a.id_processo_notificacao = 2",
    // shared routines
    "SELECT LOGOTIPO FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1",
    "SELECT compra_grade, utiliza_aprovacao_ordem_compra, plano_contas_unificado FROM ORVIK__CONFIG_ORVIK",
    "INSERT INTO ORVIK__CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES (1, 1, 1, 'a')",
    "SELECT ativa FROM ORVIK_VEN__ENTIDADE WHERE id_entidade = 1",
    // order screen
    "SELECT Ordem_Compra.*, F.cgc CGC_FORNECEDOR, F.razao_social, EP.Descricao, T.razao_social,"
    " L.descricao_local, E.Razao_Social, D.descricao, Ordem_Compra.VENCIMENTO_CUSTO, Ordem_Compra.DIRETA,"
    " Ordem_Compra.DESCONTO6, Ordem_Compra.LIMITE_FRETE_CIF, Ordem_Compra.OBSERVACAO_SIGILOSA, Ordem_Compra.IPI"
    " FROM ORVIK_MAT__ORDEM_COMPRA Ordem_Compra"
    " JOIN ORVIK_FIN__INDICE D ON D.CODIGO_INDICE = Ordem_Compra.CODIGO_INDICE"
    " JOIN ORVIK_MAT__FORNECEDOR F ON F.CODIGO_FORNECEDOR = Ordem_Compra.CODIGO_FORNECEDOR"
    " JOIN ORVIK_FIS__EMPRESA E ON E.CODIGO_EMPRESA = Ordem_Compra.CODIGO_EMPRESA"
    " LEFT JOIN ORVIK_GER__EMPENHO EP ON EP.CODIGO_EMPENHO = Ordem_Compra.CODIGO_EMPENHO"
    " LEFT JOIN ORVIK_VEN__TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = Ordem_Compra.SEQUENCIAL_TRANSPORTADORA"
    " LEFT JOIN ORVIK_MAT__LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = Ordem_Compra.SEQUENCIAL_LOCAL_ENTREGA",
    "SELECT COALESCE(P.EMPENHO_OBJETO_COMPRA_DIRETA, 'U'), P.COMPRA_ATUALIZA_TABELA_PRECO FROM ORVIK_MAT__PARAMETRO_MATERIAIS P",
    "SELECT username, observacao_sigilosa FROM ORVIK_RH__FUNCIONARIO WHERE username = 'X' AND observacao_sigilosa = 1",
    "UPDATE ORVIK_MAT__FORNECEDOR SET nome_vendedor = 'x' WHERE codigo_fornecedor = 1",
    "SELECT SUM(percentual_pagamento) FROM ORVIK_MAT__V_PAGAMENTO_ORDEM WHERE numero_ordem_compra = 1",
    "SELECT T.razao_social, T.sequencial_transportadora, T.id_entidade, e.ativa FROM ORVIK_VEN__TRANSPORTADORA T,"
    " ORVIK_VEN__V_ENTIDADE e WHERE T.id_entidade = e.id_entidade",
    // items, lots, size grade, stock
    "SELECT V.*, F.LOTE_VALIDADE_COMPRA, V.NOME_MATERIAL, V.MARCA, V.TIPO_MATERIAL, V.TIPO_APLICACAO,"
    " V.ACRESCIMO_PERCENTUAL, V.DESCONTO_PROMOCIONAL, V.DESCONTO_OUTROS, V.FRETE, V.USUARIO, V.APLICACAO_DIRETA,"
    " V.CODIGO_OBJETO_CUSTO FROM ORVIK_MAT__V_ITEM_COMPRA V, ORVIK_MAT__FAMILIA F WHERE F.CODIGO_FAMILIA = V.CODIGO_FAMILIA",
    "SELECT L.*, P.codigo_produto, P.descricao, P.codigo_unidade_medida FROM ORVIK_MAT__LOTE_VALIDADE L,"
    " ORVIK_VEN__PRODUTO P WHERE P.sequencial_produto = L.sequencial_produto AND L.DOCUMENTO IS NULL"
    " AND L.REFERENCIA IS NULL",
    "SELECT COALESCE(APLICACAO_DIRETA, 0), TIPO_MATERIAL, FORMA_COMPRA FROM ORVIK_MAT__MATERIAL",
    "SELECT substr(M.nome, 1, 40), M.codigo_material, a.descricao, f.nome, g.nome, g.codigo_empenho,"
    " g.permite_todas_contas_consumo FROM ORVIK_MAT__MATERIAL M, ORVIK_MAT__MATERIAL_FORNECEDOR MF,"
    " ORVIK_MAT__MARCA A, ORVIK_MAT__GRUPO G, ORVIK_MAT__FAMILIA F WHERE MF.codigo_material = M.codigo_material"
    " AND A.codigo_marca = M.codigo_marca AND F.codigo_familia = M.codigo_familia AND MF.codigo_fornecedor = 1",
    "SELECT I.*, I.T1 + I.T15, I.DESTINO, I.COMPLEMENTO, I.VALOR_UNITARIO FROM ORVIK_MAT__ITEM_COMPRA_GRADE I"
    " WHERE I.ID_ITEM_COMPRA = 1 AND I.TIPO = 2",
    "SELECT codigo_almoxarifado FROM ORVIK_MAT__V_ALMOXARIFADO WHERE codigo_almoxarifado = '1'",
    "SELECT pr.sequencial_produto, pr.codigo_produto, t.sigla FROM ORVIK_VEN__PRODUTO pr, ORVIK_VEN__TAMANHO t"
    " WHERE t.id_tamanho = pr.id_tamanho AND pr.codigo_material = 1",
    "SELECT A.CODIGO_EMPRESA, SUM(C.QUANTIDADE) FROM ORVIK_VEN__CONTA_CORRENTE_PRODUTO C"
    " JOIN ORVIK_VEN__PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO"
    " LEFT JOIN ORVIK_MAT__TIPO_MOVIMENTACAO T ON T.CODIGO_TIPO_MOVIMENTACAO = C.CODIGO_TIPO_MOVIMENTACAO"
    " JOIN ORVIK_MAT__ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = C.CODIGO_ALMOXARIFADO"
    " WHERE C.OPERACAO = 'S' AND T.CLASSIFICACAO = 'V' AND C.DATA_SALDO BETWEEN 1 AND 2 GROUP BY A.CODIGO_EMPRESA",
    // payment schedule and forms
    "SELECT * FROM ORVIK_MAT__V_PAGAMENTO_ORDEM WHERE NUMERO_ORDEM_COMPRA = 1 AND ANO_ORDEM_COMPRA = 1"
    " ORDER BY CODIGO_FORMA_PAGAMENTO, DESCRICAO_FORMA_PAGAMENTO",
    "SELECT f.codigo_forma_pagamento, f.descricao, f.data, f.dias, f.tipo FROM ORVIK_MAT__FORMA_PAGAMENTO f",
    // cost distribution and accounts
    "SELECT e.codigo_empenho, c.possui_centro_custo, c.codigo_conta_contabil, c.conta, o.descricao"
    " FROM ORVIK_GER__EMPENHO e JOIN ORVIK_FIS__CONTA_CONTABIL c ON e.codigo_empenho = c.conta"
    " LEFT JOIN ORVIK_FIS__CONTA_CONTABIL_OBJETO_CUSTO co ON co.codigo_conta_contabil = c.codigo_conta_contabil"
    " LEFT JOIN ORVIK_GER__OBJETO_CUSTO o ON o.codigo_objeto_custo = co.codigo_objeto_custo"
    " WHERE c.codigo_empresa IN (1, (SELECT codigo_empresa FROM ORVIK_FIS__FILIAL WHERE codigo_empresa_filial = 1))",
    "SELECT DISTINCT p.descricao, p.codigo_empenho FROM ORVIK_MAT__GRUPO g, ORVIK_MAT__MATERIAL m,"
    " ORVIK_GER__EMPENHO p, ORVIK_MAT__GRUPO_OBJETO_EMPENHO goe WHERE g.codigo_familia = m.codigo_familia"
    " AND goe.codigo_familia = g.codigo_familia AND goe.codigo_grupo = g.codigo_grupo"
    " AND goe.codigo_empenho = p.codigo_empenho AND p.ativo = 1",
    "SELECT DISTINCT p.descricao, p.Codigo_Empenho FROM ORVIK_GER__EMPENHO p, ORVIK_GER__GRUPO_EMPENHO g,"
    " ORVIK_FIS__CONTA_CONTABIL cc WHERE p.codigo_grupo_empenho = g.codigo_grupo_empenho"
    " AND cc.conta = p.codigo_empenho AND g.tipo IN ('D', 'I') AND p.tipo_empenho_financeiro = 1"
    " AND cc.codigo_grupo_empenho = g.codigo_grupo_empenho",
    "SELECT DISTINCT p.descricao, E.Codigo_Empenho FROM ORVIK_GER__OBJETO_CUSTO_FUNCIONARIO o,"
    " ORVIK_GER__EMPENHO_CONTA e, ORVIK_GER__EMPENHO p, ORVIK_GER__GRUPO_EMPENHO g, ORVIK_RH__FUNCIONARIO f"
    " WHERE o.codigo_objeto_custo = e.codigo_objeto_custo AND e.codigo_empresa = 1"
    " AND o.codigo_funcionario = f.codigo_funcionario AND f.username = 'X'",
    "SELECT IT.*, (SELECT DESCRICAO FROM ORVIK_GER__OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = IT.CODIGO_OBJETO_CUSTO),"
    " (SELECT DESCRICAO FROM ORVIK_GER__EMPENHO E WHERE E.CODIGO_EMPENHO = IT.CODIGO_EMPENHO)"
    " FROM ORVIK_MAT__ITEM_COMPRA_CUSTO IT WHERE IT.ID_ITEM_COMPRA = 1",
    "SELECT t.id_tabela_rateio, t.descricao FROM ORVIK_GER__TABELA_RATEIO t",
    "SELECT T.CODIGO_OBJETO_CUSTO, T.DESCRICAO, T.ATIVO FROM ORVIK_GER__OBJETO_CUSTO T",
};

// The on-line accounting trigger on orders calls a server-side function; preparing an update that fires
// it only needs the name to exist.
void stubTriggerFunctions(sqlite3* db)
{
    // A lambda without captures converts to the plain function pointer SQLite expects. It would
    // return null if a statement were ever run.
    auto nothing = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); };
    // The -1 accepts any number of arguments, so the stub does not depend on how the trigger calls
    // it. The registration belongs to this connection and is not stored in the file, so another
    // connection that prepares such an update needs it again.
    sqlite3_create_function(db, "ORVIK_FIS__PKG_CONTABILIZACAO__BAIXA_ORDEM_COMPRA", -1, SQLITE_UTF8, nullptr,
                            nothing, nullptr, nullptr);
}

// The statements are prepared but never stepped. Inserts and updates therefore change nothing,
// constraints are not exercised, and the literal values in them do not matter. A wrong name shows
// up because SQLite resolves tables, columns and fired triggers while preparing.
TEST_F(SchemaTest, moduleStatementsFindTheirTablesAndColumns)
{
    Connection db(path("erp.db"));
    erpdb::createSchema(db);
    stubTriggerFunctions(db);
    for (const char* sql : kModuleStatements) {
        sqlite3_stmt* st = nullptr;
        // Compiles only the first statement of the text and passes no pointer for the rest, so
        // each entry of the table must be a single statement.
        const int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // The message is read before the next call on this connection can replace it. EXPECT lets
        // the loop go on, so one run lists every statement that fails.
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db) << "\n  in: " << sql;
        // After a failed prepare the handle is null, and finalizing null does nothing.
        sqlite3_finalize(st);
    }
    EXPECT_EQ(db.text("SELECT DUMMY FROM DUAL"), "X");
    // Exactly one row, because a second would double the result of each plain SELECT from DUAL.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM DUAL"), 1);
    // A sequence is a row in this table, named with a dot between schema and sequence, while the
    // tables themselves are flattened with two underscores.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM ORACLE_SEQUENCES WHERE NAME = 'ORVIK_MAT.SQ_ITEM_COMPRA'"), 1);
}

// Every table, index and view with its definition, and every column of every table.
std::map<std::string, std::string> fingerprint(const Connection& db)
{
    // The map is sorted by key, so two databases compare equal even when their objects were
    // created in a different order.
    std::map<std::string, std::string> out;
    // There is no filter on the type, so triggers are listed too, and the upgrade test depends on
    // that for the two it drops. Names starting with sqlite_ belong to SQLite itself; its
    // automatic indexes have a null definition, which could not be turned into a string below.
    sqlite3_stmt* st = db.prepare("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    std::vector<std::string> tables;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Copied at once, because SQLite's text pointer holds only until the next step or
        // finalize.
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // Upgraded tables carry their added columns in their text; compare their columns instead.
        out[type + " " + name] = type == "table" ? "" : reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        // Table names are collected first and their columns read once this statement is finished.
        if (type == "table")
            tables.push_back(name);
    }
    sqlite3_finalize(st);
    for (const auto& t : tables) {
        // NOTNULL is an SQLite keyword, hence the quotes around that column. COALESCE turns a
        // missing default into empty text, since a null pointer cannot be appended to a string.
        // The column's position is left out on purpose of the comparison: a column added by an
        // upgrade stands last in its table, and still has to match the fresh one.
        sqlite3_stmt* c = db.prepare("SELECT name, type, \"notnull\", COALESCE(dflt_value, '') FROM pragma_table_info('" +
                                     t + "')");
        while (sqlite3_step(c) == SQLITE_ROW) {
            std::string col;
            // Starts at 1 because field 0, the column's name, goes into the key. An INTEGER column
            // that is not null and defaults to 0 gives "INTEGER|1|0|".
            for (int i = 1; i < 4; ++i)
                col += std::string(reinterpret_cast<const char*>(sqlite3_column_text(c, i))) + "|";
            // The table's name is part of the key, so columns of the same name in different tables
            // stay apart, and the prefix keeps them apart from the objects listed above.
            out["column " + t + "." + reinterpret_cast<const char*>(sqlite3_column_text(c, 0))] = col;
        }
        sqlite3_finalize(c);
    }
    return out;
}

// The older file is made by building the current schema and taking pieces away, then marking it
// one version lower. The fresh file is the yardstick. A new upgrade step is covered here only if
// what it adds is also removed in the block below.
TEST_F(SchemaTest, olderFileIsUpgradedToTheCurrentSchemaKeepingItsRows)
{
    Connection fresh(path("fresh.db"));
    erpdb::createSchema(fresh);

    Connection old(path("old.db"));
    erpdb::createSchema(old);
    // What an older version lacked: a view, a column, a table, an index, the rounding to the columns'
    // scales; and it holds data.
    old.exec("DROP VIEW ORVIK_MAT__V_ITEM_COMPRA;"
             "DROP TRIGGER ORVIK_MAT__ITEM_COMPRA__ESCALA_I;"
             "DROP TRIGGER ORVIK_MAT__ITEM_COMPRA__ESCALA_U;"
             "ALTER TABLE ORVIK_MAT__ORDEM_COMPRA DROP COLUMN OBSERVACAO_FOLLOWUP;"
             "ALTER TABLE ORVIK_MAT__ITEM_COMPRA DROP COLUMN VALOR_DESCONTO;"
             "DROP TABLE ORVIK_MAT__ITEM_COMPRA_ENTREGA_FUTURA;"
             "DROP INDEX ORVIK_MAT__OC_FORNECEDOR;"
             "INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Teste Ltda');"
             "INSERT INTO ORVIK_VEN__ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL) VALUES (41, 1, 'a@b.com');"
             "DELETE FROM ORACLE_SEQUENCES WHERE NAME = 'ORVIK_VEN.SQ_ENTIDADE_EMAIL';"
             "PRAGMA user_version = " + std::to_string(erpdb::kSchemaVersion - 1));

    // Finds the version one below the current one and has to put back every removed piece in this
    // single call.
    erpdb::checkSchema(old);

    // The version must have moved as well; matching objects under the old number would not be
    // enough.
    EXPECT_EQ(erpdb::schemaVersion(old), erpdb::kSchemaVersion);
    // Works in both directions: an object that is still missing and one left over from the upgrade
    // both make the maps differ. Views, indexes and triggers must match in their text, tables in
    // their columns.
    EXPECT_EQ(fingerprint(old), fingerprint(fresh));
    // The row was stored before the upgrade, so finding it shows that the table was not replaced
    // by an empty one.
    EXPECT_EQ(old.text("SELECT RAZAO_SOCIAL FROM ORVIK_FIS__EMPRESA WHERE CODIGO_EMPRESA = 7"), "Teste Ltda");
    // A sequence the older file lacked starts above the keys already stored.
    EXPECT_EQ(old.count("SELECT LAST_VALUE FROM ORACLE_SEQUENCES WHERE NAME = 'ORVIK_VEN.SQ_ENTIDADE_EMAIL'"), 41);
}

// Calls checkSchema twice on the same file: the first call finds nothing and creates the schema,
// the second finds the current version and must change nothing.
TEST_F(SchemaTest, checkCreatesAnEmptyFileAndLeavesACurrentOneAlone)
{
    Connection db(path("new.db"));
    // A new SQLite file has version 0 and application id 0. The same numbers with a table in the
    // file are refused in the next test, so being empty is what allows the creation.
    erpdb::checkSchema(db);
    EXPECT_EQ(erpdb::schemaVersion(db), erpdb::kSchemaVersion);
    // SQLite leaves this header field to the application. It marks the file as one of this
    // program's, apart from the version number.
    EXPECT_EQ(db.count("PRAGMA application_id"), erpdb::kApplicationId);
    // A marker row: if the second check built the tables anew, it would be lost.
    db.exec("INSERT INTO ORVIK_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
    erpdb::checkSchema(db);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM ORVIK_FIS__EMPRESA"), 1);
    // DUAL gets its row when the schema is created, so a second row would show that the filling
    // had run again.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM DUAL"), 1);
}

// Each case prepares a file, notes its object count and version, expects checkSchema to throw, and
// then compares both numbers, so a refusal that came after a partial upgrade would be noticed.
TEST_F(SchemaTest, newerOrForeignFilesAreRefusedUntouched)
{
    struct Case {
        // Names the file and also selects its preparation: "plain.db" gets a table of its own, the
        // others the full schema.
        const char* name;
        std::string setup;
        // A piece of the Portuguese message that tells the reasons apart; the rest of the wording
        // is free to change.
        const char* messagePart;
    };
    // The newer file is one version ahead. The foreign one has all the right tables but another
    // application id, so the tables alone do not make a file acceptable. The plain one carries the
    // zeros of any new SQLite file, yet holds a table and so must not be taken for an empty file
    // to fill.
    const Case cases[] = {
        {"newer.db", "PRAGMA user_version = " + std::to_string(erpdb::kSchemaVersion + 1), "mais nova"},
        {"foreign.db", "PRAGMA application_id = 1234; PRAGMA user_version = 1", "não é um banco de dados do ORVIK"},
        {"plain.db", "PRAGMA application_id = 0; PRAGMA user_version = 0", "não é um banco de dados do ORVIK"},
    };
    for (const auto& c : cases) {
        Connection db(path(c.name));
        // Wrapped in a string because == on two char pointers would compare addresses, not text.
        if (std::string(c.name) == "plain.db")
            db.exec("CREATE TABLE CLIENTES (ID INTEGER)");
        else
            erpdb::createSchema(db);
        db.exec(c.setup);
        // Taken after the setup, so the numbers describe the file exactly as checkSchema meets it.
        const long long objects = db.count("SELECT COUNT(*) FROM sqlite_master");
        const long long version = db.count("PRAGMA user_version");
        try {
            erpdb::checkSchema(db);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run. An exception of another type is not caught
            // here and fails the whole test.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << c.name << ": "
                                                                                 << e.what();
        }
        EXPECT_EQ(db.count("SELECT COUNT(*) FROM sqlite_master"), objects) << c.name;
        EXPECT_EQ(db.count("PRAGMA user_version"), version) << c.name;
    }
}

// The caller may already have a transaction open. SQLite does not nest BEGIN, so createSchema has
// to work inside the outer one and must not commit it.
TEST_F(SchemaTest, createSchemaInsideAnOpenTransactionRollsBackWithIt)
{
    Connection db(path("tx.db"));
    db.exec("BEGIN");
    erpdb::createSchema(db);
    // SQLite undoes CREATE statements like any other change. Had createSchema committed, no
    // transaction would be left and this statement itself would fail.
    db.exec("ROLLBACK");
    // Counts every object without a name filter, so not even one of SQLite's own indexes may
    // remain.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM sqlite_master"), 0);
}

} // namespace
