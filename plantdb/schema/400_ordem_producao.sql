-- Production orders and their items, the products they make (with their lines,
-- materials, barcodes and block history), sales orders and slaughter destinations,
-- label layouts, lot parameters, raw-material return parameters and the production
-- record lote_entrada as far as order selection and the product details read it.
-- Every table may already exist from another file: columns come with
-- ADD COLUMN IF NOT EXISTS, indexes with IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- products
-- Product lines; origem is the station origin of the products of the line ("P"
-- deboning, "E" sausages, "M" offal, "I" processed goods, "T" carcass rail).
CREATE TABLE IF NOT EXISTS kaldo_ven.linha (
  sequencial_linha  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.linha
  ADD COLUMN IF NOT EXISTS descricao  varchar(60),
  ADD COLUMN IF NOT EXISTS origem     varchar(1);

CREATE TABLE IF NOT EXISTS kaldo_mat.material (
  codigo_material  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.material
  ADD COLUMN IF NOT EXISTS descricao            varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado  numeric,
  ADD COLUMN IF NOT EXISTS id_layout_exp        numeric;

-- Blocks and releases of a material: the row with the highest id is in force;
-- tipo "B" blocked, "L" released.
CREATE TABLE IF NOT EXISTS kaldo_mat.historico_bloqueio_material (
  id_historico_bloqueio_material  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.historico_bloqueio_material
  ADD COLUMN IF NOT EXISTS codigo_material  numeric,
  ADD COLUMN IF NOT EXISTS tipo             varchar(1),
  ADD COLUMN IF NOT EXISTS data             timestamp(0),
  ADD COLUMN IF NOT EXISTS motivo           varchar(200);
CREATE INDEX IF NOT EXISTS historico_bloqueio_material_ultimo
  ON kaldo_mat.historico_bloqueio_material (codigo_material, id_historico_bloqueio_material DESC);

-- Product codes are digit texts without leading zeros ("1001"); lookups compare text.
CREATE TABLE IF NOT EXISTS kaldo_ven.produto (
  sequencial_produto  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.produto
  ADD COLUMN IF NOT EXISTS codigo_produto               varchar(30),
  ADD COLUMN IF NOT EXISTS descricao                    varchar(120),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida        varchar(6),
  ADD COLUMN IF NOT EXISTS peso_bruto                   numeric,
  ADD COLUMN IF NOT EXISTS peso_liquido                 numeric,
  ADD COLUMN IF NOT EXISTS codigo_material              numeric,
  ADD COLUMN IF NOT EXISTS sequencial_linha             numeric,
  ADD COLUMN IF NOT EXISTS codigo_barra                 varchar(30),
  ADD COLUMN IF NOT EXISTS id_embalagem                 numeric,
  ADD COLUMN IF NOT EXISTS permite_peso_padrao          numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_peso_padrao             varchar(1),
  ADD COLUMN IF NOT EXISTS quantidade_embalagem         numeric,
  ADD COLUMN IF NOT EXISTS embalagem_individual         numeric,
  ADD COLUMN IF NOT EXISTS embalagem_coletiva           numeric,
  ADD COLUMN IF NOT EXISTS especie_volume               varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_classificacao           varchar(1),
  ADD COLUMN IF NOT EXISTS utiliza_gancheira            numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tara_gancheira               numeric,
  ADD COLUMN IF NOT EXISTS tara_carretilha              numeric,
  ADD COLUMN IF NOT EXISTS valida_producao_peso_padrao  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS variacao_peso_padrao_minimo  numeric,
  ADD COLUMN IF NOT EXISTS variacao_peso_padrao_maximo  numeric,
  ADD COLUMN IF NOT EXISTS dias_validade                numeric,
  ADD COLUMN IF NOT EXISTS calcula_validade_sobre       varchar(1),
  ADD COLUMN IF NOT EXISTS exige_etiqueta_interna       numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS produto_codigo ON kaldo_ven.produto (codigo_produto);
CREATE INDEX IF NOT EXISTS produto_material ON kaldo_ven.produto (codigo_material);

-- Barcodes of a product per company; padrao "13" marks a GTIN-13.
CREATE TABLE IF NOT EXISTS kaldo_ven.produto_ean (
  sequencial_produto  numeric NOT NULL,
  codigo_ean          varchar(30) NOT NULL,
  codigo_empresa      numeric NOT NULL
);
ALTER TABLE kaldo_ven.produto_ean ADD COLUMN IF NOT EXISTS padrao varchar(2);
CREATE INDEX IF NOT EXISTS produto_ean_codigo ON kaldo_ven.produto_ean (codigo_ean, codigo_empresa);
CREATE INDEX IF NOT EXISTS produto_ean_produto ON kaldo_ven.produto_ean (sequencial_produto, codigo_empresa);

-- ---------------------------------------------------------------- layouts, sales orders, destinations
CREATE TABLE IF NOT EXISTS kaldo_ven.layout_exp (
  id_layout_exp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.layout_exp
  ADD COLUMN IF NOT EXISTS id_idioma  numeric,
  ADD COLUMN IF NOT EXISTS ativo      numeric DEFAULT 1;

CREATE TABLE IF NOT EXISTS kaldo_pec.destino_abate (
  id_destino_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.destino_abate
  ADD COLUMN IF NOT EXISTS descricao                 varchar(60),
  ADD COLUMN IF NOT EXISTS exige_etiqueta_interna    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_controle_peca     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_producao_data_abate  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS mercado_interno           numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_destino              varchar(1);

CREATE TABLE IF NOT EXISTS kaldo_ven.ordem_venda (
  id_ordem_venda  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.ordem_venda
  ADD COLUMN IF NOT EXISTS codigo_empresa    numeric,
  ADD COLUMN IF NOT EXISTS id_destino_abate  numeric,
  ADD COLUMN IF NOT EXISTS descricao         varchar(100);

-- ---------------------------------------------------------------- lot and return parameters
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_lote (
  id_parametro_lote  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametro_lote
  ADD COLUMN IF NOT EXISTS numero_lote     numeric,
  ADD COLUMN IF NOT EXISTS descricao       varchar(100),
  ADD COLUMN IF NOT EXISTS operacao        varchar(2),
  ADD COLUMN IF NOT EXISTS origem          varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric;
CREATE INDEX IF NOT EXISTS parametro_lote_numero ON kaldo_pcp.parametro_lote (codigo_empresa, numero_lote);

-- Production parameters: the order whose products the product lookup offers first.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros (
  id_parametros   numeric PRIMARY KEY,
  codigo_empresa  numeric NOT NULL
);
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS id_tabela_pcp              numeric,
  ADD COLUMN IF NOT EXISTS utiliza_controle_producao  numeric DEFAULT 0;

-- Raw-material return parameters of a product under a company's parameters.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros_produto_retorno (
  id_parametros_produto_retorno  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametros_produto_retorno
  ADD COLUMN IF NOT EXISTS id_parametros                 numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto            numeric,
  ADD COLUMN IF NOT EXISTS tipo_peca_retorno             varchar(10),
  ADD COLUMN IF NOT EXISTS retorno_mp_etiqueta_por_peca  numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS parametros_produto_retorno_produto
  ON kaldo_pcp.parametros_produto_retorno (sequencial_produto, id_parametros);

-- ---------------------------------------------------------------- orders and items
-- Shifts a line works; an order may be kept to one of them (pkg_linha_producao).
CREATE TABLE IF NOT EXISTS kaldo_pcp.turno (
  id_turno  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.turno
  ADD COLUMN IF NOT EXISTS descricao    varchar(60),
  ADD COLUMN IF NOT EXISTS hora_inicio  timestamp(0),
  ADD COLUMN IF NOT EXISTS hora_fim     timestamp(0);

CREATE TABLE IF NOT EXISTS kaldo_pcp.tabela_pcp (
  id_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.tabela_pcp
  ADD COLUMN IF NOT EXISTS codigo_empresa       numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao    numeric,
  ADD COLUMN IF NOT EXISTS situacao             varchar(1) DEFAULT 'A',
  ADD COLUMN IF NOT EXISTS data_programacao     timestamp(0),
  ADD COLUMN IF NOT EXISTS data_encerramento    timestamp(0),
  ADD COLUMN IF NOT EXISTS prioridade           numeric,
  ADD COLUMN IF NOT EXISTS descricao            varchar(100),
  ADD COLUMN IF NOT EXISTS operacao             varchar(2),
  ADD COLUMN IF NOT EXISTS id_ordem_venda       numeric,
  ADD COLUMN IF NOT EXISTS lote_abate_etiqueta  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_turno             numeric;
CREATE INDEX IF NOT EXISTS tabela_pcp_linha_situacao
  ON kaldo_pcp.tabela_pcp (id_linha_producao, situacao, data_programacao);
-- Closed orders pile up on the lines that work, active ones are few: without the
-- combined statistics the planner would start the order lookups from the product's
-- items of every order instead of from the line's few active orders.
CREATE STATISTICS IF NOT EXISTS kaldo_pcp.tabela_pcp_linha_situacao_est (dependencies, mcv)
  ON id_linha_producao, situacao FROM kaldo_pcp.tabela_pcp;

-- Items: one product of an order. situacao "A" active, "C" closed, "P" left out of
-- scheduling. tipo_unidade_medida "P" weight, "U" units, "C" boxes.
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_tabela_pcp (
  id_item_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_tabela_pcp                   numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto              numeric,
  ADD COLUMN IF NOT EXISTS situacao                        varchar(1) DEFAULT 'A',
  ADD COLUMN IF NOT EXISTS prioridade_producao             numeric,
  ADD COLUMN IF NOT EXISTS id_processo                     numeric,
  ADD COLUMN IF NOT EXISTS origem                          varchar(1),
  ADD COLUMN IF NOT EXISTS data_etiqueta                   timestamp(0),
  ADD COLUMN IF NOT EXISTS data_abate                      timestamp(0),
  ADD COLUMN IF NOT EXISTS data_producao                   timestamp(0),
  ADD COLUMN IF NOT EXISTS imprimir_data_abate_reprocesso  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_produzir             numeric,
  ADD COLUMN IF NOT EXISTS tolerancia                      numeric,
  ADD COLUMN IF NOT EXISTS tipo_unidade_medida             varchar(1),
  ADD COLUMN IF NOT EXISTS id_ordem_venda                  numeric,
  ADD COLUMN IF NOT EXISTS sequencial_pedido               numeric,
  ADD COLUMN IF NOT EXISTS qtd_minima_pecas                numeric,
  ADD COLUMN IF NOT EXISTS qtd_maxima_pecas                numeric,
  ADD COLUMN IF NOT EXISTS dias_validade                   numeric,
  ADD COLUMN IF NOT EXISTS limite_minimo_peso              numeric,
  ADD COLUMN IF NOT EXISTS limite_maximo_peso              numeric,
  ADD COLUMN IF NOT EXISTS percentual_variacao_embalagem   numeric,
  ADD COLUMN IF NOT EXISTS id_parametro_lote               numeric,
  ADD COLUMN IF NOT EXISTS tara_ordem_producao             numeric,
  ADD COLUMN IF NOT EXISTS tara_embalagem                  numeric,
  ADD COLUMN IF NOT EXISTS id_idioma                       numeric,
  ADD COLUMN IF NOT EXISTS id_layout_exp                   numeric,
  ADD COLUMN IF NOT EXISTS imprime_validade                numeric,
  ADD COLUMN IF NOT EXISTS dias_congelamento               numeric,
  ADD COLUMN IF NOT EXISTS sexo                            varchar(1),
  -- pallets
  ADD COLUMN IF NOT EXISTS imprime_etiqueta_pallet         numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_layout_etiqueta_pallet       numeric,
  ADD COLUMN IF NOT EXISTS quantidade_produzida_pallet     numeric,
  ADD COLUMN IF NOT EXISTS unidade_produzida_pallet        varchar(1),
  ADD COLUMN IF NOT EXISTS enderecar_automaticamente       numeric,
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado        numeric,
  ADD COLUMN IF NOT EXISTS pallet_distinto                 numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS item_tabela_pcp_ordem
  ON kaldo_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_produto
  ON kaldo_pcp.item_tabela_pcp (sequencial_produto, situacao);

CREATE TABLE IF NOT EXISTS kaldo_pcp.historico_horas_tabela_pcp (
  id_historico_horas_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.historico_horas_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_tabela_pcp  numeric,
  ADD COLUMN IF NOT EXISTS situacao       varchar(1),
  ADD COLUMN IF NOT EXISTS data_inicio    timestamp(0),
  ADD COLUMN IF NOT EXISTS data_fim       timestamp(0);
CREATE INDEX IF NOT EXISTS historico_horas_tabela_pcp_ordem
  ON kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio DESC);

-- ---------------------------------------------------------------- production records
-- One row a labelled box. The label worker gives the key its sequence and adds the
-- columns it writes; order selection reads these.
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS id_tabela_pcp       numeric,
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp  numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao   numeric,
  ADD COLUMN IF NOT EXISTS id_processo         numeric,
  ADD COLUMN IF NOT EXISTS numero_caixa        varchar(30),
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS quantidade          numeric,
  ADD COLUMN IF NOT EXISTS data_producao       timestamp(0),
  ADD COLUMN IF NOT EXISTS data_etiqueta       timestamp(0),
  ADD COLUMN IF NOT EXISTS nome_terminal       varchar(60),
  ADD COLUMN IF NOT EXISTS producao            numeric;
-- The progress grid sums an order item's boxes (from lote_entrada_item_produto, which
-- leads with the item and carries the weight); the summary and the label list read an
-- order's boxes per terminal, newest first.
DROP INDEX IF EXISTS kaldo_pcp.lote_entrada_item;
CREATE INDEX IF NOT EXISTS lote_entrada_ordem_terminal
  ON kaldo_pcp.lote_entrada (id_tabela_pcp, nome_terminal, id_lote_entrada);

-- ---------------------------------------------------------------- order state
-- Whether an order has been started, from its hour history (one row a working
-- period: situacao "A" running, "S" running in a second shift, "P" paused,
-- "F" finished; data_fim empty while the period is open).
--   situacao_tabela_pcp(order): "Encerrada" for a closed order (data_encerramento set
--     or situacao "E"), "Não Iniciada" without any history row, otherwise "Iniciada";
--     null for an unknown order.
--   situacao_historico(order): situacao of the most recent open period; without an
--     open period that of the most recent period; null without history.
CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;

CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_encerramento timestamp(0);
  v_situacao     varchar;
BEGIN
  SELECT t.data_encerramento, t.situacao INTO v_encerramento, v_situacao
    FROM kaldo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF v_encerramento IS NOT NULL OR v_situacao = 'E' THEN
    RETURN 'Encerrada';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM kaldo_pcp.historico_horas_tabela_pcp h WHERE h.id_tabela_pcp = p_id_tabela_pcp) THEN
    RETURN 'Não Iniciada';
  END IF;
  RETURN 'Iniciada';
END $$;

CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT h.situacao
    FROM kaldo_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY (h.data_fim IS NULL) DESC, h.data_inicio DESC, h.id_historico_horas_tabela_pcp DESC
   LIMIT 1
$$;

-- Whether the operators of the shift working now may see an order.
--   visualizaopturno(order, line, tipo): with tipo "I" (the shift at this instant of
--   the server clock) 1 when the order is kept to no shift, or when the clock's time
--   of day falls into its shift (a shift may run past midnight); else 0. The line
--   must be the order's line, or 0. Null for an unknown order; other tipos answer 1.
CREATE SCHEMA IF NOT EXISTS pkg_linha_producao;

CREATE OR REPLACE FUNCTION pkg_linha_producao.visualizaopturno(p_id_tabela_pcp numeric,
                                                               p_id_linha_producao numeric,
                                                               p_tipo varchar)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_linha  numeric;
  v_turno  numeric;
  v_inicio time;
  v_fim    time;
  v_agora  time := CAST(sysdate() AS time);
BEGIN
  SELECT t.id_linha_producao, t.id_turno INTO v_linha, v_turno
    FROM kaldo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF coalesce(p_tipo, '') <> 'I' THEN
    RETURN 1;
  END IF;
  IF coalesce(p_id_linha_producao, 0) <> 0 AND v_linha IS DISTINCT FROM p_id_linha_producao THEN
    RETURN 0;
  END IF;
  IF v_turno IS NULL THEN
    RETURN 1;
  END IF;
  SELECT CAST(u.hora_inicio AS time), CAST(u.hora_fim AS time) INTO v_inicio, v_fim
    FROM kaldo_pcp.turno u WHERE u.id_turno = v_turno;
  IF NOT FOUND OR v_inicio IS NULL OR v_fim IS NULL THEN
    RETURN 1;
  END IF;
  IF v_inicio <= v_fim THEN
    RETURN CASE WHEN v_agora >= v_inicio AND v_agora < v_fim THEN 1 ELSE 0 END;
  END IF;
  RETURN CASE WHEN v_agora >= v_inicio OR v_agora < v_fim THEN 1 ELSE 0 END;
END $$;
