-- What the product entry of the station reads beyond order selection: the product's
-- pre-weighing, industrial-container and rod-tare switches, the industrial containers,
-- the container and rods of the boxes already produced, the slaughter destinations'
-- switches, and the path from a label of an earlier process to the order item it
-- feeds (process outputs, deboning weighings, production orders, technical sheets).
-- Every table may already exist from another file: columns come with
-- ADD COLUMN IF NOT EXISTS, indexes with IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- products
CREATE TABLE IF NOT EXISTS kaldo_ven.produto (
  sequencial_produto  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.produto
  ADD COLUMN IF NOT EXISTS codigo_produto                 varchar(30),
  ADD COLUMN IF NOT EXISTS codigo_material                numeric,
  ADD COLUMN IF NOT EXISTS utiliza_pre_pesagem            numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_recipiente_industrial  numeric DEFAULT 0,
  -- tare of one rod hung in the industrial container, kg
  ADD COLUMN IF NOT EXISTS tara_vara                      numeric;

-- Industrial containers (carts, smoking cages) a box may be weighed in; peso is
-- the container's own weight in kg.
CREATE TABLE IF NOT EXISTS kaldo_pcp.recipiente_industrial (
  id_recipiente_industrial  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.recipiente_industrial
  ADD COLUMN IF NOT EXISTS codigo     varchar(20),
  ADD COLUMN IF NOT EXISTS descricao  varchar(60),
  ADD COLUMN IF NOT EXISTS peso       numeric;

-- ---------------------------------------------------------------- production records
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS sequencial_produto        numeric,
  ADD COLUMN IF NOT EXISTS data_producao             timestamp(0),
  ADD COLUMN IF NOT EXISTS id_linha_producao         numeric,
  ADD COLUMN IF NOT EXISTS qtde_vara                 numeric,
  ADD COLUMN IF NOT EXISTS id_recipiente_industrial  numeric;
-- The container proposal reads the line's latest box of a product today.
CREATE INDEX IF NOT EXISTS lote_entrada_linha_produto_dia
  ON kaldo_pcp.lote_entrada (id_linha_producao, sequencial_produto, data_producao, id_lote_entrada);

-- ---------------------------------------------------------------- slaughter destinations
CREATE TABLE IF NOT EXISTS kaldo_pec.destino_abate (
  id_destino_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.destino_abate
  ADD COLUMN IF NOT EXISTS utiliza_controle_peca     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_producao_data_abate  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS mercado_interno           numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_destino              varchar(1);

-- ---------------------------------------------------------------- earlier-process labels
-- Deboning weighings: one weighed product entering a production order.
CREATE TABLE IF NOT EXISTS kaldo_pec.pesagem_desossa (
  id_pesagem_desossa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.pesagem_desossa
  ADD COLUMN IF NOT EXISTS id_ordem_producao   numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS data_movimento      timestamp(0);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem ON kaldo_pec.pesagem_desossa (id_ordem_producao, sequencial_produto);

-- Production orders of the plant's orders (tabela_pcp).
CREATE TABLE IF NOT EXISTS kaldo_pcp.ordem_producao (
  id_ordem_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS id_tabela_pcp  numeric;
CREATE INDEX IF NOT EXISTS ordem_producao_tabela_pcp ON kaldo_pcp.ordem_producao (id_tabela_pcp);

-- What an order item's process put out and where it was weighed in again.
CREATE TABLE IF NOT EXISTS kaldo_pcp.saida_producao_processos (
  id_saida_producao_processos  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.saida_producao_processos
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp_origem  numeric,
  ADD COLUMN IF NOT EXISTS id_pesagem_desossa         numeric;
CREATE INDEX IF NOT EXISTS saida_producao_processos_origem
  ON kaldo_pcp.saida_producao_processos (id_item_tabela_pcp_origem);

-- Technical sheets: the materials a product is made of; especie "M" raw material,
-- "E" packaging.
CREATE TABLE IF NOT EXISTS kaldo_pcp.ficha_tecnica_item (
  id_ficha_tecnica_item  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.ficha_tecnica_item
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS codigo_material     numeric,
  ADD COLUMN IF NOT EXISTS quantidade          numeric,
  ADD COLUMN IF NOT EXISTS especie             varchar(1);
CREATE INDEX IF NOT EXISTS ficha_tecnica_item_material
  ON kaldo_pcp.ficha_tecnica_item (codigo_material, especie);
