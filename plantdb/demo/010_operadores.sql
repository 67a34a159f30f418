-- Demo operators: real login roles with the demo password of the installation's
-- settings (scripts/db.sh makes one per cluster). Roles belong to the cluster, so
-- they are created only once.
DO $$
DECLARE u text;
BEGIN
  FOREACH u IN ARRAY ARRAY['OPERADOR', 'SUPERVISOR', 'CONSULTA'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = u) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', u);
    END IF;
    EXECUTE format('GRANT "KALDO_USER" TO %I', u);
  END LOOP;
END $$;
-- The password reaches psql in its environment, never in its arguments.
\getenv demo_password KALDO_DEMO_PASSWORD
ALTER ROLE "OPERADOR" PASSWORD :'demo_password';
ALTER ROLE "SUPERVISOR" PASSWORD :'demo_password';
ALTER ROLE "CONSULTA" PASSWORD :'demo_password';
