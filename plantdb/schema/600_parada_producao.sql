-- Production stoppages: when a station stopped producing, why, and who was there.
-- The station records a stoppage when the operator presses the stop button or when it
-- has been idle for the company's idle time, and closes it once the operator names the
-- category and motive. Tables that other files may already have created get their
-- columns with ADD COLUMN IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- parameters
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros (
  id_parametros   numeric PRIMARY KEY,
  codigo_empresa  numeric NOT NULL
);
-- Minutes without keyboard or mouse input after which a stoppage is recorded.
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS utiliza_controle_paradas   numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tempo_ocioso_ctrl_paradas  numeric;

-- ---------------------------------------------------------------- categories and motives
CREATE TABLE IF NOT EXISTS kaldo_pcp.categoria_parada (
  id_categoria_parada  numeric PRIMARY KEY,
  descricao            varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS kaldo_pcp.categoria_parada_motivo (
  id_categoria_parada_motivo  numeric PRIMARY KEY,
  id_categoria_parada         numeric NOT NULL REFERENCES kaldo_pcp.categoria_parada,
  descricao                   varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS categoria_parada_motivo_categoria
  ON kaldo_pcp.categoria_parada_motivo (id_categoria_parada, descricao);

-- ---------------------------------------------------------------- stoppages
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_controle_parada_producao;
CREATE TABLE IF NOT EXISTS kaldo_pcp.controle_parada_producao (
  id_controle_parada_producao  numeric PRIMARY KEY
);
-- origem_parada: 1 the output station, 0 the input station. data_hora_final and the
-- motive stay empty while the stoppage is open.
ALTER TABLE kaldo_pcp.controle_parada_producao
  ADD COLUMN IF NOT EXISTS id_linha_producao           numeric,
  ADD COLUMN IF NOT EXISTS id_tabela_pcp               numeric,
  ADD COLUMN IF NOT EXISTS estacao_trabalho            varchar(100) NOT NULL,
  ADD COLUMN IF NOT EXISTS data_hora_inicio            timestamp(0) NOT NULL,
  ADD COLUMN IF NOT EXISTS data_hora_final             timestamp(0),
  ADD COLUMN IF NOT EXISTS operador                    varchar(128),
  ADD COLUMN IF NOT EXISTS origem_parada               numeric,
  ADD COLUMN IF NOT EXISTS id_categoria_parada_motivo  numeric REFERENCES kaldo_pcp.categoria_parada_motivo;
-- A station has at most one open stoppage; two windows of one station (or a second
-- insert after a lost answer) cannot open another.
CREATE UNIQUE INDEX IF NOT EXISTS controle_parada_producao_aberta
  ON kaldo_pcp.controle_parada_producao (estacao_trabalho) WHERE data_hora_final IS NULL;
CREATE INDEX IF NOT EXISTS controle_parada_producao_linha_inicio
  ON kaldo_pcp.controle_parada_producao (id_linha_producao, data_hora_inicio);

-- ---------------------------------------------------------------- active order of a station
-- The output station's active order: the boxes a terminal labelled on a line today,
-- or those of one order.
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS id_tabela_pcp      numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao  numeric,
  ADD COLUMN IF NOT EXISTS data_producao      timestamp(0),
  ADD COLUMN IF NOT EXISTS nome_terminal      varchar(60);
CREATE INDEX IF NOT EXISTS lote_entrada_terminal_linha_dia
  ON kaldo_pcp.lote_entrada (nome_terminal, id_linha_producao, data_producao) INCLUDE (id_tabela_pcp);

-- The input station's: the deboning weighings of a terminal.
CREATE TABLE IF NOT EXISTS kaldo_pec.pesagem_desossa (
  id_pesagem_desossa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.pesagem_desossa
  ADD COLUMN IF NOT EXISTS id_ordem_producao  numeric,
  ADD COLUMN IF NOT EXISTS data_movimento     timestamp(0),
  ADD COLUMN IF NOT EXISTS nome_terminal      varchar(100);
CREATE INDEX IF NOT EXISTS pesagem_desossa_terminal_movimento
  ON kaldo_pec.pesagem_desossa (nome_terminal, data_movimento) INCLUDE (id_ordem_producao);
