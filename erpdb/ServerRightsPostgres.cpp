// The users' rights enforced by the server itself, for a buyer who logs in with his own role and writes
// SQL by hand as well as for the module:
// - rows of orders (with their items, deliveries, schedules and notes), entry notes and notifications are
//   seen and written only within the companies the session's user may use (row-level security);
// - inserting, changing and deleting follow the user's rights as ORVIK.USUARIO holds them at that moment
//   (a trigger on every table a buyer may write); a row rewritten unchanged only locks it;
// - the companies' rows are read through a view of the permitted companies, so a stored mail password is
//   seen only by the users of its company, and only its two columns may be written by them;
// - an item's future deliveries never add up past its ordered quantity, also when two buyers add at once.
// The database's owner (and a superuser) administers it unrestricted.
#include "erpdb/ServerObjectsPostgres.h"

#include <QString>

namespace erpdb {

namespace {

const char* const kRights = R"SQL(
SET LOCAL search_path = ora_compat, pg_catalog;

ALTER TABLE orvik_fis.empresa RENAME TO empresa_dados;

-- The database's administrators: a superuser, or the owner of its schemas (the role that loaded it).
CREATE FUNCTION orvik.administrador() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$ SELECT coalesce((SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user), false)
       OR session_user::text = (SELECT pg_get_userbyid(n.nspowner)::text FROM pg_namespace n WHERE n.nspname = 'orvik') $$;

-- The companies the session's user may use; none for an unknown or inactive user.
CREATE FUNCTION orvik.empresas_usuario() RETURNS bigint[] LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$ SELECT coalesce(array_agg(e.codigo_empresa ORDER BY e.codigo_empresa), '{}')
     FROM orvik_fis.empresa_dados e
    WHERE EXISTS (SELECT 1 FROM orvik.usuario u
                   WHERE u.usuario = upper(session_user::text) AND u.ativo = 1
                     AND (u.todas_empresas = 1
                          OR EXISTS (SELECT 1 FROM orvik.usuario_empresa ue
                                      WHERE ue.usuario = u.usuario AND ue.codigo_empresa = e.codigo_empresa))) $$;

-- Whether the session's user holds a right (INSERT, UPDATE, DELETE): by his flags, or on some screen
-- (ORVIK.USUARIO_PERMISSAO). The screens narrow it to each screen; the server refuses what none allows.
CREATE FUNCTION orvik.pode(text) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$ SELECT orvik.administrador() OR EXISTS (
     SELECT 1 FROM orvik.usuario u
      WHERE u.usuario = upper(session_user::text) AND u.ativo = 1
        AND (CASE upper($1) WHEN 'INSERT' THEN u.no_insert WHEN 'UPDATE' THEN u.no_update
                            WHEN 'DELETE' THEN u.no_delete ELSE 1 END = 0
             OR EXISTS (SELECT 1 FROM orvik.usuario_permissao p
                         WHERE p.usuario = u.usuario AND upper(p.acao) = upper($1) AND p.permitido = 1))) $$;

CREATE FUNCTION orvik.trg_direitos() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW IS NOT DISTINCT FROM OLD THEN
    RETURN NEW;
  END IF;
  -- Sending queued notifications only keeps their sending bookkeeping.
  IF TG_OP = 'UPDATE' AND TG_TABLE_NAME = 'notificacao'
     AND to_jsonb(NEW) - ARRAY['enviado', 'data_envio', 'reserva_envio', 'data_reserva_envio', 'tentativas_envio', 'erro_envio']
       = to_jsonb(OLD) - ARRAY['enviado', 'data_envio', 'reserva_envio', 'data_reserva_envio', 'tentativas_envio', 'erro_envio'] THEN
    RETURN NEW;
  END IF;
  IF NOT orvik.pode(TG_OP) THEN
    RAISE EXCEPTION '%', format('ORA-20030: O usuário %s não tem permissão para %s registros (%s.%s).', upper(session_user::text),
                                CASE TG_OP WHEN 'INSERT' THEN 'incluir' WHEN 'UPDATE' THEN 'alterar' ELSE 'excluir' END,
                                upper(TG_TABLE_SCHEMA), upper(TG_TABLE_NAME))
      USING ERRCODE = '42501';
  END IF;
  RETURN CASE TG_OP WHEN 'DELETE' THEN OLD ELSE NEW END;
END $$;

-- The companies as a buyer sees them: those he may use. Buyers never read the table itself.
CREATE VIEW orvik_fis.empresa WITH (security_barrier) AS
  SELECT * FROM orvik_fis.empresa_dados e
   WHERE (SELECT orvik.administrador()) OR e.codigo_empresa = ANY ((SELECT orvik.empresas_usuario())::bigint[]);

DO $$
DECLARE
  t record;
  empresa constant text := 'codigo_empresa = ANY ((SELECT orvik.empresas_usuario())::bigint[])';
  da_ordem constant text := 'EXISTS (SELECT 1 FROM orvik_mat.ordem_compra o WHERE o.ano_ordem_compra = %1$s.ano_ordem_compra'
                            ' AND o.numero_ordem_compra = %1$s.numero_ordem_compra)';
  do_item constant text := 'EXISTS (SELECT 1 FROM orvik_mat.item_compra i WHERE i.id_item_compra = %1$s.id_item_compra)';
  da_nota constant text := 'EXISTS (SELECT 1 FROM orvik_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1$s.sequencial_nota_entrada)';
BEGIN
  -- Each table's rows follow its company, or its parent's (whose own policy applies inside the check).
  FOR t IN SELECT * FROM (VALUES
      ('orvik_mat', 'ordem_compra', empresa), ('orvik_mat', 'nota_entrada', empresa), ('orvik', 'notificacao', empresa),
      ('orvik_mat', 'item_compra', da_ordem), ('orvik_mat', 'pagamento_ordem', da_ordem),
      ('orvik_mat', 'ordem_compra_entregue', da_ordem),
      ('orvik_mat', 'item_compra_grade', do_item), ('orvik_mat', 'lote_validade', do_item),
      ('orvik_mat', 'item_compra_custo', do_item), ('orvik_mat', 'item_compra_entrega_futura', do_item),
      ('orvik_mat', 'item_nota_entrada', da_nota), ('orvik_mat', 'nota_entrada_divergencia', da_nota),
      ('orvik', 'notificacao_anexo',
       'EXISTS (SELECT 1 FROM orvik.notificacao n WHERE n.id_notificacao = %1$s.id_notificacao)')) v(esquema, tabela, regra) LOOP
    EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.esquema, t.tabela);
    EXECUTE format('CREATE POLICY empresas_do_usuario ON %I.%I USING (%s) WITH CHECK (%s)', t.esquema, t.tabela,
                   format(t.regra, quote_ident(t.tabela)), format(t.regra, quote_ident(t.tabela)));
  END LOOP;
  -- Every table a buyer may write checks his rights on each row.
  FOR t IN SELECT c.relnamespace::regnamespace::text esquema, c.relname tabela FROM pg_class c
            WHERE c.relkind = 'r' AND (c.relnamespace::regnamespace::text IN ('orvik_mat', 'orvik_ger')
                                       OR (c.relnamespace::regnamespace::text, c.relname::text) IN
                                          (('orvik', 'notificacao'), ('orvik', 'notificacao_anexo'), ('orvik_ven', 'entidade_email'))) LOOP
    EXECUTE format('CREATE TRIGGER direitos BEFORE INSERT OR UPDATE OR DELETE ON %I.%I FOR EACH ROW EXECUTE FUNCTION orvik.trg_direitos()',
                   t.esquema, t.tabela);
  END LOOP;
END $$;

-- An item's future deliveries stay within its ordered quantity whoever writes them: the item's row lock
-- queues two buyers adding at once, and the second then counts the first's rows.
CREATE FUNCTION orvik_mat.trg_entrega_futura_soma() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  pedida numeric;
  soma numeric;
BEGIN
  SELECT i.quantidade INTO pedida FROM orvik_mat.item_compra i WHERE i.id_item_compra = NEW.id_item_compra FOR NO KEY UPDATE;
  SELECT coalesce(sum(e.quantidade), 0) INTO soma FROM orvik_mat.item_compra_entrega_futura e
   WHERE e.id_item_compra = NEW.id_item_compra;
  IF soma > coalesce(pedida, 0) + 0.000000001 THEN
    RAISE EXCEPTION 'ORA-20310: A soma das quantidades não pode ultrapassar a quantidade de itens de Compra!';
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER entrega_futura_soma AFTER INSERT OR UPDATE OF quantidade, id_item_compra ON orvik_mat.item_compra_entrega_futura
  FOR EACH ROW EXECUTE FUNCTION orvik_mat.trg_entrega_futura_soma();
)SQL";

} // namespace

void installRightsObjects(pg_conn* conn)
{
    runObjectScript(conn, kRights, QStringLiteral("os direitos dos usuários"));
}

} // namespace erpdb
