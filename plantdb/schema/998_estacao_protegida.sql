-- The protected role. Operators log in with their own role and password, and their
-- membership of KALDO_USER gives them table rights, but every station table admits a
-- row only to a session that proved the installation's role password through
-- kaldo.habilita_estacao. The mark is a temporary table of the session owned by the
-- gate's owner: it lives and dies with the backend, no other session can see it, and
-- no login can make a table of that owner for itself. A plain psql login with an
-- operator's password reads and changes nothing of the station's. Runs last, over
-- every table created before.
SET search_path = "$user", public, oracle, pg_catalog;


-- The gate: with the right role password the session is marked and true comes back;
-- otherwise false and the session stays as it was. The password is a bound value
-- and never logged.
CREATE OR REPLACE FUNCTION kaldo.habilita_estacao(p_role text, p_senha text) RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_catalog AS $$
BEGIN
  IF NOT kaldo.confere_senha_role(p_role, p_senha) THEN
    RETURN false;
  END IF;
  IF pg_catalog.to_regclass('pg_temp.kaldo_estacao_habilitada') IS NULL THEN
    CREATE TEMPORARY TABLE kaldo_estacao_habilitada (role text);
  END IF;
  RETURN true;
END $$;

-- True when this backend proved the role password: the session has the mark, and the
-- login cannot read it, which holds only for the gate's table (a table a login makes
-- for itself is its own). An expression the planner inlines: two catalog cache
-- probes a statement.
CREATE OR REPLACE FUNCTION kaldo.sessao_estacao() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN pg_catalog.to_regclass('pg_temp.kaldo_estacao_habilitada') IS NULL THEN false
              ELSE NOT pg_catalog.has_table_privilege(session_user, 'pg_temp.kaldo_estacao_habilitada', 'SELECT')
         END
$$;
-- Any login may knock: the role password is what opens, and a read-only tool's
-- session that knows it still has only the rights of its role.
GRANT EXECUTE ON FUNCTION kaldo.habilita_estacao(text, text) TO PUBLIC;
GRANT EXECUTE ON FUNCTION kaldo.sessao_estacao() TO PUBLIC;
REVOKE ALL ON FUNCTION kaldo.define_senha_role(text, text) FROM PUBLIC, "KALDO_USER";

-- Read-only tools (the floor view, the label tool) log in with roles of their own,
-- granted SELECT on what each reads; membership of this role lets their sessions
-- past the row policies, for reading only.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KALDO_LEITURA') THEN
    CREATE ROLE "KALDO_LEITURA" NOLOGIN;
  END IF;
  -- Layout designers write the label layouts; operators only read them.
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KALDO_LAYOUT') THEN
    CREATE ROLE "KALDO_LAYOUT" NOLOGIN;
  END IF;
END $$;

-- The session's own rows (key lists, host rows) are reached only through their views,
-- which filter on the backend's own id.
REVOKE ALL ON kaldo.clausula_in_sessao FROM "KALDO_USER", PUBLIC;
-- Only the superuser pins the clock.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON kaldo.relogio_fixo FROM "KALDO_USER";

-- Row-level security on every station table, and views that read with the caller's
-- rights (a view of the owner's would read past the policies).
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT n.nspname, c.relname, c.relkind
             FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE (n.nspname LIKE 'kaldo%' OR n.nspname LIKE 'pkg\_%')
              AND c.relkind IN ('r', 'p', 'v')
              AND (n.nspname, c.relname) NOT IN (('kaldo', 'role_protegida'), ('kaldo', 'relogio_fixo'),
                                                 ('kaldo', 'clausula_in_sessao'), ('kaldo', 'clausula_in'),
                                                 ('kaldo', 'kaldo_session')) LOOP
    IF t.relkind = 'v' THEN
      EXECUTE format('ALTER VIEW %I.%I SET (security_invoker = true)', t.nspname, t.relname);
      CONTINUE;
    END IF;
    EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.nspname, t.relname);
    EXECUTE format('DROP POLICY IF EXISTS estacao ON %I.%I', t.nspname, t.relname);
    -- The sub-select makes the check one step of each statement, not one per row.
    EXECUTE format('CREATE POLICY estacao ON %I.%I USING ((SELECT kaldo.sessao_estacao())) '
                   'WITH CHECK ((SELECT kaldo.sessao_estacao()))', t.nspname, t.relname);
    EXECUTE format('DROP POLICY IF EXISTS leitura ON %I.%I', t.nspname, t.relname);
    EXECUTE format('CREATE POLICY leitura ON %I.%I FOR SELECT TO "KALDO_LEITURA" USING (true)', t.nspname, t.relname);
  END LOOP;
END $$;
-- The read-only roles of the tools defined before this file.
DO $$
DECLARE r text;
BEGIN
  FOREACH r IN ARRAY ARRAY['KALDO_VIEWER', 'KALDO_ETIQUETA'] LOOP
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('GRANT "KALDO_LEITURA" TO %I', r);
    END IF;
  END LOOP;
END $$;

-- Label layouts: their data statements run in the printing operator's session, so
-- only a designer's role may write them.
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname = 'kaldo_ven' AND c.relkind = 'r' AND c.relname LIKE 'layout\_exp%' LOOP
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON kaldo_ven.%I FROM "KALDO_USER"', t.relname);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON kaldo_ven.%I TO "KALDO_LAYOUT"', t.relname);
    EXECUTE format('DROP POLICY IF EXISTS desenho ON kaldo_ven.%I', t.relname);
    EXECUTE format('CREATE POLICY desenho ON kaldo_ven.%I TO "KALDO_LAYOUT" USING (true) WITH CHECK (true)', t.relname);
  END LOOP;
END $$;

-- The one write of a station to a layout: its usage date, for marked sessions only.
CREATE OR REPLACE FUNCTION pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = "$user", public, oracle, pg_catalog AS $$
BEGIN
  IF NOT (kaldo.sessao_estacao() OR (SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user)) THEN
    RAISE EXCEPTION 'sessão não habilitada para a estação' USING ERRCODE = '42501';
  END IF;
  UPDATE kaldo_ven.layout_exp SET data_utilizacao = sysdate() WHERE id_layout_exp = p_id_layout_exp;
END $$;
