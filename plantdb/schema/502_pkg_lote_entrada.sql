-- Package pkg_lote_entrada, the part that records why a box was taken out before its
-- label was printed. Its variables are session settings a label worker sets inside
-- the undo transaction only (set_config(..., true)): after the commit or an error they
-- read 0 and empty again.
--   pkg_lote_entrada.v_cancelando_impressao   1 while a worker undoes a box
--   pkg_lote_entrada.v_motivo_nao_impressao   the motive ("01-" ... "06-")
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.v_cancelando_impressao() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), ''), '0')::numeric
$$;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.v_motivo_nao_impressao() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), '')
$$;

-- One row of a box not printed: box, motive, user, terminal and server time; the
-- automatic-production row of the box keeps the motive as its message.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.registra_nao_impressa(
  p_id_lote_entrada numeric, p_numero_caixa text, p_motivo text, p_nome_terminal text)
RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
  v_id numeric := nextval('kaldo_pcp.sq_lote_entrada_nao_impressa');
BEGIN
  INSERT INTO kaldo_pcp.lote_entrada_nao_impressa
         (id_lote_entrada_nao_impressa, id_lote_entrada, numero_caixa, motivo, usuario, nome_terminal, data_criacao)
  VALUES (v_id, p_id_lote_entrada, p_numero_caixa, substr(p_motivo, 1, 4000), user, p_nome_terminal, sysdate());
  IF p_id_lote_entrada IS NOT NULL THEN
    UPDATE kaldo_pcp.producao_automatica
       SET mensagem_erro = substr(p_motivo, 1, 4000)
     WHERE id_lote_entrada = p_id_lote_entrada;
  END IF;
  RETURN v_id;
END $$;

-- BEFORE the delete: the foreign keys' own actions run after it and would already
-- have taken the box off its automatic-production row.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.lote_entrada_nao_impressa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF pkg_lote_entrada.v_cancelando_impressao() = 1 THEN
    PERFORM pkg_lote_entrada.registra_nao_impressa(OLD.id_lote_entrada, OLD.numero_caixa,
                                                   pkg_lote_entrada.v_motivo_nao_impressao(), OLD.nome_terminal);
  END IF;
  RETURN OLD;
END $$;

DROP TRIGGER IF EXISTS lote_entrada_nao_impressa ON kaldo_pcp.lote_entrada;
CREATE TRIGGER lote_entrada_nao_impressa BEFORE DELETE ON kaldo_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION pkg_lote_entrada.lote_entrada_nao_impressa();
