// The follow-up's server objects on PostgreSQL, with the rules of their SQLite twins (SchemaTables.cpp):
// every move of an order's expected delivery date is recorded, whoever makes it; and the indexes its
// statements need under the buyers' row policies.
#include "erpdb/ServerObjectsPostgres.h"

#include <QString>

namespace erpdb {

namespace {

// The record is written with the owner's rights: a buyer allowed to change an order's date but not to
// insert rows still leaves the record of the move.
const char* const kFollowUpObjects = R"SQL(
CREATE FUNCTION orvik_mat.trg_oc_reprogramacao() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog AS $$
BEGIN
  INSERT INTO orvik_mat.ordem_compra_reprogramacao
         (ano_ordem_compra, numero_ordem_compra, sequencia, previsao_anterior, previsao_nova)
  SELECT NEW.ano_ordem_compra, NEW.numero_ordem_compra, coalesce(max(r.sequencia), 0) + 1,
         OLD.previsao_entrega, NEW.previsao_entrega
    FROM orvik_mat.ordem_compra_reprogramacao r
   WHERE r.ano_ordem_compra = NEW.ano_ordem_compra AND r.numero_ordem_compra = NEW.numero_ordem_compra;
  RETURN NULL;
END $$;
CREATE TRIGGER trg_oc_reprogramacao AFTER UPDATE OF previsao_entrega ON orvik_mat.ordem_compra
  FOR EACH ROW WHEN (OLD.previsao_entrega IS NOT NULL AND NEW.previsao_entrega IS NOT NULL
                     AND pg_catalog.date_trunc('day', OLD.previsao_entrega) <> pg_catalog.date_trunc('day', NEW.previsao_entrega))
  EXECUTE FUNCTION orvik_mat.trg_oc_reprogramacao();

-- A buyer's row policies are checked on each row a scan yields, before the statement's own tests: the
-- follow-up asks every order for its pending lines, which this index yields alone, and each line's check
-- of its order's company reads the order's key and company from an index without visiting the table.
CREATE INDEX orvik_mat__item_compra_pendente ON orvik_mat.item_compra (ano_ordem_compra, numero_ordem_compra)
  WHERE aprovado = 1 AND quantidade_recebida < quantidade;
CREATE INDEX orvik_mat__oc_chave_empresa ON orvik_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa);
)SQL";

} // namespace

void installFollowUpObjects(pg_conn* conn)
{
    runObjectScript(conn, kFollowUpObjects, QStringLiteral("os objetos do follow-up"));
}

} // namespace erpdb
