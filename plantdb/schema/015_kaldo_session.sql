-- Host parameter rows, written by the host before it hands its connection over and
-- taken out by the station on the same connection. Each connection sees and
-- deletes only its own rows: the table is keyed by the session id and lives in a
-- schema the station's role has no rights on; statements reach it through the
-- view kaldo.kaldo_session, which runs with its owner's rights.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SCHEMA IF NOT EXISTS privado;
REVOKE ALL ON SCHEMA privado FROM PUBLIC;

CREATE TABLE IF NOT EXISTS privado.kaldo_session_sessao (
  sessao   text NOT NULL DEFAULT kaldo.sessao_clausula(),
  name     varchar(200) NOT NULL,
  c_value  varchar(4000),
  n_value  numeric
);
ALTER TABLE privado.kaldo_session_sessao ADD COLUMN IF NOT EXISTS sessao text NOT NULL DEFAULT kaldo.sessao_clausula();
ALTER TABLE privado.kaldo_session_sessao ADD COLUMN IF NOT EXISTS name varchar(200) NOT NULL;
ALTER TABLE privado.kaldo_session_sessao ADD COLUMN IF NOT EXISTS c_value varchar(4000);
ALTER TABLE privado.kaldo_session_sessao ADD COLUMN IF NOT EXISTS n_value numeric;
CREATE INDEX IF NOT EXISTS kaldo_session_sessao_name ON privado.kaldo_session_sessao (sessao, name);

CREATE OR REPLACE VIEW kaldo.kaldo_session AS
  SELECT name, c_value, n_value
    FROM privado.kaldo_session_sessao
   WHERE sessao = kaldo.sessao_clausula()
  WITH CHECK OPTION;

-- Rows of connections that have gone (a host that never handed over) are dropped
-- when parameters are written again.
CREATE OR REPLACE FUNCTION privado.limpa_kaldo_session_orfa() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  DELETE FROM privado.kaldo_session_sessao s
   WHERE s.sessao <> kaldo.sessao_clausula()
     AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                      WHERE a.pid || ':' || extract(epoch FROM a.backend_start) = s.sessao);
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS kaldo_session_orfa ON privado.kaldo_session_sessao;
CREATE TRIGGER kaldo_session_orfa BEFORE INSERT ON privado.kaldo_session_sessao
  FOR EACH STATEMENT EXECUTE FUNCTION privado.limpa_kaldo_session_orfa();
