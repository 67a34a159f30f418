-- Access of the station's role to everything above; runs last.
SET search_path = "$user", public, oracle, pg_catalog;

DO $$
DECLARE s record;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
            WHERE nspname LIKE 'kaldo%' OR nspname LIKE 'pkg\_%' LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KALDO_USER"', s.nspname);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO "KALDO_USER"', s.nspname);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO "KALDO_USER"', s.nspname);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO "KALDO_USER"', s.nspname);
  END LOOP;
END $$;
-- Stored hashes of role passwords stay with the owner.
REVOKE ALL ON kaldo.role_protegida FROM "KALDO_USER";
