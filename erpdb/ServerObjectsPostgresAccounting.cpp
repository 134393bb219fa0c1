// The write-off's server objects on PostgreSQL, with the rules of their SQLite twins
// (ServerObjectsAccounting.cpp, VALIDAR_NOTA in ServerObjectsMaterials.cpp): the re-validation of entry
// notes, the on-line accounting of order write-offs (a trigger on ORVIK_MAT.ORDEM_COMPRA) and the package
// that records its inconsistencies.
//
// A write-off dated in a closed accounting period fails with "ORA-20900: CTB_ONLINE: ...", and its whole
// transaction is undone; the inconsistencies found must outlive that rollback until the error screen asks
// GRAVA_INCONSISTENCIA to write them into the session's ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO. Oracle
// keeps them with an autonomous transaction. The server has none, and everything of the failing session
// (rows, settings, temporary tables) is rolled back, so they are committed through a second connection of
// the server to itself (dblink, as the functions' owner over the server's own socket) into a pending
// table of an internal schema no buyer can read. Without dblink, or when that connection is refused, the
// write-off still fails, with the inconsistency as a plain error the error screen shows.
#include "erpdb/ServerObjectsPostgres.h"

#include <QString>

namespace erpdb {

namespace {

// Stops an order's write-off date from being set, moved or cleared where that touches a closed
// period, and keeps the reason for the error screen. A changed data_baixa fires the trigger, which
// calls baixa_ordem_compra; that builds one json row per offending date and passes them to
// guarda_pendentes. Once those are committed it raises the CTB_ONLINE error, the caller rolls
// back, and grava_inconsistencia then moves the rows into the session's own table. What ties these
// steps together is the key from orvik.sessao(). The validation of entry notes stands apart from
// this path.
const char* const kAccounting = R"SQL(
-- ORVIK_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(note): the note must exist and not be cancelled ('C'); the
-- validation date is stamped with the session's clock. Runs with its owner's rights, as a package does,
-- so it asks itself whether the caller may change the note: a user with the update right and the note's
-- company (a note of another company is not told apart from a missing one).
CREATE FUNCTION orvik_mat.pkg_nota_entrada__validar_nota(nota numeric) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  situacao_nota text;
  numero text;
  empresa bigint;
BEGIN
  IF nota IS NULL THEN
    RAISE EXCEPTION 'ORA-20101: Nota de entrada não informada.';
  END IF;
  IF NOT orvik.pode('UPDATE') THEN
    RAISE EXCEPTION '%', format('ORA-20103: O usuário %s não tem permissão para validar notas de entrada.', upper(session_user::text))
      USING ERRCODE = '42501';
  END IF;
  -- Compared as the key's own type, so its index serves; a fraction names no note.
  SELECT n.situacao, n.numero_nota::text, n.codigo_empresa INTO situacao_nota, numero, empresa
    FROM orvik_mat.nota_entrada n
   WHERE nota = trunc(nota) AND n.sequencial_nota_entrada = nota::bigint;
  IF NOT FOUND OR NOT (orvik.administrador() OR orvik.permissao_empresa(empresa) = 1) THEN
    RAISE EXCEPTION '%', format('ORA-20101: Nota de entrada %s não encontrada.', trunc(nota)::bigint);
  END IF;
  IF situacao_nota = 'C' THEN
    RAISE EXCEPTION '%', format('ORA-20102: A nota de entrada %s está cancelada e não pode ser validada.', numero);
  END IF;
  UPDATE orvik_mat.nota_entrada SET data_validacao = ora_compat.sysdate() WHERE sequencial_nota_entrada = nota::bigint;
END $$;

-- Inconsistencies waiting for GRAVA_INCONSISTENCIA, one row each, per session; written by the second
-- connection, so a failed write-off's rollback leaves them. Buyers have no rights on this schema.
CREATE SCHEMA orvik_ctb;
CREATE TABLE orvik_ctb.inconsistencia_pendente (id bigserial PRIMARY KEY, sessao text NOT NULL, linha jsonb NOT NULL);
CREATE INDEX inconsistencia_pendente_sessao ON orvik_ctb.inconsistencia_pendente (sessao);
DO $$
BEGIN
  CREATE EXTENSION IF NOT EXISTS dblink SCHEMA orvik_ctb;
EXCEPTION WHEN others THEN
  RAISE NOTICE 'dblink indisponível: inconsistências contábeis serão mostradas como erro (%)', SQLERRM;
END $$;

-- Commits the rows (a json array) as the session's pending inconsistencies, each once; also forgets those
-- of sessions that have ended. False when the second connection cannot be made.
CREATE FUNCTION orvik_ctb.guarda_pendentes(linhas jsonb) RETURNS boolean LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  esquema text;
  socket text := btrim(split_part(current_setting('unix_socket_directories', true), ',', 1));
  conexao text;
  comando text;
BEGIN
  SELECT n.nspname INTO esquema FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'dblink';
  -- A read-only transaction writes nothing, not even through the second connection.
  IF esquema IS NULL OR current_setting('transaction_read_only') = 'on' THEN
    RETURN false;
  END IF;
  conexao := concat_ws(' ',
    CASE WHEN coalesce(socket, '') <> '' THEN 'host=''' || replace(replace(socket, '\', '\\'), '''', '\''') || '''' END,
    'port=' || current_setting('port'),
    'dbname=''' || replace(replace(current_database(), '\', '\\'), '''', '\''') || '''',
    'user=''' || replace(replace(current_user, '\', '\\'), '''', '\''') || '''',
    'application_name=orvik_contabilizacao');
  comando := format($f$
    DELETE FROM orvik_ctb.inconsistencia_pendente p
     WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                        WHERE a.pid::text || '@' || extract(epoch FROM a.backend_start)::text = p.sessao);
    INSERT INTO orvik_ctb.inconsistencia_pendente (sessao, linha)
    SELECT %1$L, l.linha FROM jsonb_array_elements(%2$L::jsonb) WITH ORDINALITY AS l(linha, ordem)
     WHERE NOT EXISTS (SELECT 1 FROM orvik_ctb.inconsistencia_pendente p WHERE p.sessao = %1$L AND p.linha = l.linha)
     ORDER BY l.ordem;
  $f$, orvik.sessao(), linhas);
  EXECUTE format('SELECT %I.dblink_exec($1, $2)', esquema) USING conexao, comando;
  RETURN true;
EXCEPTION WHEN others THEN
  RETURN false;
END $$;

-- ORVIK_FIS.PKG_CONTABILIZACAO.BAIXA_ORDEM_COMPRA(company, year, number, old write-off date, new one):
-- a write-off, or the reversal of one, dated in a closed period of the company fails the statement.
-- It keeps inconsistencies with its owner's rights, so it runs only from the orders' trigger, for an
-- order of a company the caller may use.
CREATE FUNCTION orvik_fis.pkg_contabilizacao__baixa_ordem_compra(empresa numeric, ano numeric, numero numeric,
    baixa_anterior timestamp, baixa_nova timestamp) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  documento text := trunc(ano)::bigint || '/' || trunc(numero)::bigint;
  fato record;
  periodo text;
  linhas jsonb := '[]';
BEGIN
  IF pg_trigger_depth() = 0 OR NOT (orvik.administrador() OR orvik.permissao_empresa(empresa) = 1) THEN
    RAISE EXCEPTION 'ORA-20901: A contabilização da baixa só é feita pela própria baixa da ordem de compra.'
      USING ERRCODE = '42501';
  END IF;
  FOR fato IN SELECT f.o_que, f.dia FROM (VALUES (1, 'Baixa', baixa_nova), (2, 'Estorno da baixa', baixa_anterior)) f(ordem, o_que, dia)
               WHERE f.dia IS NOT NULL ORDER BY f.ordem LOOP
    SELECT to_char(p.data_inicial, 'DD/MM/YYYY') || ' a ' || to_char(p.data_final, 'DD/MM/YYYY') INTO periodo
      FROM orvik_fis.periodo_contabil p
     WHERE p.codigo_empresa = trunc(empresa)::bigint AND p.fechado = 1
       AND fato.dia >= p.data_inicial AND fato.dia < p.data_final + interval '1 day'
     ORDER BY p.data_inicial LIMIT 1;
    CONTINUE WHEN periodo IS NULL;
    linhas := linhas || jsonb_build_array(jsonb_build_object(
      'codigo_empresa', trunc(empresa)::bigint,
      'data', fato.dia,
      'chave', trunc(ano)::bigint * 1000000 + trunc(numero)::bigint,
      'especie', 'OC',
      'documento', documento,
      'descricao_erro', format('%s da ordem de compra %s em %s: o período contábil de %s da empresa %s está fechado.',
                               fato.o_que, documento, to_char(fato.dia, 'DD/MM/YYYY'), periodo, trunc(empresa)::bigint)));
  END LOOP;
  IF jsonb_array_length(linhas) = 0 THEN
    RETURN;
  END IF;
  IF NOT orvik_ctb.guarda_pendentes(linhas) THEN
    RAISE EXCEPTION '%', 'ORA-20900: ' || (linhas -> 0 ->> 'descricao_erro');
  END IF;
  RAISE EXCEPTION '%', format('ORA-20900: CTB_ONLINE: a contabilização da ordem de compra %s encontrou inconsistências: %s',
                              documento, linhas -> 0 ->> 'descricao_erro');
END $$;

CREATE FUNCTION orvik_fis.trg_ctb_baixa_ordem_compra() RETURNS trigger LANGUAGE plpgsql SET search_path = pg_catalog AS $$
BEGIN
  PERFORM orvik_fis.pkg_contabilizacao__baixa_ordem_compra(NEW.codigo_empresa, NEW.ano_ordem_compra, NEW.numero_ordem_compra,
                                                           OLD.data_baixa, NEW.data_baixa);
  RETURN NULL;
END $$;
CREATE TRIGGER trg_ctb_baixa_ordem_compra AFTER UPDATE OF data_baixa ON orvik_mat.ordem_compra
  FOR EACH ROW WHEN (NEW.data_baixa IS DISTINCT FROM OLD.data_baixa) EXECUTE FUNCTION orvik_fis.trg_ctb_baixa_ordem_compra();

-- ORVIK_FIS.PKG_INCONSISTENCIA_CONTABIL: GRAVA_INCONSISTENCIA writes the session's pending inconsistencies
-- into its ORVIK_FIS.INCONSISTENCIA_CONTABILIZACAO; ZERA_INCONSISTENCIA forgets those not yet written.
CREATE FUNCTION orvik_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void LANGUAGE plpgsql
SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  s text := orvik.sessao();
BEGIN
  INSERT INTO orvik_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro, sessao)
  SELECT (p.linha ->> 'codigo_empresa')::bigint, (p.linha ->> 'data')::timestamp, (p.linha ->> 'chave')::bigint,
         p.linha ->> 'especie', p.linha ->> 'documento', p.linha ->> 'descricao_erro', s
    FROM orvik_ctb.inconsistencia_pendente p WHERE p.sessao = s ORDER BY p.id;
  DELETE FROM orvik_ctb.inconsistencia_pendente WHERE sessao = s;
END $$;
CREATE FUNCTION orvik_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void LANGUAGE sql
SECURITY DEFINER SET search_path = pg_catalog AS
$$ DELETE FROM orvik_ctb.inconsistencia_pendente WHERE sessao = orvik.sessao() $$;
)SQL";

} // namespace

// Needs orvik.sessao() and the tables ORDEM_COMPRA and INCONSISTENCIA_CONTABILIZACAO to exist,
// which is why installServerObjects calls it after kObjects. The schema orvik_ctb is made with
// plain CREATE, so a second run fails. The new objects are invisible to the second connection
// until the installing transaction commits; a refused write-off tried before then gives the plain
// error without CTB_ONLINE.
void installAccountingObjects(pg_conn* conn)
{
    // The text completes the sentence built by runObjectScript, so it carries its own article. A
    // failure to install dblink does not arrive here as an exception: its DO block catches it,
    // undoes just that step and leaves a notice, and the script goes on.
    runObjectScript(conn, kAccounting, QStringLiteral("a contabilização on-line"));
}

} // namespace erpdb
