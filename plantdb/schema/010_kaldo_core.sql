-- Session parameters of the host, key lists, configuration, the company package,
-- error translation and the small shared packages.
SET search_path = "$user", public, oracle, pg_catalog;

-- Host parameter rows (kaldo.kaldo_session): 015_kaldo_session.sql, after the
-- session id below.

-- Key lists. Each connection sees only its own rows: the table is keyed by a
-- session id and the view the statements use filters on it; the table itself is
-- its owner's alone.
-- The id is read from the backend itself every time: a cached setting could be set
-- by a session to another session's id.
CREATE FUNCTION kaldo.sessao_clausula() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT pg_backend_pid() || ':' || extract(epoch FROM a.backend_start)
    FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

CREATE TABLE kaldo.clausula_in_sessao (
  sessao    text NOT NULL DEFAULT kaldo.sessao_clausula(),
  chave     integer NOT NULL,
  numero    numeric,
  data      timestamp(0),
  caracter  varchar(4000)
);
CREATE INDEX clausula_in_sessao_chave ON kaldo.clausula_in_sessao (sessao, chave);

CREATE VIEW kaldo.clausula_in AS
  SELECT chave, numero, data, caracter
    FROM kaldo.clausula_in_sessao
   WHERE sessao = kaldo.sessao_clausula()
  WITH CHECK OPTION;

-- Rows of connections that have gone are dropped when a list is written again.
CREATE FUNCTION kaldo.limpa_clausula_orfa() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  DELETE FROM kaldo.clausula_in_sessao c
   WHERE c.sessao <> kaldo.sessao_clausula()
     AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                      WHERE a.pid || ':' || extract(epoch FROM a.backend_start) = c.sessao);
  RETURN NULL;
END $$;
CREATE TRIGGER clausula_in_orfa BEFORE INSERT ON kaldo.clausula_in_sessao
  FOR EACH STATEMENT EXECUTE FUNCTION kaldo.limpa_clausula_orfa();

-- The suite's configuration row: one column per switch.
CREATE TABLE kaldo.config_kaldo (
  arquivo_balanca                  varchar(1000),  -- scale file path; empty or null: none
  utiliza_rendimento               varchar(1) DEFAULT 'N',
  permite_data_abate_impres_etq    varchar(1) DEFAULT 'N',
  utiliza_wf_producao              varchar(1) DEFAULT 'N'
);

-- The session's current company.
CREATE SCHEMA pkg_kaldo;
CREATE FUNCTION pkg_kaldo.get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kaldo.empresa', true), '')::numeric, 1)::integer
$$;
CREATE FUNCTION pkg_kaldo.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql AS $$
  SELECT set_config('kaldo.empresa', p_empresa::text, false)
$$;
-- Statements name the package under its owner, kaldo.pkg_kaldo.get_empresa: a
-- three-part name that PostgreSQL cannot resolve, so the station writes pkg_kaldo.*.

-- Session formats the suite expects.
CREATE FUNCTION kaldo.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'iso, dmy', false);
  PERFORM set_config('lc_numeric', 'C', false);
END $$;

-- Companies a user may work for: all of them unless the table restricts the user.
-- 1 allowed, 0 not.
CREATE TABLE kaldo.usuario_empresa (
  username        varchar(128) NOT NULL,
  codigo_empresa  numeric NOT NULL,
  PRIMARY KEY (username, codigo_empresa)
);
CREATE FUNCTION kaldo.permissao_empresa(p_empresa numeric, p_usuario text DEFAULT current_user)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN NOT EXISTS (SELECT 1 FROM kaldo.usuario_empresa WHERE username = p_usuario) THEN 1
           WHEN EXISTS (SELECT 1 FROM kaldo.usuario_empresa
                         WHERE username = p_usuario AND codigo_empresa = p_empresa) THEN 1
           ELSE 0
         END
$$;

-- Database users, the way the suite looks them up.
CREATE VIEW public.all_users AS
  SELECT rolname::varchar AS username, oid::bigint::numeric AS user_id
    FROM pg_roles WHERE rolcanlogin;
GRANT SELECT ON public.all_users TO PUBLIC;

-- Protected roles: the station's rights are reached only by a session that proved
-- the installation's role password (kaldo.habilita_estacao, 998_estacao_protegida.sql).
-- Only a salted hash of it is stored, readable by its owner alone.
CREATE EXTENSION IF NOT EXISTS pgcrypto;
CREATE TABLE kaldo.role_protegida (
  role_name   varchar(128) PRIMARY KEY,
  senha_hash  text NOT NULL
);
REVOKE ALL ON kaldo.role_protegida FROM PUBLIC;
CREATE FUNCTION kaldo.confere_senha_role(p_role text, p_senha text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_catalog AS $$
  SELECT EXISTS (SELECT 1 FROM kaldo.role_protegida
                  WHERE role_name = p_role
                    AND senha_hash = crypt(p_senha, senha_hash))
$$;
-- Plant IT sets or rotates a role password (as the superuser; see the README).
CREATE FUNCTION kaldo.define_senha_role(p_role text, p_senha text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_catalog AS $$
  INSERT INTO kaldo.role_protegida VALUES (p_role, crypt(p_senha, gen_salt('bf', 8)))
  ON CONFLICT (role_name) DO UPDATE SET senha_hash = excluded.senha_hash
$$;
REVOKE ALL ON FUNCTION kaldo.define_senha_role(text, text) FROM PUBLIC;
-- The password reaches psql in its environment, never in its arguments.
\getenv role_password KALDO_USER_ROLE_PASSWORD
SELECT kaldo.define_senha_role('KALDO_USER', :'role_password');
