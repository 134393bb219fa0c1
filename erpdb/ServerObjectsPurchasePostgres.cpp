// The server objects the purchase order screens call, on PostgreSQL, with the rules of their SQLite twins
// (ServerObjectsMaterials.cpp): stock on a date, lot quantities in the material's unit, accounts without
// children and the cost distribution of an item by a rate table.
//
// They run with the rights of the caller: a buyer whose user may not insert or delete cannot have a rate
// table rewrite an item's distribution either. Keys arrive as Oracle NUMBERs and are compared as the
// columns' bigint so the keys' indexes serve. "On a date" means up to the end of that day.
#include "erpdb/ServerObjectsPostgres.h"

#include <QString>

namespace erpdb {

namespace {

const char* const kPurchaseObjects = R"SQL(
SET LOCAL search_path = ora_compat, pg_catalog;

-- ORVIK_VEN.ESTOQUE_ATUAL(product, warehouse, date): entries ('E') minus exits ('S') up to the end of the
-- date (every movement when the date is NULL); 0 without movements, NULL without product or warehouse.
CREATE FUNCTION orvik_ven.estoque_atual(p_produto numeric, p_almoxarifado numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
SELECT CASE WHEN p_produto IS NULL OR p_almoxarifado IS NULL THEN NULL
            ELSE coalesce((SELECT sum(CASE c.operacao WHEN 'E' THEN c.quantidade WHEN 'S' THEN -c.quantidade ELSE 0 END)
                             FROM orvik_ven.conta_corrente_produto c
                            WHERE c.sequencial_produto = p_produto::bigint
                              AND c.codigo_almoxarifado = p_almoxarifado::bigint
                              AND (p_data IS NULL
                                   OR c.data_saldo < date_trunc('day', p_data) OPERATOR(pg_catalog.+) interval '1 day')), 0) END $$;

-- ORVIK_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(product, quantity): the quantity times the
-- product's conversion factor; NULL for an unknown product.
CREATE FUNCTION orvik_ven.pkg_conta_corrente_produto__quantidade_convertida(p_produto numeric, p_quantidade numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
SELECT p_quantidade * coalesce(p.fator_conversao, 1)
  FROM orvik_ven.produto p WHERE p.sequencial_produto = p_produto::bigint $$;

-- ORVIK_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(account key): 1 when another account names it as its parent.
CREATE FUNCTION orvik_fis.pkg_conta_contabil__possui_filhos(p_conta numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
SELECT CASE WHEN EXISTS (SELECT 1 FROM orvik_fis.conta_contabil c WHERE c.codigo_conta_pai = p_conta::bigint) THEN 1 ELSE 0 END $$;

-- ORVIK_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA(rate table, purchase item): replaces the
-- item's cost distribution by one row per line of the active rate table, each its percentage of the item's
-- total rounded to cents; the last line takes the remainder so the rows add up to the total exactly.
CREATE FUNCTION orvik_ger.pkg_tabela_rateio_item__incluir_distribuicao_compra(p_tabela numeric, p_item numeric) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  tabela bigint := trunc(p_tabela)::bigint;
  total numeric;
  soma numeric;
  linhas integer;
  dado numeric := 0;
  valor numeric;
  n integer := 0;
  l record;
BEGIN
  -- Two buyers applying a table to the same item at once would each delete the rows they see and both add
  -- theirs; the second waits here for the first to finish and then replaces its rows.
  IF p_item IS NOT NULL THEN
    PERFORM pg_advisory_xact_lock(hashtext('orvik_mat.item_compra_custo'), hashtext(trunc(p_item)::bigint::text));
  END IF;
  IF tabela IS NULL OR NOT EXISTS (SELECT 1 FROM orvik_ger.tabela_rateio t WHERE t.id_tabela_rateio = tabela AND t.ativo = 1) THEN
    RAISE EXCEPTION 'ORA-20201: Tabela de rateio % não encontrada ou inativa.', coalesce(tabela::text, '');
  END IF;
  SELECT i.valor_total INTO total FROM orvik_mat.item_compra i WHERE i.id_item_compra = trunc(p_item)::bigint;
  IF p_item IS NULL OR NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20202: Item de compra % não encontrado.', coalesce(trunc(p_item)::bigint, 0);
  END IF;
  total := coalesce(total, 0);
  SELECT count(*), coalesce(sum(r.percentual), 0) INTO linhas, soma
    FROM orvik_ger.tabela_rateio_item r WHERE r.id_tabela_rateio = tabela;
  IF linhas = 0 THEN
    RAISE EXCEPTION 'ORA-20203: A tabela de rateio % não tem itens.', tabela;
  END IF;
  IF abs(soma - 100) > 0.005 THEN
    RAISE EXCEPTION 'ORA-20204: Os percentuais da tabela de rateio % somam %; devem somar 100%%.',
      tabela, replace(round(soma, 2)::text, '.', ',') || '%';
  END IF;

  DELETE FROM orvik_mat.item_compra_custo WHERE id_item_compra = trunc(p_item)::bigint;
  FOR l IN SELECT r.codigo_empenho, r.codigo_objeto_custo, r.percentual
             FROM orvik_ger.tabela_rateio_item r WHERE r.id_tabela_rateio = tabela ORDER BY r.sequencia LOOP
    n := n + 1;
    IF n = linhas THEN
      valor := round(total - dado, 2);
    ELSE
      valor := round(total * l.percentual / 100, 2);
    END IF;
    dado := dado + valor;
    INSERT INTO orvik_mat.item_compra_custo (id_item_compra_custo, id_item_compra, codigo_objeto_custo, codigo_empenho, valor)
    VALUES (nextval('orvik_mat.sq_item_compra_custo'), trunc(p_item)::bigint, l.codigo_objeto_custo, l.codigo_empenho, valor);
  END LOOP;
END $$;
)SQL";

} // namespace

void installPurchaseObjects(pg_conn* conn)
{
    runObjectScript(conn, kPurchaseObjects, QStringLiteral("as funções de compras"));
}

} // namespace erpdb
