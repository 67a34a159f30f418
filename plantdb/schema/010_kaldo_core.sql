-- Session parameters of the host, key lists, configuration, the company package,
-- error translation and the small shared packages.
SET search_path = "$user", public, oracle, pg_catalog;

-- Host parameter rows (kaldo.kaldo_session): 015_kaldo_session.sql, after the
-- session id below.

-- Key lists. Each connection sees only its own rows: the table is keyed by a
-- session id and the view the statements use filters on it.
CREATE FUNCTION kaldo.sessao_clausula() RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  s text := current_setting('kaldo.sessao_clausula', true);
BEGIN
  IF s IS NULL OR s = '' THEN
    SELECT pid || ':' || extract(epoch FROM backend_start) INTO s
      FROM pg_stat_activity WHERE pid = pg_backend_pid();
    PERFORM set_config('kaldo.sessao_clausula', s, false);
  END IF;
  RETURN s;
END $$;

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

-- Protected roles: an own connection enables KALDO_USER with the role password of
-- the installation. Only a hash of it is stored.
CREATE TABLE kaldo.role_protegida (
  role_name   varchar(128) PRIMARY KEY,
  senha_hash  text NOT NULL
);
REVOKE ALL ON kaldo.role_protegida FROM PUBLIC;
CREATE FUNCTION kaldo.confere_senha_role(p_role text, p_senha text) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT EXISTS (SELECT 1 FROM kaldo.role_protegida
                  WHERE role_name = p_role
                    AND senha_hash = encode(sha256(convert_to(p_senha, 'UTF8')), 'hex'))
$$;
INSERT INTO kaldo.role_protegida
  VALUES ('KALDO_USER', encode(sha256(convert_to(:'role_password', 'UTF8')), 'hex'));
