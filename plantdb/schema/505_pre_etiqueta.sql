-- Pre-labels of the packing step and the internal labels of pieces read into a box.
-- Written so that any other file may declare the same tables first.
SET search_path = "$user", public, oracle, pg_catalog;

-- A box packed on the line carries a pre-label; the station books the box label
-- against it (producao_automatica).
CREATE TABLE IF NOT EXISTS kaldo_pcp.pre_etiqueta (
  id_pre_etiqueta  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.pre_etiqueta
  ADD COLUMN IF NOT EXISTS id_alfa              varchar(20),
  ADD COLUMN IF NOT EXISTS sequencial_produto   numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao    numeric,
  ADD COLUMN IF NOT EXISTS pecas                numeric,
  -- 'S' when the box is a sample for the lot's sample control
  ADD COLUMN IF NOT EXISTS amostra              varchar(1),
  ADD COLUMN IF NOT EXISTS data_coleta_amostra  timestamp(0),
  -- the order the box was packed for; 0 or empty for none
  ADD COLUMN IF NOT EXISTS id_tabela_pcp        numeric,
  ADD COLUMN IF NOT EXISTS data_criacao         timestamp(0);
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_pre_etiqueta;
CREATE INDEX IF NOT EXISTS pre_etiqueta_id_alfa ON kaldo_pcp.pre_etiqueta (id_alfa);
CREATE INDEX IF NOT EXISTS pre_etiqueta_produto ON kaldo_pcp.pre_etiqueta (sequencial_produto);

CREATE TABLE IF NOT EXISTS kaldo_pcp.etiqueta_interna (
  id_etiqueta_interna  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.etiqueta_interna
  ADD COLUMN IF NOT EXISTS codigo_barra     varchar(30),
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric;
-- One label, one piece: a code is printed once.
CREATE UNIQUE INDEX IF NOT EXISTS etiqueta_interna_codigo_barra_uk ON kaldo_pcp.etiqueta_interna (codigo_barra);
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_etiqueta_interna;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_producao_automatica;
CREATE INDEX IF NOT EXISTS producao_automatica_pre_etiqueta ON kaldo_pcp.producao_automatica (id_pre_etiqueta);

ALTER TABLE kaldo_ven.produto
  ADD COLUMN IF NOT EXISTS utiliza_pre_pesagem numeric DEFAULT 0;
