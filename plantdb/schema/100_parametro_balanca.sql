-- Devices of each station computer: scale models, the terminal's device parameters
-- (one header row per company and terminal name) and its scale items, plus the
-- package that stores a scale port found by automatic detection.
SET search_path = "$user", public, oracle, pg_catalog;

-- Scale models and the routine that decodes their frames ('G' generic).
CREATE SEQUENCE kaldo_pcp.seq_balanca;
CREATE TABLE kaldo_pcp.balanca (
  id_balanca                  numeric NOT NULL PRIMARY KEY,
  nome_modelo_balanca         varchar(60) NOT NULL,
  rotina                      varchar(10),
  forma_envio_peso            numeric,
  posicao_inicio_seq_pesagem  numeric,
  tamanho_seq_pesagem         numeric
);

-- One row per terminal (ESTACAO = terminal name in upper case) and company.
-- The scale columns here are the terminal's defaults; item rows override them.
CREATE SEQUENCE kaldo_pcp.seq_parametro_balanca;
CREATE TABLE kaldo_pcp.parametro_balanca (
  id_parametro_balanca            numeric NOT NULL PRIMARY KEY,
  codigo_empresa                  numeric NOT NULL,
  estacao                         varchar(100) NOT NULL,
  nome_alias                      varchar(100),
  balanca                         varchar(60),
  resolucao_impressora_zebra      varchar(1) DEFAULT '1',
  -- scale defaults (same names and types as in parametro_balanca_item)
  armazena_buffer                 numeric,
  bits_dados                      numeric,
  bits_parada                     numeric,
  bits_segundos                   numeric,
  caracter_estab                  varchar(10),
  caracter_zerada                 varchar(10),
  casas_decimais_arredonda_peso   numeric,
  controle_fluxo                  varchar(20),
  fim_string                      numeric,
  inicio_string                   numeric,
  intervalo_peso                  numeric,
  mascara_string_peso             varchar(60),
  numero_decimais                 numeric,
  paridade                        varchar(20),
  porta                           varchar(200),
  posicoes_estab                  numeric,
  posicoes_peso                   numeric,
  quantidade_verificacao_peso     numeric,
  sleep                           numeric,
  tamanho_string                  numeric,
  utiliza_estabilizacao_balanca   numeric,
  variacao_verificacao_peso       numeric,
  -- terminal only
  utiliza_estabilizacao_balancao  numeric,
  usa_spool_impressao_etiqueta    numeric DEFAULT 0,
  terminal_sem_porta_serial       numeric DEFAULT 0,
  trocar_prod_balanca_zerada      numeric DEFAULT 0,
  porta_impressora_1              varchar(200),
  porta_impressora_2              varchar(200),
  terminal_dif                    numeric DEFAULT 0,
  -- barcode reader
  porta_leitor                    varchar(200),
  tipo_leitor                     varchar(10),
  string_inicio_leitor            varchar(20),
  string_fim_leitor               varchar(20),
  bits_segundos_leitor            numeric,
  bits_dados_leitor               numeric,
  bits_parada_leitor              numeric,
  paridade_leitor                 varchar(20),
  controle_fluxo_leitor           varchar(20),
  enviar_feedback_leitor_serial   numeric DEFAULT 0,
  -- second reader
  ativa_leitor_2                  numeric DEFAULT 0,
  porta_leitor_2                  varchar(200),
  tipo_leitor_2                   varchar(10),
  string_inicio_leitor_2          varchar(20),
  string_fim_leitor_2             varchar(20),
  bits_segundos_leitor_2          numeric,
  bits_dados_leitor_2             numeric,
  bits_parada_leitor_2            numeric,
  paridade_leitor_2               varchar(20),
  controle_fluxo_leitor_2         varchar(20),
  env_feedback_leitor_serial_2    numeric DEFAULT 0,
  tamanho_string_leitor_2         numeric,
  -- pH meter
  porta_leitor_ph                 varchar(200),
  tipo_leitor_ph                  varchar(10),
  bits_segundos_leitor_ph         numeric,
  bits_dados_leitor_ph            numeric,
  bits_parada_leitor_ph           numeric,
  paridade_leitor_ph              varchar(20),
  controle_fluxo_leitor_ph        varchar(20),
  utiliza_leitor_ph               numeric DEFAULT 0,
  string_inicio_leitor_ph         varchar(20),
  string_fim_leitor_ph            varchar(20),
  tamanho_medicao_ph              numeric,
  posicao_inicio_medicao_ph       numeric,
  numero_decimais_medicao_ph      numeric,
  tamanho_string_leitor_ph        numeric,
  -- RFID
  utiliza_rfid                    numeric DEFAULT 0,
  -- carcass classification equipment
  equip_clas_utiliza              numeric DEFAULT 0,
  equip_clas_confirmacao_auto     numeric DEFAULT 0,
  equip_clas_carc_ini_str         varchar(20),
  equip_clas_carc_fim_str         varchar(20),
  equip_clas_porta                varchar(200),
  equip_clas_bits_segundos        numeric,
  equip_clas_bits_dados           numeric,
  equip_clas_bits_parada          numeric,
  equip_clas_paridade             varchar(20),
  equip_clas_controle_fluxo       varchar(20),
  equip_clas_inicio_toucinho      numeric,
  equip_clas_tamanho_toucinho     numeric,
  equip_clas_inicio_lombo         numeric,
  equip_clas_tamanho_lombo        numeric,
  equip_clas_inicio_pcm           numeric,
  equip_clas_tamanho_pcm          numeric,
  CONSTRAINT parametro_balanca_estacao_uk UNIQUE (codigo_empresa, estacao)
);
-- Lookups by terminal name alone, as typed or in upper case.
CREATE INDEX parametro_balanca_estacao ON kaldo_pcp.parametro_balanca (estacao);
CREATE INDEX parametro_balanca_estacao_upper ON kaldo_pcp.parametro_balanca (upper(estacao));

-- One row per scale of a terminal; PADRAO = 1 marks the default scale.
-- COMUNICACAO: 'S' serial (PORTA), 'I' network (IP, IP_PORTA).
CREATE SEQUENCE kaldo_pcp.seq_parametro_balanca_item;
CREATE TABLE kaldo_pcp.parametro_balanca_item (
  id_parametro_balanca_item       numeric NOT NULL PRIMARY KEY,
  id_parametro_balanca            numeric NOT NULL
                                  REFERENCES kaldo_pcp.parametro_balanca (id_parametro_balanca) ON DELETE CASCADE,
  id_balanca                      numeric REFERENCES kaldo_pcp.balanca (id_balanca),
  descricao_balanca               varchar(100),
  padrao                          numeric DEFAULT 0,
  comunicacao                     varchar(1) DEFAULT 'S',
  ip                              varchar(100),
  ip_porta                        numeric,
  detectar_porta_serial           numeric DEFAULT 0,
  comando_leitura_balanca         numeric,
  protocolo_captura_peso          numeric DEFAULT 0,
  forma_envio_peso                numeric,
  posicao_inicio_seq_pesagem      numeric,
  tamanho_seq_pesagem             numeric,
  tamanho_buffer                  numeric,
  -- overrides of the terminal's scale defaults
  armazena_buffer                 numeric,
  bits_dados                      numeric,
  bits_parada                     numeric,
  bits_segundos                   numeric,
  caracter_estab                  varchar(10),
  caracter_zerada                 varchar(10),
  casas_decimais_arredonda_peso   numeric,
  controle_fluxo                  varchar(20),
  fim_string                      numeric,
  inicio_string                   numeric,
  intervalo_peso                  numeric,
  mascara_string_peso             varchar(60),
  numero_decimais                 numeric,
  paridade                        varchar(20),
  porta                           varchar(200),
  posicoes_estab                  numeric,
  posicoes_peso                   numeric,
  quantidade_verificacao_peso     numeric,
  sleep                           numeric,
  tamanho_string                  numeric,
  utiliza_estabilizacao_balanca   numeric,
  variacao_verificacao_peso       numeric
);
CREATE INDEX parametro_balanca_item_pai ON kaldo_pcp.parametro_balanca_item (id_parametro_balanca, padrao);
CREATE INDEX parametro_balanca_item_balanca ON kaldo_pcp.parametro_balanca_item (id_balanca);

-- Stores the serial port on which detection found the scale talking.
CREATE SCHEMA pkg_parametro_balanca_item;
CREATE FUNCTION pkg_parametro_balanca_item.setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE kaldo_pcp.parametro_balanca_item
     SET porta = p_porta
   WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
END $$;
