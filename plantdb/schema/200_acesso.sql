-- Operator access of the station login: operators' label rights, production lines
-- and their user assignments, processes of lines worked in stages, production
-- places, reversal rights, and the orders with their hour history that the login
-- checks for an active order. Tables other owners extend are created with
-- IF NOT EXISTS and get their columns with ADD COLUMN IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- Operators and the process types each may label.
CREATE TABLE IF NOT EXISTS kaldo_rh.funcionario (
  username  varchar(128)
);
ALTER TABLE kaldo_rh.funcionario
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_desossa      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_miudos       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_tendal       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta_embutidos    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprimir_etiq_industrializado  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_impressao_2_via        numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_reimpressao_etiquetas  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_alterar_lote_imp_eqta  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS solicita_senha_altera_lote     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS permite_alterar_data_impressa  numeric DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS funcionario_username ON kaldo_rh.funcionario (username);

-- Production lines with every switch the station reads from the login's line.
CREATE TABLE IF NOT EXISTS kaldo_pcp.linha_producao (
  id_linha_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.linha_producao
  ADD COLUMN IF NOT EXISTS descricao                       varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_empresa                  numeric,
  ADD COLUMN IF NOT EXISTS ativa                           numeric DEFAULT 1,
  ADD COLUMN IF NOT EXISTS tipo_processo                   varchar(1),
  ADD COLUMN IF NOT EXISTS possui_etapas_producao          numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS localiza_op_said_prod_codbarra  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_fabrica                  varchar(20),
  ADD COLUMN IF NOT EXISTS permite_alt_dt_impres_sd_prd    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS informar_qtde_pecas             numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS identifica_produto_produzir     varchar(1) DEFAULT 'D',
  ADD COLUMN IF NOT EXISTS permite_selecionar_op           numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desativar_controle_pc_produz    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS lote_abate_etiqueta_op_destino  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado_producao    numeric,
  ADD COLUMN IF NOT EXISTS utiliza_esteira_automatizada    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pre_etiqueta_saida_producao     numeric,
  ADD COLUMN IF NOT EXISTS pre_etiqueta_idalfanumerico     numeric,
  ADD COLUMN IF NOT EXISTS pre_etiqueta_id_tabela_pcp      numeric,
  ADD COLUMN IF NOT EXISTS utiliza_pre_etq_quantidade      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS obriga_ordem_recebimento_op     numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS linha_producao_empresa ON kaldo_pcp.linha_producao (codigo_empresa, ativa);

-- Lines each database user may work on.
CREATE TABLE IF NOT EXISTS kaldo_pcp.usuario_linha_producao (
  id_linha_producao  numeric NOT NULL REFERENCES kaldo_pcp.linha_producao,
  usuario            varchar(128) NOT NULL,
  PRIMARY KEY (usuario, id_linha_producao)
);

-- Processes, and the processes of each line worked in stages.
CREATE TABLE IF NOT EXISTS kaldo_pcp.processo (
  id_processo  numeric PRIMARY KEY,
  descricao    varchar(60) NOT NULL
);
CREATE TABLE IF NOT EXISTS kaldo_pcp.linha_producao_processo (
  id_linha_producao_processo  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.linha_producao_processo
  ADD COLUMN IF NOT EXISTS id_linha_producao    numeric REFERENCES kaldo_pcp.linha_producao,
  ADD COLUMN IF NOT EXISTS id_processo          numeric REFERENCES kaldo_pcp.processo,
  ADD COLUMN IF NOT EXISTS sequencia            numeric,
  ADD COLUMN IF NOT EXISTS pesagem_entrada      varchar(1) DEFAULT 'M',
  ADD COLUMN IF NOT EXISTS pesagem_saida        varchar(1) DEFAULT 'M',
  ADD COLUMN IF NOT EXISTS agrupar              varchar(20),
  ADD COLUMN IF NOT EXISTS imprimir_etiqueta    numeric DEFAULT 1,
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado  numeric;
CREATE INDEX IF NOT EXISTS linha_producao_processo_linha
  ON kaldo_pcp.linha_producao_processo (id_linha_producao, sequencia);

-- Production parameters: whether production is booked per production place.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros (
  id_parametros   numeric PRIMARY KEY,
  codigo_empresa  numeric NOT NULL
);
ALTER TABLE kaldo_pcp.parametros ADD COLUMN IF NOT EXISTS producao_por_local numeric DEFAULT 0;
CREATE UNIQUE INDEX IF NOT EXISTS parametros_empresa ON kaldo_pcp.parametros (codigo_empresa);

-- Production places of a company and the users who work at each.
CREATE TABLE IF NOT EXISTS kaldo_pcp.local_producao (
  id_local_producao  numeric PRIMARY KEY,
  id_parametros      numeric NOT NULL REFERENCES kaldo_pcp.parametros,
  descricao          varchar(60) NOT NULL
);
CREATE TABLE IF NOT EXISTS kaldo_pcp.local_producao_usuario (
  id_local_producao  numeric NOT NULL REFERENCES kaldo_pcp.local_producao,
  usuario            varchar(128) NOT NULL,
  PRIMARY KEY (id_local_producao, usuario)
);
CREATE INDEX IF NOT EXISTS local_producao_usuario_upper
  ON kaldo_pcp.local_producao_usuario (upper(usuario));

-- Reversal rights per user and company: "T" any label, "U" the last label only.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_usuario_estorno (
  codigo_empresa          numeric NOT NULL,
  usuario                 varchar(128) NOT NULL,
  tipo_permissao_estorno  varchar(1),
  forma_leitura           varchar(1),
  PRIMARY KEY (codigo_empresa, usuario)
);
CREATE INDEX IF NOT EXISTS parametro_usuario_estorno_upper
  ON kaldo_pcp.parametro_usuario_estorno (upper(usuario));

-- Production orders and their hour history (open while data_fim is empty).
CREATE TABLE IF NOT EXISTS kaldo_pcp.tabela_pcp (
  id_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.tabela_pcp
  ADD COLUMN IF NOT EXISTS codigo_empresa       numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao    numeric,
  ADD COLUMN IF NOT EXISTS situacao             varchar(1) DEFAULT 'A',
  ADD COLUMN IF NOT EXISTS data_programacao     timestamp(0),
  ADD COLUMN IF NOT EXISTS data_encerramento    timestamp(0),
  ADD COLUMN IF NOT EXISTS prioridade           numeric;
CREATE INDEX IF NOT EXISTS tabela_pcp_linha_aberta
  ON kaldo_pcp.tabela_pcp (id_linha_producao) WHERE data_encerramento IS NULL;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.seq_historico_horas_tabela_pcp;
CREATE TABLE IF NOT EXISTS kaldo_pcp.historico_horas_tabela_pcp (
  id_historico_horas_tabela_pcp  numeric PRIMARY KEY
    DEFAULT nextval('kaldo_pcp.seq_historico_horas_tabela_pcp')
);
ALTER TABLE kaldo_pcp.historico_horas_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_tabela_pcp  numeric,
  ADD COLUMN IF NOT EXISTS situacao       varchar(1),
  ADD COLUMN IF NOT EXISTS data_inicio    timestamp(0),
  ADD COLUMN IF NOT EXISTS data_fim       timestamp(0);
CREATE INDEX IF NOT EXISTS historico_horas_tabela_pcp_aberto
  ON kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp) WHERE data_fim IS NULL;
