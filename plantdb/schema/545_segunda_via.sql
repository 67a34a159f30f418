-- Second copies and last-label reprints: the history of copies (one row a copy, with
-- its motive, station, server time and user), the box's flag of a copy whose label
-- came out, the motives, and the lookups the two commands make on the growing tables.
-- Other files may have made the tables first: every column comes by ADD COLUMN IF
-- NOT EXISTS, so this file stands alone and runs again unchanged.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_segunda_via;
CREATE TABLE IF NOT EXISTS kaldo_pcp.segunda_via (
  id_segunda_via  numeric PRIMARY KEY DEFAULT nextval('kaldo_pcp.sq_segunda_via')
);
ALTER TABLE kaldo_pcp.segunda_via
  ADD COLUMN IF NOT EXISTS id_lote_entrada        numeric,
  ADD COLUMN IF NOT EXISTS id_motivo_segunda_via  numeric,
  ADD COLUMN IF NOT EXISTS estacao                varchar(100),
  ADD COLUMN IF NOT EXISTS data_criacao           timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao        varchar(128);
ALTER TABLE kaldo_pcp.segunda_via ALTER COLUMN id_segunda_via SET DEFAULT nextval('kaldo_pcp.sq_segunda_via');
-- The server's time (the one clock tests pin) and the user of the session.
ALTER TABLE kaldo_pcp.segunda_via ALTER COLUMN data_criacao SET DEFAULT sysdate();
ALTER TABLE kaldo_pcp.segunda_via ALTER COLUMN usuario_criacao SET DEFAULT CURRENT_USER;
-- The copy limit counts a box's copies.
CREATE INDEX IF NOT EXISTS segunda_via_caixa ON kaldo_pcp.segunda_via (id_lote_entrada);

-- 1 while the box's last copy came out; set back to 0 when it did not.
ALTER TABLE kaldo_pcp.lote_entrada ADD COLUMN IF NOT EXISTS segunda_via numeric DEFAULT 0;
ALTER TABLE kaldo_pcp.lote_entrada ALTER COLUMN segunda_via SET DEFAULT 0;

CREATE TABLE IF NOT EXISTS kaldo_pcp.motivo_segunda_via (
  id_motivo_segunda_via  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.motivo_segunda_via ADD COLUMN IF NOT EXISTS descricao varchar(100);

-- The last-label reprint reads the newest production label of a terminal: the first
-- entry of this index for the terminal (later records first within one second).
CREATE INDEX IF NOT EXISTS lote_entrada_ultima_etiqueta
  ON kaldo_pcp.lote_entrada (nome_terminal, data_etiqueta DESC, id_lote_entrada DESC)
  WHERE producao = 1;
