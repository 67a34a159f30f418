-- Extensions, owner schemas, the station's role and the dialect helpers.
CREATE EXTENSION IF NOT EXISTS orafce;

CREATE SCHEMA kaldo;
CREATE SCHEMA kaldo_pcp;
CREATE SCHEMA kaldo_ven;
CREATE SCHEMA kaldo_fis;
CREATE SCHEMA kaldo_rh;
CREATE SCHEMA kaldo_mat;
CREATE SCHEMA kaldo_pec;
CREATE SCHEMA kaldo_fin;

DO $$
DECLARE db text := current_database();
BEGIN
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle, pg_catalog', db);
  EXECUTE format('ALTER DATABASE %I SET datestyle = %L', db, 'iso, dmy');
END $$;
SET search_path = "$user", public, oracle, pg_catalog;

-- Roles are shared by the whole cluster; the station's grants go to KALDO_USER,
-- which every operator is a member of.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KALDO_USER') THEN
    CREATE ROLE "KALDO_USER" NOLOGIN;
  END IF;
END $$;

GRANT USAGE ON SCHEMA kaldo, kaldo_pcp, kaldo_ven, kaldo_fis, kaldo_rh, kaldo_mat, kaldo_pec, kaldo_fin TO "KALDO_USER";
ALTER DEFAULT PRIVILEGES IN SCHEMA kaldo, kaldo_pcp, kaldo_ven, kaldo_fis, kaldo_rh, kaldo_mat, kaldo_pec, kaldo_fin
  GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO "KALDO_USER";
ALTER DEFAULT PRIVILEGES IN SCHEMA kaldo, kaldo_pcp, kaldo_ven, kaldo_fis, kaldo_rh, kaldo_mat, kaldo_pec, kaldo_fin
  GRANT USAGE, SELECT ON SEQUENCES TO "KALDO_USER";
ALTER DEFAULT PRIVILEGES IN SCHEMA kaldo, kaldo_pcp, kaldo_ven, kaldo_fis, kaldo_rh, kaldo_mat, kaldo_pec, kaldo_fin
  GRANT EXECUTE ON FUNCTIONS TO "KALDO_USER";

-- Server time. Every statement reads the clock through sysdate(), which shadows
-- orafce's on the search path so that tests can pin it: per session with the setting
-- kaldo.relogio, or for every session with the one row of kaldo.relogio_fixo.
CREATE TABLE kaldo.relogio_fixo (agora timestamp(0) NOT NULL);
GRANT SELECT ON kaldo.relogio_fixo TO "KALDO_USER";

CREATE FUNCTION public.sysdate() RETURNS timestamp(0)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  s text := current_setting('kaldo.relogio', true);
  t timestamp(0);
BEGIN
  IF s IS NOT NULL AND s <> '' THEN
    RETURN s::timestamp(0);
  END IF;
  SELECT agora INTO t FROM kaldo.relogio_fixo LIMIT 1;
  RETURN coalesce(t, localtimestamp(0));
END $$;
GRANT EXECUTE ON FUNCTION public.sysdate() TO PUBLIC;

-- to_char with NLS_NUMERIC_CHARACTERS, e.g. to_char(12.5, '0D00', 'NLS_NUMERIC_CHARACTERS='',.''')
CREATE FUNCTION public.to_char(v numeric, fmt text, nls text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  chars text := substring(nls from '(?i)NLS_NUMERIC_CHARACTERS\s*=\s*''?(..)');
  r text;
BEGIN
  IF chars IS NULL OR length(chars) < 2 THEN
    RETURN to_char(v, fmt);
  END IF;
  -- Render with fixed characters, then put the requested ones in.
  r := to_char(v, translate(fmt, 'DG', '.,'));
  r := translate(r, '.,', chr(1) || chr(2));
  RETURN replace(replace(r, chr(1), substr(chars, 1, 1)), chr(2), substr(chars, 2, 1));
END $$;
GRANT EXECUTE ON FUNCTION public.to_char(numeric, text, text) TO PUBLIC;
