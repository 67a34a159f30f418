-- The label tool of the demo plant logs in with the demo password (from psql's
-- environment, never its arguments).
\getenv demo_password KALDO_DEMO_PASSWORD
ALTER ROLE "KALDO_ETIQUETA" PASSWORD :'demo_password';
