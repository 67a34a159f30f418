-- The label tool's own role (kaldo-label): it logs in (its password comes from the
-- installation, ALTER ROLE "KALDO_ETIQUETA" PASSWORD ...) and reads what layouts read
-- to render them outside a station: any table of the plant's schemas, since a layout's
-- data statement may join any of them. Its sessions are read-only, and it changes
-- nothing (the row policies let it read through KALDO_LEITURA).
SET search_path = "$user", public, oracle, pg_catalog;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KALDO_ETIQUETA') THEN
    CREATE ROLE "KALDO_ETIQUETA" LOGIN;
  END IF;
END $$;
ALTER ROLE "KALDO_ETIQUETA" SET default_transaction_read_only = on;

DO $$
DECLARE s text;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
            WHERE nspname LIKE 'kaldo%' OR nspname LIKE 'pkg\_%' OR nspname = 'oracle' LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KALDO_ETIQUETA"', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO "KALDO_ETIQUETA"', s);
    EXECUTE format('GRANT SELECT ON ALL SEQUENCES IN SCHEMA %I TO "KALDO_ETIQUETA"', s);
  END LOOP;
END $$;
-- The session's key lists and host rows are private to the station's sessions.
REVOKE ALL ON kaldo.clausula_in FROM "KALDO_ETIQUETA";
REVOKE ALL ON kaldo.kaldo_session FROM "KALDO_ETIQUETA";
