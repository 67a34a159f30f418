-- Production parameters of the output station, stock movement types, label
-- numbering flags and the terminal/product assignments the station screen reads.
-- Tables that the login's files may already have created get their columns with
-- IF NOT EXISTS, so either order of loading gives the same result.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros (
  id_parametros   numeric PRIMARY KEY,
  codigo_empresa  numeric NOT NULL
);
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS producao                       numeric,
  ADD COLUMN IF NOT EXISTS reprocessamento                numeric,
  ADD COLUMN IF NOT EXISTS reclassificacao                numeric,
  ADD COLUMN IF NOT EXISTS miudos                         numeric,
  ADD COLUMN IF NOT EXISTS desossa                        numeric,
  ADD COLUMN IF NOT EXISTS hora_inicio_dia                timestamp(0),
  ADD COLUMN IF NOT EXISTS atualiza_tara_embalagem        numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS informar_layout_reprocesso     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impressao_automatica_producao  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impressao_automatica_miudos    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impressao_automatica_tendal    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sql_carne_com_osso             varchar(4000),
  ADD COLUMN IF NOT EXISTS utiliza_estocagem_producao     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_estocagem_miudos       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_mov_industrializado       numeric,
  ADD COLUMN IF NOT EXISTS tara_carretilha                numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tara_gancheira                 numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desmontar_pallet_ler_etq_exp   numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprime_lote_abate_testeira    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_controle_paradas       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_motivo_estorno              numeric,
  ADD COLUMN IF NOT EXISTS limite_tempo_estorno_etiqueta  numeric,
  ADD COLUMN IF NOT EXISTS utiliza_coleta_amostra_lote    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_segunda_via         numeric DEFAULT 1,
  ADD COLUMN IF NOT EXISTS confirmar_produto_saida_prod   numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_controle_producao      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS producao_por_local             numeric DEFAULT 0,
  -- labels one weighing may give at most in multiple-label mode; 0: no limit
  ADD COLUMN IF NOT EXISTS quantidade_max_etiq_multipla   numeric DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS parametros_empresa ON kaldo_pcp.parametros (codigo_empresa);

-- Livestock parameters: only the UE switch is read by the station.
CREATE TABLE IF NOT EXISTS kaldo_pec.parametros (
  codigo_empresa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.parametros ADD COLUMN IF NOT EXISTS habilitado_ue numeric DEFAULT 0;

-- Stock movement types; the species code travels with every production record.
CREATE TABLE IF NOT EXISTS kaldo_mat.tipo_movimentacao (
  codigo_tipo_movimentacao  numeric PRIMARY KEY,
  descricao                 varchar(60),
  codigo_especie            varchar(10)
);

-- Label numbering per company: whether the label carries the plant code.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_numero_etiqueta (
  id_parametro_numero_etiqueta  numeric PRIMARY KEY,
  codigo_empresa                numeric NOT NULL
);
ALTER TABLE kaldo_pcp.parametro_numero_etiqueta
  ADD COLUMN IF NOT EXISTS imprime_empresa  numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS parametro_numero_etiqueta_empresa
  ON kaldo_pcp.parametro_numero_etiqueta (codigo_empresa);

ALTER TABLE kaldo_fis.empresa ADD COLUMN IF NOT EXISTS sif varchar(20);

-- Operators: the station reads whether one may use standard weights.
CREATE TABLE IF NOT EXISTS kaldo_rh.funcionario (
  username  varchar(128)
);
ALTER TABLE kaldo_rh.funcionario ADD COLUMN IF NOT EXISTS utiliza_peso_padrao numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS funcionario_username_upper ON kaldo_rh.funcionario (upper(username));

-- Line switches the screen reads from the login's current line.
CREATE TABLE IF NOT EXISTS kaldo_pcp.linha_producao (
  id_linha_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.linha_producao
  ADD COLUMN IF NOT EXISTS codigo_fabrica                  varchar(20),
  ADD COLUMN IF NOT EXISTS permite_alt_dt_impres_sd_prd    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS localiza_op_said_prod_codbarra  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS identifica_produto_produzir     varchar(1),
  ADD COLUMN IF NOT EXISTS informar_qtde_pecas             numeric DEFAULT 0;

-- Products assigned to the stations of a line process (the "my station" filter).
CREATE TABLE IF NOT EXISTS kaldo_pcp.linha_producao_proc_terminal (
  id_linha_producao_proc_terminal  numeric PRIMARY KEY,
  id_linha_producao_processo       numeric,
  id_parametro_balanca             numeric NOT NULL,
  tipo                             varchar(1) NOT NULL  -- 'E' input, 'S' output
);
CREATE TABLE IF NOT EXISTS kaldo_pcp.linha_proc_terminal_produto (
  id_linha_proc_terminal_produto   numeric PRIMARY KEY,
  id_linha_producao_proc_terminal  numeric NOT NULL,
  codigo_produto                   varchar(30) NOT NULL
);
CREATE INDEX IF NOT EXISTS linha_proc_terminal_produto_terminal
  ON kaldo_pcp.linha_proc_terminal_produto (id_linha_producao_proc_terminal);
