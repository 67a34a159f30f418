-- The production record: one row of kaldo_pcp.lote_entrada for every box a station
-- records, with the box-number sequence and picture and the indexes of the lookups
-- the station makes on it (it grows by millions of rows). Another file may create the
-- table first: every column comes by ADD COLUMN IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_lote_entrada;
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_numero_caixa;

CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS numero_caixa               varchar(30),
  ADD COLUMN IF NOT EXISTS data_producao              timestamp(0),
  ADD COLUMN IF NOT EXISTS sequencial_produto         numeric,
  ADD COLUMN IF NOT EXISTS peso                       numeric,
  ADD COLUMN IF NOT EXISTS tipo_movimento             numeric,
  ADD COLUMN IF NOT EXISTS especie_movimento          varchar(10),
  ADD COLUMN IF NOT EXISTS id_parametro_lote          numeric,
  ADD COLUMN IF NOT EXISTS data_validade              timestamp(0),
  ADD COLUMN IF NOT EXISTS quantidade                 numeric,
  ADD COLUMN IF NOT EXISTS tipo_embalagem             numeric,
  ADD COLUMN IF NOT EXISTS tara_total                 numeric,
  ADD COLUMN IF NOT EXISTS reimpressao                numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS producao                   numeric DEFAULT 1,
  ADD COLUMN IF NOT EXISTS reprocessamento            numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tara_embalagem             numeric,
  ADD COLUMN IF NOT EXISTS tara_caixa                 numeric,
  ADD COLUMN IF NOT EXISTS id_tabela_pcp              numeric,
  ADD COLUMN IF NOT EXISTS id_idioma                  numeric,
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp         numeric,
  ADD COLUMN IF NOT EXISTS data_impressa              timestamp(0),
  ADD COLUMN IF NOT EXISTS data_abate                 timestamp(0),
  ADD COLUMN IF NOT EXISTS id_lote_anterior           numeric,
  ADD COLUMN IF NOT EXISTS data_congelamento          timestamp(0),
  ADD COLUMN IF NOT EXISTS sexo                       varchar(10),
  ADD COLUMN IF NOT EXISTS codigo_sif                 varchar(20),
  ADD COLUMN IF NOT EXISTS id_local_producao          numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao          numeric,
  ADD COLUMN IF NOT EXISTS id_ordem_venda             numeric,
  ADD COLUMN IF NOT EXISTS sequencial_pedido          numeric,
  ADD COLUMN IF NOT EXISTS id_pallet                  numeric,
  ADD COLUMN IF NOT EXISTS nome_terminal              varchar(100),
  ADD COLUMN IF NOT EXISTS peso_padrao_real           numeric,
  ADD COLUMN IF NOT EXISTS id_processo                numeric,
  ADD COLUMN IF NOT EXISTS agruparprocesso            varchar(20),
  ADD COLUMN IF NOT EXISTS utiliza_processo_producao  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS qtde_vara                  numeric,
  ADD COLUMN IF NOT EXISTS id_recipiente_industrial   numeric,
  ADD COLUMN IF NOT EXISTS tara_total_vara            numeric,
  ADD COLUMN IF NOT EXISTS peso_recipiente            numeric,
  ADD COLUMN IF NOT EXISTS id_recepcao_origem         numeric,
  ADD COLUMN IF NOT EXISTS id_rastreio_origem         numeric,
  -- Second copies, the label's own time and author, and the state the reversal,
  -- validation and dispatch read.
  ADD COLUMN IF NOT EXISTS segunda_via                numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_etiqueta              timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao            varchar(128),
  ADD COLUMN IF NOT EXISTS expedido                   numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cancelado                  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_item_recepcao_produto   numeric,
  ADD COLUMN IF NOT EXISTS id_item_lote_devolucao     numeric,
  ADD COLUMN IF NOT EXISTS id_item_pedido_lote        numeric;
-- Defaults set apart: a column another file made first gets them too.
ALTER TABLE kaldo_pcp.lote_entrada ALTER COLUMN data_etiqueta SET DEFAULT sysdate();
ALTER TABLE kaldo_pcp.lote_entrada ALTER COLUMN usuario_criacao SET DEFAULT CURRENT_USER;
ALTER TABLE kaldo_pcp.lote_entrada ALTER COLUMN segunda_via SET DEFAULT 0;

-- A box number names one box.
CREATE UNIQUE INDEX IF NOT EXISTS lote_entrada_numero_caixa ON kaldo_pcp.lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS lote_entrada_terminal
  ON kaldo_pcp.lote_entrada (nome_terminal, id_lote_entrada);
CREATE INDEX IF NOT EXISTS lote_entrada_pallet
  ON kaldo_pcp.lote_entrada (id_pallet) WHERE id_pallet IS NOT NULL;
-- Boxes of a traced origin: lote_entrada_rastreio_origem_saldo (same key and condition).
DROP INDEX IF EXISTS kaldo_pcp.lote_entrada_rastreio_origem;

-- Box-number picture of a company ("0" digit always shown, "#" when significant).
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_numero_etiqueta (
  id_parametro_numero_etiqueta  numeric PRIMARY KEY,
  codigo_empresa                numeric NOT NULL
);
ALTER TABLE kaldo_pcp.parametro_numero_etiqueta
  ADD COLUMN IF NOT EXISTS formato_numero_caixa varchar(30);
