-- Label graphics (GRF files) that must be stored in the label printer before the labels
-- that recall them can print: packages of files, the packages each layout needs, and
-- the record of every file sent to a printer. A file's content is the printer's own
-- download command text (~DG...), sent as it is.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE TABLE IF NOT EXISTS kaldo_pcp.pacote_grf (
  id_pacote_grf  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.pacote_grf
  ADD COLUMN IF NOT EXISTS descricao  varchar(100);

CREATE TABLE IF NOT EXISTS kaldo_pcp.arquivos_grf (
  id_arquivos_grf  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.arquivos_grf
  ADD COLUMN IF NOT EXISTS id_pacote_grf  numeric REFERENCES kaldo_pcp.pacote_grf,
  ADD COLUMN IF NOT EXISTS nome_arquivo   varchar(100),
  ADD COLUMN IF NOT EXISTS arquivo        text;
-- The files of the chosen packages.
CREATE INDEX IF NOT EXISTS arquivos_grf_pacote ON kaldo_pcp.arquivos_grf (id_pacote_grf);

-- Packages a layout needs.
CREATE TABLE IF NOT EXISTS kaldo_ven.layout_exp_grf (
  id_layout_exp  numeric NOT NULL,
  id_pacote_grf  numeric NOT NULL REFERENCES kaldo_pcp.pacote_grf
);
CREATE INDEX IF NOT EXISTS layout_exp_grf_layout ON kaldo_ven.layout_exp_grf (id_layout_exp, id_pacote_grf);

-- One row per file sent to a printer.
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_arquivos_grf_impressao;
CREATE TABLE IF NOT EXISTS kaldo_pcp.arquivos_grf_impressao (
  id_arquivos_grf_impressao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.arquivos_grf_impressao
  ADD COLUMN IF NOT EXISTS id_arquivos_grf    numeric,
  ADD COLUMN IF NOT EXISTS descricao_pacote   varchar(100),
  ADD COLUMN IF NOT EXISTS nome_arquivo       varchar(100),
  ADD COLUMN IF NOT EXISTS data_impressao     timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_impressao  varchar(128),
  ADD COLUMN IF NOT EXISTS estacao_trabalho   varchar(100),
  ADD COLUMN IF NOT EXISTS porta_impressao    varchar(200);

-- The layouts of an order item the graphics window reads, where earlier files left
-- them out.
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_tabela_pcp (
  id_item_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_layout_exp              numeric,
  ADD COLUMN IF NOT EXISTS id_layout_exp_secundario   numeric,
  ADD COLUMN IF NOT EXISTS id_layout_exp_reprocesso   numeric,
  ADD COLUMN IF NOT EXISTS id_layout_etiqueta_pallet  numeric;
CREATE TABLE IF NOT EXISTS kaldo_mat.material (
  codigo_material  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.material
  ADD COLUMN IF NOT EXISTS id_layout_exp  numeric;
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS layout_pallet_homogeneo  numeric;
