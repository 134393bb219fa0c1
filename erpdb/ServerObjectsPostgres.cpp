// The ERP's server-side objects on PostgreSQL, with the rules of their SQLite twins (ServerObjects*.cpp):
// functions named as the PostgreSQL dialect calls them (ORVIK.PKG_ORVIK.GET_EMPRESA is
// orvik.pkg_orvik__get_empresa), session state (company, enabled roles) in settings of the connection,
// the session's private tables kept apart by row-level security, and one login role per active user of
// ORVIK.USUARIO, whose rights the server enforces (ServerRightsPostgres.cpp).
#include "erpdb/ServerObjectsPostgres.h"

#include "platform/db/Errors.h"

#include <QString>
#include <libpq-fe.h>
#include <unistd.h>

namespace erpdb {

namespace {

// Builds the database side of the ERP on the caller's connection. installServerObjects sends
// kObjects and then the other groups of objects; createUserRoles has to come after it, since the
// grants in kRoles name tables that kObjects creates. Scripts go through runObjectScript, which
// turns a refusal by the server into an exception, so apart from the retried race over roles the
// first failure ends the work and the caller has to roll back. Once installed, the functions share
// state through settings of the connection and through the key from orvik.sessao(), which marks
// the rows of the private tables.
const char* const kObjects = R"SQL(
SET LOCAL search_path = ora_compat, pg_catalog;

-- The session: its key (a backend's pid is reused, its start time is not), company and roles.
CREATE FUNCTION orvik.sessao() RETURNS text LANGUAGE sql STABLE AS
$$ SELECT pg_backend_pid()::text || '@' || extract(epoch FROM backend_start)::text
     FROM pg_stat_activity WHERE pid = pg_backend_pid() $$;
CREATE FUNCTION orvik.pkg_orvik__set_empresa(empresa numeric) RETURNS void LANGUAGE sql AS
$$ SELECT set_config('orvik.empresa', coalesce(trunc(empresa)::text, ''), false) $$;
CREATE FUNCTION orvik.pkg_orvik__get_empresa() RETURNS bigint LANGUAGE sql STABLE AS
$$ SELECT nullif(current_setting('orvik.empresa', true), '')::bigint $$;

-- Rights of the session's user, read on every call; an unknown or inactive user is denied everything.
CREATE FUNCTION orvik.pkg_orvik__get_no_insert() RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER AS
$$ SELECT coalesce((SELECT no_insert::integer FROM orvik.usuario WHERE usuario = upper(session_user::text) AND ativo = 1), 1) $$;
CREATE FUNCTION orvik.pkg_orvik__get_no_update() RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER AS
$$ SELECT coalesce((SELECT no_update::integer FROM orvik.usuario WHERE usuario = upper(session_user::text) AND ativo = 1), 1) $$;
CREATE FUNCTION orvik.pkg_orvik__get_no_delete() RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER AS
$$ SELECT coalesce((SELECT no_delete::integer FROM orvik.usuario WHERE usuario = upper(session_user::text) AND ativo = 1), 1) $$;
CREATE FUNCTION orvik.permissao_empresa(empresa numeric) RETURNS integer LANGUAGE sql STABLE SECURITY DEFINER AS
$$ SELECT CASE WHEN empresa IS NULL THEN 0
               WHEN EXISTS (SELECT 1 FROM orvik.usuario u WHERE u.usuario = upper(session_user::text) AND u.ativo = 1
                               AND (u.todas_empresas = 1 OR EXISTS (SELECT 1 FROM orvik.usuario_empresa e
                                                                     WHERE e.usuario = u.usuario AND e.codigo_empresa = empresa::bigint)))
               THEN 1 ELSE 0 END $$;
CREATE FUNCTION orvik.pkg_orvik__verifica_permissao(acao text, formulario text) RETURNS integer LANGUAGE plpgsql STABLE
SECURITY DEFINER AS $$
DECLARE
  u orvik.usuario%ROWTYPE;
  permitido bigint;
  a text := upper(btrim(acao));
BEGIN
  IF a IS NULL OR a = '' THEN RETURN 0; END IF;
  SELECT * INTO u FROM orvik.usuario WHERE usuario = upper(session_user::text) AND ativo = 1;
  IF NOT FOUND THEN RETURN 0; END IF;
  SELECT p.permitido INTO permitido FROM orvik.usuario_permissao p
   WHERE p.usuario = u.usuario AND upper(p.formulario) = upper(btrim(pkg_orvik__verifica_permissao.formulario)) AND upper(p.acao) = a;
  IF FOUND THEN RETURN CASE WHEN permitido = 1 THEN 1 ELSE 0 END; END IF;
  RETURN CASE a WHEN 'INSERT' THEN 1 - u.no_insert WHEN 'UPDATE' THEN 1 - u.no_update WHEN 'DELETE' THEN 1 - u.no_delete ELSE 1 END;
END $$;

-- Roles enabled with their password (salted, iterated SHA-256 as ServerSchema.cpp stores it).
CREATE FUNCTION orvik.set_role(papel text, senha text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  stored text;
  parts text[];
  salt bytea;
  h bytea;
  r text := upper(btrim(papel));
BEGIN
  SELECT s.senha_hash INTO stored FROM orvik.papel_senha s WHERE s.papel = r;
  IF r IS NULL OR r = '' OR stored IS NULL THEN
    RAISE EXCEPTION 'ORA-01919: o papel ''%'' não existe', r;
  END IF;
  parts := string_to_array(stored, '$');
  IF senha IS NULL OR senha = '' OR array_length(parts, 1) <> 4 OR parts[1] <> 'sha256' THEN
    RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para o papel ''%''', r;
  END IF;
  salt := decode(parts[3], 'hex');
  h := salt || convert_to(senha, 'UTF8');
  FOR i IN 1 .. parts[2]::int LOOP
    h := sha256(salt || h);
  END LOOP;
  IF encode(h, 'hex') <> parts[4] THEN
    RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para o papel ''%''', r;
  END IF;
  IF NOT (r = ANY (string_to_array(coalesce(nullif(current_setting('orvik.papeis', true), ''), ''), ','))) THEN
    PERFORM set_config('orvik.papeis', concat_ws(',', nullif(current_setting('orvik.papeis', true), ''), r), false);
  END IF;
END $$;
CREATE FUNCTION orvik.pkg_orvik__role_ativo(papel text) RETURNS integer LANGUAGE sql STABLE AS
$$ SELECT CASE WHEN upper(btrim(papel)) = ANY (string_to_array(coalesce(current_setting('orvik.papeis', true), ''), ','))
               THEN 1 ELSE 0 END $$;
CREATE FUNCTION orvik.set_nls_parameters() RETURNS void LANGUAGE sql AS
$$ SELECT set_config('orvik.nls', 'NLS_DATE_FORMAT=DD/MM/YYYY,NLS_NUMERIC_CHARACTERS=,.,NLS_LANGUAGE=BRAZILIAN PORTUGUESE', false) $$;

-- Error texts: an application error's own text; the server's constraint failures by ORVIK.MENSAGEM_ERRO.
CREATE FUNCTION orvik.pkg_erro__mensagem_erro(bruto text) RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
  m text[];
  tipo text;
  detalhe text := '';
  texto text;
BEGIN
  IF bruto IS NULL THEN RETURN NULL; END IF;
  m := regexp_match(bruto, 'ORA-20[0-9]{3}: ?([^\n]*)');
  IF m IS NOT NULL THEN RETURN coalesce(nullif(btrim(m[1]), ''), bruto); END IF;
  IF bruto ~ 'duplicate key value violates unique constraint' THEN
    tipo := 'UNIQUE';
    m := regexp_match(bruto, 'Key \(([^)]*)\)');
    detalhe := coalesce(upper(m[1]), '');
  ELSIF bruto ~ 'violates not-null constraint' THEN
    tipo := 'NOT NULL';
    m := regexp_match(bruto, 'column "([^"]+)" of relation "([^"]+)"');
    detalhe := coalesce(upper(m[1]) || ' (' || upper(m[2]) || ')', '');
  ELSIF bruto ~ 'violates foreign key constraint' THEN
    tipo := 'FOREIGN KEY';
  ELSIF bruto ~ 'violates check constraint' THEN
    tipo := 'CHECK';
    m := regexp_match(bruto, 'check constraint "([^"]+)"');
    detalhe := coalesce(m[1], '');
  ELSIF bruto ~* 'Update failed' THEN
    tipo := 'UPDATE FAILED';
  ELSIF bruto ~ '(could not obtain lock|deadlock detected|lock timeout)' THEN
    tipo := 'LOCKED';
  ELSIF bruto ~ 'permission denied for ' THEN
    -- The buyer's role lacks the table right his NO_ flags withhold.
    tipo := 'PERMISSION';
    m := regexp_match(bruto, 'permission denied for [a-z]+ "?([A-Za-z0-9_.]+)');
    detalhe := coalesce(upper(m[1]), '');
  ELSE
    RETURN bruto;
  END IF;
  SELECT e.mensagem INTO texto FROM orvik.mensagem_erro e WHERE e.codigo = tipo;
  IF texto IS NULL THEN RETURN bruto; END IF;
  RETURN replace(texto, '%1', detalhe);
END $$;

CREATE FUNCTION orvik.conta_caracter(texto text, separador text) RETURNS integer LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN texto IS NULL OR texto = '' THEN 0
               WHEN separador IS NULL OR separador = '' THEN 1
               ELSE (length(texto) - length(replace(texto, separador, ''))) / length(separador) + 1 END $$;

-- The session's private tables: each session sees and changes only its own rows.
CREATE TABLE orvik.orvik_session (name varchar, c_value varchar, n_value numeric, sessao text NOT NULL DEFAULT orvik.sessao());
CREATE TABLE orvik_fis.inconsistencia_contabilizacao (codigo_empresa bigint, data timestamp, chave bigint, especie varchar,
    documento varchar, descricao_erro varchar, sessao text NOT NULL DEFAULT orvik.sessao());
ALTER TABLE orvik.clausula_in ADD COLUMN sessao text NOT NULL DEFAULT orvik.sessao();
CREATE INDEX orvik_session_sessao ON orvik.orvik_session (sessao);
CREATE INDEX clausula_in_sessao ON orvik.clausula_in (sessao, chave);
ALTER TABLE orvik.orvik_session ENABLE ROW LEVEL SECURITY;
ALTER TABLE orvik_fis.inconsistencia_contabilizacao ENABLE ROW LEVEL SECURITY;
ALTER TABLE orvik.clausula_in ENABLE ROW LEVEL SECURITY;
CREATE POLICY propria_sessao ON orvik.orvik_session USING (sessao = orvik.sessao()) WITH CHECK (sessao = orvik.sessao());
CREATE POLICY propria_sessao ON orvik_fis.inconsistencia_contabilizacao USING (sessao = orvik.sessao()) WITH CHECK (sessao = orvik.sessao());
CREATE POLICY propria_sessao ON orvik.clausula_in USING (sessao = orvik.sessao()) WITH CHECK (sessao = orvik.sessao());
)SQL";

// Buyers: one login role per active user in the group ORVIK_USUARIOS. Everyone reads; the business tables
// take every write, which the rights trigger and the row policies of ServerRightsPostgres.cpp then decide
// per user and row at the moment it runs. Role password hashes and the companies' table (its stored mail
// passwords) stay the owner's.
const char* const kRoles = R"SQL(
DO $$
DECLARE
  u record;
  esquemas text := 'orvik, orvik_mat, orvik_fis, orvik_fin, orvik_ven, orvik_ger, orvik_rh';
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvik_usuarios') THEN
    CREATE ROLE orvik_usuarios NOLOGIN;
  END IF;
  EXECUTE 'GRANT USAGE ON SCHEMA ' || esquemas || ' TO orvik_usuarios';
  EXECUTE 'GRANT SELECT ON ALL TABLES IN SCHEMA ' || esquemas || ' TO orvik_usuarios';
  EXECUTE 'GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA ' || esquemas || ' TO orvik_usuarios';
  REVOKE ALL ON orvik.papel_senha, orvik_fis.empresa_dados FROM orvik_usuarios, PUBLIC;
  GRANT SELECT, INSERT, UPDATE, DELETE ON orvik.orvik_session, orvik.clausula_in, orvik_fis.inconsistencia_contabilizacao
    TO orvik_usuarios;
  EXECUTE 'GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA orvik_mat, orvik_ger TO orvik_usuarios';
  GRANT INSERT, UPDATE, DELETE ON orvik.notificacao, orvik.notificacao_anexo TO orvik_usuarios;
  -- Sending a notification registers the recipients' new addresses.
  GRANT INSERT ON orvik_ven.entidade_email TO orvik_usuarios;
  -- A buyer may keep the company's mail password (enciphered) when sending pending orders.
  GRANT UPDATE (senha_autenticacao, gravar_senha_autenticacao) ON orvik_fis.empresa TO orvik_usuarios;
  -- Sending pending orders makes the supplier's link to its answer page; the portal records its address.
  GRANT INSERT ON orvik_mat.link_fornecedor, orvik_mat.link_fornecedor_item TO orvik_usuarios;
  GRANT UPDATE (url_portal_fornecedor) ON orvik.config_orvik TO orvik_usuarios;
  FOR u IN SELECT usuario FROM orvik.usuario WHERE ativo = 1 LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = lower(u.usuario)) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', lower(u.usuario));
    END IF;
    EXECUTE format('GRANT orvik_usuarios TO %I', lower(u.usuario));
    IF current_setting('erpdb.senha', true) <> '' THEN
      EXECUTE format('ALTER ROLE %I PASSWORD %L', lower(u.usuario), current_setting('erpdb.senha', true));
    END IF;
  END LOOP;
END $$;
)SQL";

} // namespace

// The whole script goes in one PQexec call: the server runs the statements in order and stops at
// the first error, and libpq hands back the result of the last one it ran. This form takes many
// statements but no parameters, so a value from outside has to travel another way, as the password
// does in createUserRoles. After a throw the open transaction accepts only a rollback, whole or to
// a savepoint.
void runObjectScript(PGconn* conn, const char* sql, const QString& what)
{
    // The result can be null, for example when memory runs out. PQresultStatus reports null as
    // PGRES_FATAL_ERROR, so that case also throws below, with nothing after the colon.
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType st = PQresultStatus(r);
    // Copied before PQclear, because the text belongs to the result and is freed with it.
    const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // A script ending in a SELECT reports PGRES_TUPLES_OK, one ending in a CREATE or GRANT
    // PGRES_COMMAND_OK. One arg() call fills both places, so a "%1" inside the server's message is
    // not replaced.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw db::DatabaseError(QStringLiteral("Não foi possível criar %1 no servidor: %2").arg(what, why));
}

// Needs the ERP's tables in place, because the scripts alter them, put triggers on them and name
// them in SQL functions, which the server checks at creation. The objects of kObjects are made
// with plain CREATE, so a second run on the same database fails at the first one that exists.
void installServerObjects(PGconn* conn)
{
    // Goes first: the accounting objects use orvik.sessao() and orvik.permissao_empresa(), and the
    // first of these is named in an SQL function, so it must exist when that function is created.
    runObjectScript(conn, kObjects, QStringLiteral("as funções do ERP"));
    installInlineFunctions(conn);
    // Its PL/pgSQL functions also call orvik.pode and orvik.administrador, which kObjects does not
    // create. PL/pgSQL looks such names up when the statement runs, so they need to exist by the
    // first call, not yet here.
    installAccountingObjects(conn);
    installPurchaseObjects(conn);
    installFollowUpObjects(conn);
    installRightsObjects(conn);
}

// Must run inside a transaction, as both the local setting and the savepoints depend on one.
// Existing roles are kept and only granted the group again, so a repeated run works; a new
// password replaces the old one.
void createUserRoles(PGconn* conn, const QString& password)
{
    // The password travels as a setting of this transaction only, never in the text of a statement.
    const QByteArray value = password.toUtf8();
    // The pointer is into value, which must outlive the call. A null or empty password arrives as
    // '', not as SQL NULL, and kRoles then leaves the roles' passwords alone.
    const char* values[] = {value.constData()};
    // Set before the first savepoint, so that rolling back to it keeps the password for the next
    // attempt. The result is not looked at: if this fails, the transaction is aborted and the
    // SAVEPOINT below throws.
    PGresult* r = PQexecParams(conn, "SELECT set_config('erpdb.senha', $1, true)", 1, nullptr, values, nullptr, nullptr, 0);
    PQclear(r);
    // Roles belong to the whole server: another database being loaded at the same moment may be
    // creating or changing the same ones, which the server refuses to one of the two. That one waits
    // and tries again.
    const QString what = QStringLiteral("os usuários do ERP");
    for (int attempt = 1;; ++attempt) {
        // Without a savepoint, one lost race would abort the caller's whole transaction, including
        // the objects already installed in it.
        runObjectScript(conn, "SAVEPOINT erpdb_papeis", what);
        try {
            runObjectScript(conn, kRoles, what);
            runObjectScript(conn, "RELEASE SAVEPOINT erpdb_papeis", what);
            break;
        } catch (const db::DatabaseError& e) {
            // Makes the transaction usable again and gives up the locks taken since the savepoint,
            // so the other session can go on during the wait. If this fails too, its own exception
            // replaces the first.
            runObjectScript(conn, "ROLLBACK TO SAVEPOINT erpdb_papeis", what);
            // Two sessions changing one role bring "tuple concurrently updated"; two creating it
            // break a unique index whose name begins with pg_authid.
            const bool raced = e.message().contains(QLatin1String("concurrently")) || e.message().contains(QLatin1String("pg_authid"));
            if (!raced || attempt == 50)
                throw;
            // The pause varies with the attempt: 30 ms after the first, 80 ms after the sixth, 20
            // ms after the seventh, then the same again. The 49 possible pauses add up to 2.45 s,
            // during which the calling thread is blocked.
            usleep(useconds_t(20000 + 10000 * (attempt % 7)));
        }
    }
    // Later statements of the same transaction no longer see the password. When the loop throws,
    // this is skipped and the setting goes with the end of the transaction.
    r = PQexec(conn, "SELECT set_config('erpdb.senha', '', true)");
    PQclear(r);
}

} // namespace erpdb
