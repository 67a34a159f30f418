-- Production balance and shelves: what the station reads to list the boxes of an
-- order per terminal, to show what an order still needs, to close items and orders
-- whose quantity is reached, and to decide whether a box goes to a shelf.
-- Every table may already exist from another file: columns come with
-- ADD COLUMN IF NOT EXISTS, indexes with IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- production records
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS id_tabela_pcp       numeric,
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp  numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS numero_caixa        varchar(30),
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS data_etiqueta       timestamp(0),
  ADD COLUMN IF NOT EXISTS nome_terminal       varchar(60),
  ADD COLUMN IF NOT EXISTS id_processo         numeric,
  ADD COLUMN IF NOT EXISTS producao            numeric;
-- The label list of a terminal: an order's boxes per terminal, newest first.
CREATE INDEX IF NOT EXISTS lote_entrada_ordem_terminal_data
  ON kaldo_pcp.lote_entrada (id_tabela_pcp, nome_terminal, data_etiqueta DESC, id_lote_entrada DESC);
-- The balance and the closing check count or weigh an item's production records of
-- one product without reading the table.
CREATE INDEX IF NOT EXISTS lote_entrada_item_produto
  ON kaldo_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto, producao) INCLUDE (peso, id_tabela_pcp);

-- ---------------------------------------------------------------- items and orders
-- quantidade_produzir counts boxes when tipo_unidade_medida is "U" and kilograms
-- when it is "P"; situacao "C" once it is reached.
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_tabela_pcp (
  id_item_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS quantidade_produzir  numeric,
  ADD COLUMN IF NOT EXISTS tipo_unidade_medida  varchar(1),
  ADD COLUMN IF NOT EXISTS situacao             varchar(1) DEFAULT 'A';

CREATE TABLE IF NOT EXISTS kaldo_fin.cliente (
  codigo_cliente  numeric PRIMARY KEY
);
ALTER TABLE kaldo_fin.cliente
  ADD COLUMN IF NOT EXISTS razao_social   varchar(120),
  ADD COLUMN IF NOT EXISTS nome_fantasia  varchar(120);

-- A supply contract with a customer; orders produced for it point to it.
CREATE TABLE IF NOT EXISTS kaldo_pcp.contrato (
  id_contrato  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.contrato
  ADD COLUMN IF NOT EXISTS descricao       varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_cliente  numeric,
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric;

CREATE TABLE IF NOT EXISTS kaldo_pcp.tabela_pcp (
  id_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.tabela_pcp
  ADD COLUMN IF NOT EXISTS id_contrato        numeric,
  ADD COLUMN IF NOT EXISTS situacao           varchar(1) DEFAULT 'A',
  ADD COLUMN IF NOT EXISTS data_encerramento  timestamp(0);

-- ---------------------------------------------------------------- shelves
-- A shelf belongs to a product (sequencial_produto), or to none: a loose shelf that
-- takes any product. Its positions hold at most one box each (id_lote_entrada empty:
-- free); ordem is the filling order of the positions.
CREATE TABLE IF NOT EXISTS kaldo_pcp.prateleira (
  id_prateleira  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.prateleira
  ADD COLUMN IF NOT EXISTS numero_prateleira   numeric,
  ADD COLUMN IF NOT EXISTS corredor            varchar(20),
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS descricao           varchar(60);
CREATE INDEX IF NOT EXISTS prateleira_produto
  ON kaldo_pcp.prateleira (sequencial_produto, corredor, numero_prateleira);

CREATE TABLE IF NOT EXISTS kaldo_pcp.item_prateleira (
  id_item_prateleira  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_prateleira
  ADD COLUMN IF NOT EXISTS id_prateleira    numeric,
  ADD COLUMN IF NOT EXISTS ordem            numeric,
  ADD COLUMN IF NOT EXISTS nivel            numeric,
  ADD COLUMN IF NOT EXISTS posicao          numeric,
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric;
-- The shelves of a product are listed position by position.
CREATE INDEX IF NOT EXISTS item_prateleira_posicao
  ON kaldo_pcp.item_prateleira (id_prateleira, nivel, posicao);
-- A box that is deleted (an undone label, a reversal) frees its position. Added once
-- by name, whichever file created the table.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint c
                  WHERE c.conname = 'item_prateleira_caixa_fk'
                    AND c.conrelid = CAST('kaldo_pcp.item_prateleira' AS regclass)) THEN
    ALTER TABLE kaldo_pcp.item_prateleira ADD CONSTRAINT item_prateleira_caixa_fk
      FOREIGN KEY (id_lote_entrada) REFERENCES kaldo_pcp.lote_entrada (id_lote_entrada) ON DELETE SET NULL;
  END IF;
END $$;
-- A box stands in one position at most.
CREATE UNIQUE INDEX IF NOT EXISTS item_prateleira_caixa
  ON kaldo_pcp.item_prateleira (id_lote_entrada) WHERE id_lote_entrada IS NOT NULL;

-- ---------------------------------------------------------------- closing an order
-- encerra_ordem_producao(order) closes the order (situacao "E", data_encerramento =
-- server time) when none of its items is left in a situation other than "C";
-- otherwise, and for an order already closed or unknown, it changes nothing.
-- The order row is locked before its items are looked at, so that stations closing
-- the last items of one order at the same time decide one after the other: the last
-- of them sees every other item closed and closes the order, and it is closed once.
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;

CREATE OR REPLACE FUNCTION pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_situacao varchar;
BEGIN
  SELECT t.situacao INTO v_situacao
    FROM kaldo_pcp.tabela_pcp t
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
     FOR UPDATE;
  IF NOT FOUND OR v_situacao = 'E' THEN
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM kaldo_pcp.item_tabela_pcp i
              WHERE i.id_tabela_pcp = p_id_tabela_pcp
                AND i.situacao IS DISTINCT FROM 'C') THEN
    RETURN;
  END IF;
  UPDATE kaldo_pcp.tabela_pcp
     SET situacao = 'E', data_encerramento = sysdate()
   WHERE id_tabela_pcp = p_id_tabela_pcp;
END $$;
