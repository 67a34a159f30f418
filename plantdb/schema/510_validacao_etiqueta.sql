-- What the label checks read before a box is recorded: order items with their
-- tolerance and piece-traceability factor, product groups and families (yield),
-- warehouses and the materials parameters (future-stock days), descriptions per
-- language, traced goods receipts, deboning and carcass weighings (heads that entered
-- an order), raw-material returns; the indexes of those lookups; and the package that
-- counts the pieces an order item may still put out.
-- Every table may already exist from another file: columns come with
-- ADD COLUMN IF NOT EXISTS, indexes with IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- orders, items, lots
CREATE TABLE IF NOT EXISTS kaldo_pcp.tabela_pcp (
  id_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.tabela_pcp
  ADD COLUMN IF NOT EXISTS codigo_empresa     numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao  numeric,
  ADD COLUMN IF NOT EXISTS data_programacao   timestamp(0),
  ADD COLUMN IF NOT EXISTS id_ordem_venda     numeric;

-- quantidade_produzida: production booked by hand for the item (the station then
-- refuses labels); fator_rastreabilidade_desossa: pieces of the product per head.
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_tabela_pcp (
  id_item_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_tabela_pcp                  numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto             numeric,
  ADD COLUMN IF NOT EXISTS situacao                       varchar(1) DEFAULT 'A',
  ADD COLUMN IF NOT EXISTS quantidade_produzida           numeric,
  ADD COLUMN IF NOT EXISTS quantidade_produzir            numeric,
  ADD COLUMN IF NOT EXISTS tolerancia                     numeric,
  ADD COLUMN IF NOT EXISTS id_ordem_venda                 numeric,
  ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa  numeric;

CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_lote (
  id_parametro_lote  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametro_lote
  ADD COLUMN IF NOT EXISTS numero_lote     numeric,
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric,
  ADD COLUMN IF NOT EXISTS valida_peso     numeric DEFAULT 0;

-- Raw material of an order: a production order takes in slaughtered pieces
-- (deboning weighings) or a traced goods receipt.
CREATE TABLE IF NOT EXISTS kaldo_pcp.ordem_producao (
  id_ordem_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS id_tabela_pcp               numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao           numeric,
  ADD COLUMN IF NOT EXISTS id_recepcao_produto         numeric,
  ADD COLUMN IF NOT EXISTS id_recepcao_item_rastreado  numeric;
CREATE INDEX IF NOT EXISTS ordem_producao_tabela_pcp ON kaldo_pcp.ordem_producao (id_tabela_pcp);

CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros (
  id_parametros   numeric PRIMARY KEY,
  codigo_empresa  numeric NOT NULL
);
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametros_produto_retorno (
  id_parametros_produto_retorno  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametros_produto_retorno
  ADD COLUMN IF NOT EXISTS id_parametros       numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS tipo_peca_retorno   varchar(10);

-- ---------------------------------------------------------------- products, groups, families
CREATE TABLE IF NOT EXISTS kaldo_mat.material (
  codigo_material  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.material
  ADD COLUMN IF NOT EXISTS descricao  varchar(100);

CREATE TABLE IF NOT EXISTS kaldo_ven.produto (
  sequencial_produto  numeric PRIMARY KEY
);
-- tipo_peca: the kind of piece a weighed product is ("DIANT", "TRAS"...), matched by
-- the raw-material return parameters.
ALTER TABLE kaldo_ven.produto
  ADD COLUMN IF NOT EXISTS codigo_produto         varchar(30),
  ADD COLUMN IF NOT EXISTS descricao              varchar(120),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida  varchar(6),
  ADD COLUMN IF NOT EXISTS codigo_material        numeric,
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado    numeric,
  ADD COLUMN IF NOT EXISTS id_grupo               numeric,
  ADD COLUMN IF NOT EXISTS tipo_peca              varchar(10);
CREATE INDEX IF NOT EXISTS produto_codigo ON kaldo_ven.produto (codigo_produto);
CREATE INDEX IF NOT EXISTS produto_material ON kaldo_ven.produto (codigo_material);
CREATE INDEX IF NOT EXISTS produto_grupo ON kaldo_ven.produto (id_grupo);

-- Description of a product in each label language.
CREATE TABLE IF NOT EXISTS kaldo_ven.produto_pcp (
  sequencial_produto  numeric NOT NULL
);
ALTER TABLE kaldo_ven.produto_pcp
  ADD COLUMN IF NOT EXISTS id_idioma  numeric,
  ADD COLUMN IF NOT EXISTS descricao  varchar(200);
CREATE INDEX IF NOT EXISTS produto_pcp_produto_idioma ON kaldo_ven.produto_pcp (sequencial_produto, id_idioma);

CREATE TABLE IF NOT EXISTS kaldo_pcp.familia (
  id_familia  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.familia
  ADD COLUMN IF NOT EXISTS descricao  varchar(100);

CREATE TABLE IF NOT EXISTS kaldo_pcp.grupo (
  id_grupo  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.grupo
  ADD COLUMN IF NOT EXISTS descricao   varchar(100),
  ADD COLUMN IF NOT EXISTS id_familia  numeric;

-- Raw materials of a family: a product of the family has a yield parameter when its
-- family lists raw materials that products are made of.
CREATE TABLE IF NOT EXISTS kaldo_pcp.familia_materia_prima (
  id_familia_materia_prima  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.familia_materia_prima
  ADD COLUMN IF NOT EXISTS id_familia       numeric,
  ADD COLUMN IF NOT EXISTS codigo_material  numeric;
CREATE INDEX IF NOT EXISTS familia_materia_prima_familia ON kaldo_pcp.familia_materia_prima (id_familia);

-- Composition: a product listed with a group is made of pieces of that group's products.
CREATE TABLE IF NOT EXISTS kaldo_pcp.familia_composicao_produto (
  id_familia_composicao_produto  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.familia_composicao_produto
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS id_grupo            numeric;

-- Weighed products (quarters, carcass parts) that are raw material of a group.
CREATE TABLE IF NOT EXISTS kaldo_pcp.grupo_materia_prima (
  id_grupo_materia_prima  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.grupo_materia_prima
  ADD COLUMN IF NOT EXISTS id_grupo            numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric;

-- ---------------------------------------------------------------- warehouses, materials parameters
CREATE TABLE IF NOT EXISTS kaldo_mat.almoxarifado (
  codigo_almoxarifado  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.almoxarifado
  ADD COLUMN IF NOT EXISTS descricao       varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric;

-- dias_futuros_estoque: how many days ahead of today a production date may lie.
CREATE TABLE IF NOT EXISTS kaldo_mat.parametro_materiais (
  codigo_empresa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.parametro_materiais
  ADD COLUMN IF NOT EXISTS dias_futuros_estoque  numeric;

-- ---------------------------------------------------------------- traced goods receipts
CREATE TABLE IF NOT EXISTS kaldo_ven.recepcao_produto (
  id_recepcao_produto  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.recepcao_produto
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric,
  ADD COLUMN IF NOT EXISTS data_recepcao   timestamp(0);

-- One received item that production is traced back to; ignorar_recepcao 1 leaves it
-- out of the balance.
CREATE TABLE IF NOT EXISTS kaldo_pcp.recepcao_item_rastreado (
  id_recepcao_item_rastreado  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.recepcao_item_rastreado
  ADD COLUMN IF NOT EXISTS id_recepcao_produto  numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto   numeric,
  ADD COLUMN IF NOT EXISTS ignorar_recepcao     numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sif                  varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_documento       varchar(20),
  ADD COLUMN IF NOT EXISTS documento            varchar(40),
  ADD COLUMN IF NOT EXISTS data_producao        timestamp(0),
  ADD COLUMN IF NOT EXISTS data_validade        timestamp(0),
  ADD COLUMN IF NOT EXISTS lote                 varchar(40);
CREATE INDEX IF NOT EXISTS recepcao_item_rastreado_recepcao
  ON kaldo_pcp.recepcao_item_rastreado (id_recepcao_produto);

-- ---------------------------------------------------------------- slaughter and deboning
CREATE TABLE IF NOT EXISTS kaldo_pec.destino_abate (
  id_destino_abate  numeric PRIMARY KEY
);
-- modelo_rastreabilidade: "N" counts carcasses classified "EX" and "NR", "S" and
-- "B" only "EX".
ALTER TABLE kaldo_pec.destino_abate
  ADD COLUMN IF NOT EXISTS mercado_interno         numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_destino            varchar(1),
  ADD COLUMN IF NOT EXISTS modelo_rastreabilidade  varchar(1);

CREATE TABLE IF NOT EXISTS kaldo_ven.ordem_venda (
  id_ordem_venda  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.ordem_venda
  ADD COLUMN IF NOT EXISTS id_destino_abate  numeric;

CREATE TABLE IF NOT EXISTS kaldo_pec.ordem_compra_gado (
  id_ordem_compra_gado  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.ordem_compra_gado
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric,
  ADD COLUMN IF NOT EXISTS data_abate      timestamp(0);
CREATE INDEX IF NOT EXISTS ordem_compra_gado_empresa_abate
  ON kaldo_pec.ordem_compra_gado (codigo_empresa, data_abate);

-- One slaughtered animal of a cattle purchase.
CREATE TABLE IF NOT EXISTS kaldo_pec.registro_abate (
  id_registro_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.registro_abate
  ADD COLUMN IF NOT EXISTS id_ordem_compra_gado  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_abate         numeric,
  ADD COLUMN IF NOT EXISTS sequencia             numeric;
CREATE INDEX IF NOT EXISTS registro_abate_ordem_compra ON kaldo_pec.registro_abate (id_ordem_compra_gado);

-- Carcass weighings; resultado_classificacao "EX" export, "NR" no restriction...
CREATE TABLE IF NOT EXISTS kaldo_pec.carcaca_pesagem (
  id_carcaca_pesagem  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.carcaca_pesagem
  ADD COLUMN IF NOT EXISTS id_registro_abate        numeric,
  ADD COLUMN IF NOT EXISTS resultado_classificacao  varchar(2),
  ADD COLUMN IF NOT EXISTS peso                     numeric;

-- Pieces weighed into a production order at the deboning input.
CREATE TABLE IF NOT EXISTS kaldo_pec.pesagem_desossa (
  id_pesagem_desossa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.pesagem_desossa
  ADD COLUMN IF NOT EXISTS id_ordem_producao   numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS data_movimento      timestamp(0),
  ADD COLUMN IF NOT EXISTS nome_terminal       varchar(100);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem_producao
  ON kaldo_pec.pesagem_desossa (id_ordem_producao) INCLUDE (sequencial_produto, peso);

-- Weight returned from a production order to stock (raw-material returns).
CREATE TABLE IF NOT EXISTS kaldo_pec.entrada_desossa_retorno (
  id_entrada_desossa_retorno  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.entrada_desossa_retorno
  ADD COLUMN IF NOT EXISTS id_ordem_producao   numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS peso_retorno        numeric;
CREATE INDEX IF NOT EXISTS entrada_desossa_retorno_ordem_producao
  ON kaldo_pec.entrada_desossa_retorno (id_ordem_producao) INCLUDE (peso_retorno);

-- ---------------------------------------------------------------- production records
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS id_tabela_pcp             numeric,
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp        numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto        numeric,
  ADD COLUMN IF NOT EXISTS peso                      numeric,
  ADD COLUMN IF NOT EXISTS quantidade                numeric,
  ADD COLUMN IF NOT EXISTS id_rastreio_origem        numeric,
  ADD COLUMN IF NOT EXISTS id_item_recepcao_produto  numeric,
  ADD COLUMN IF NOT EXISTS id_item_lote_devolucao    numeric;
-- The checks sum an order's boxes per product and item from lote_entrada_ordem_produto_caixa.
DROP INDEX IF EXISTS kaldo_pcp.lote_entrada_ordem_produto_item_soma;
-- Balance of a traced receipt: received and produced weight of the boxes traced to it.
CREATE INDEX IF NOT EXISTS lote_entrada_rastreio_origem_saldo
  ON kaldo_pcp.lote_entrada (id_rastreio_origem)
  INCLUDE (peso, id_item_recepcao_produto, id_tabela_pcp, id_item_lote_devolucao)
  WHERE id_rastreio_origem IS NOT NULL;

-- ---------------------------------------------------------------- piece traceability
-- Pieces of an order item against the heads that entered its order, F being the
-- item's traceability factor (1 when empty), all sums over the order's boxes:
--   heads: deboning weighings of the order's production orders when the order's
--     line deboning ("D"), each once for every raw-material row of the product's
--     group that lists the weighed product and once when none does; plus, on offal
--     lines ("M"), carcasses of cattle purchases of the order's company slaughtered
--     on its programming date: with a sales order those whose classification the
--     destination's traceability model accepts, without one every carcass once for
--     each home-market ("D") destination;
--   entered: heads x F;
--   product: pieces of the product's own boxes;
--   group: pieces of the other products of its group, each divided by its own item's
--     factor (1 when empty, undivided when 0), times F, to 2 decimals;
--   composition: the largest per-product total over the groups the product is
--     composed of, plus the pieces of the products composed under its group;
--   remaining: entered - (product + group + composition), to 2 decimals.
-- An unknown item counts nothing.
CREATE SCHEMA IF NOT EXISTS pkg_rastreabilidade_peca;

CREATE OR REPLACE FUNCTION pkg_rastreabilidade_peca.pecas_item(p_id_item_tabela_pcp numeric,
                                                                p_codigo_produto varchar)
RETURNS TABLE (quantidade_cabeca_entrada numeric, quantidade_pc_entrada numeric,
               quantidade_pc_saida_produto numeric, quantidade_pc_saida_grupo numeric,
               quantidade_pc_composicao numeric, quantidade_pc_restante numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_ordem        numeric;
  v_fator        numeric;
  v_ordem_venda  numeric;
  v_empresa      numeric;
  v_programacao  timestamp(0);
  v_processo     varchar;
  v_produto      numeric;
  v_grupo        numeric;
  v_cab_d        numeric := 0;
  v_cab_m        numeric := 0;
  v_grupo_pc     numeric;
  v_comp_max     numeric;
  v_comp_soma    numeric;
BEGIN
  SELECT i.id_tabela_pcp, coalesce(i.fator_rastreabilidade_desossa, 1), i.id_ordem_venda,
         t.codigo_empresa, t.data_programacao, lp.tipo_processo
    INTO v_ordem, v_fator, v_ordem_venda, v_empresa, v_programacao, v_processo
    FROM kaldo_pcp.item_tabela_pcp i
    JOIN kaldo_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
    LEFT JOIN kaldo_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao
   WHERE i.id_item_tabela_pcp = p_id_item_tabela_pcp;
  IF NOT FOUND THEN
    RETURN QUERY SELECT 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric;
    RETURN;
  END IF;

  SELECT p.sequencial_produto, p.id_grupo INTO v_produto, v_grupo
    FROM kaldo_ven.produto p
   WHERE p.codigo_produto = p_codigo_produto
   ORDER BY p.sequencial_produto
   LIMIT 1;

  IF v_processo = 'D' THEN
    -- Every weighing once per raw material of the group it is (at least once), from
    -- the weighings' running totals (kaldo_pec.pesagem_desossa_total).
    SELECT coalesce(sum(pd.pesagens * greatest(1, (SELECT count(*) FROM kaldo_pcp.grupo_materia_prima gmp
                                                    WHERE gmp.id_grupo = v_grupo
                                                      AND gmp.sequencial_produto = pd.sequencial_produto))), 0)
      INTO v_cab_d
      FROM kaldo_pcp.ordem_producao op
      JOIN kaldo_pec.pesagem_desossa_total pd ON pd.id_ordem_producao = op.id_ordem_producao
     WHERE op.id_tabela_pcp = v_ordem;
  ELSIF v_processo = 'M' THEN
    IF v_ordem_venda IS NOT NULL THEN
      SELECT count(*) INTO v_cab_m
        FROM kaldo_pec.ordem_compra_gado ocg
        JOIN kaldo_pec.registro_abate ra ON ra.id_ordem_compra_gado = ocg.id_ordem_compra_gado
        JOIN kaldo_pec.carcaca_pesagem cp ON cp.id_registro_abate = ra.id_registro_abate
        JOIN kaldo_ven.ordem_venda ov ON ov.id_ordem_venda = v_ordem_venda
        JOIN kaldo_pec.destino_abate da ON da.id_destino_abate = ov.id_destino_abate
       WHERE ocg.codigo_empresa = v_empresa
         AND trunc(ocg.data_abate) = trunc(v_programacao)
         AND ((cp.resultado_classificacao IN ('EX', 'NR') AND da.modelo_rastreabilidade = 'N')
           OR (cp.resultado_classificacao = 'EX' AND da.modelo_rastreabilidade IN ('S', 'B')));
    ELSE
      SELECT count(*) INTO v_cab_m
        FROM kaldo_pec.ordem_compra_gado ocg
        JOIN kaldo_pec.registro_abate ra ON ra.id_ordem_compra_gado = ocg.id_ordem_compra_gado
        JOIN kaldo_pec.carcaca_pesagem cp ON cp.id_registro_abate = ra.id_registro_abate
        CROSS JOIN kaldo_pec.destino_abate da
       WHERE ocg.codigo_empresa = v_empresa
         AND trunc(ocg.data_abate) = trunc(v_programacao)
         AND da.mercado_interno = 1
         AND da.tipo_destino = 'D';
    END IF;
  END IF;

  quantidade_cabeca_entrada := v_cab_d + v_cab_m;
  quantidade_pc_entrada := quantidade_cabeca_entrada * v_fator;

  -- The order's boxes are read from their running totals (kaldo_pcp.lote_entrada_total,
  -- one row per product and item), so the time does not grow with the order.
  SELECT coalesce(sum(l.quantidade), 0) INTO quantidade_pc_saida_produto
    FROM kaldo_pcp.lote_entrada_total l
   WHERE l.id_tabela_pcp = v_ordem
     AND l.sequencial_produto = v_produto;

  SELECT sum(CASE WHEN ii.fator_rastreabilidade_desossa = 0 THEN l.quantidade
                  ELSE l.quantidade / coalesce(ii.fator_rastreabilidade_desossa, 1) END)
    INTO v_grupo_pc
    FROM kaldo_ven.produto pg
    JOIN kaldo_pcp.lote_entrada_total l
      ON l.id_tabela_pcp = v_ordem AND l.sequencial_produto = pg.sequencial_produto
    JOIN kaldo_pcp.item_tabela_pcp ii
      ON ii.id_item_tabela_pcp = l.id_item_tabela_pcp
     AND ii.id_tabela_pcp = l.id_tabela_pcp
     AND ii.sequencial_produto = l.sequencial_produto
   WHERE pg.id_grupo = v_grupo
     AND pg.codigo_produto <> p_codigo_produto
     -- implied by the code, stated so that the product's own boxes are never read here
     AND ii.sequencial_produto <> v_produto;
  quantidade_pc_saida_grupo := round(coalesce(v_grupo_pc, 0) * v_fator, 2);

  SELECT max(s.total) INTO v_comp_max
    FROM (SELECT sum(l.quantidade) total
            FROM kaldo_ven.produto px
            JOIN kaldo_pcp.lote_entrada_total l
              ON l.id_tabela_pcp = v_ordem AND l.sequencial_produto = px.sequencial_produto
           WHERE px.id_grupo IN (SELECT fc.id_grupo FROM kaldo_pcp.familia_composicao_produto fc
                                  WHERE fc.sequencial_produto = v_produto)
           GROUP BY px.sequencial_produto) s;
  SELECT sum(l.quantidade) INTO v_comp_soma
    FROM kaldo_pcp.lote_entrada_total l
   WHERE l.id_tabela_pcp = v_ordem
     AND l.sequencial_produto IN (SELECT fc.sequencial_produto FROM kaldo_pcp.familia_composicao_produto fc
                                   WHERE fc.id_grupo = v_grupo);
  quantidade_pc_composicao := coalesce(v_comp_max, 0) + coalesce(v_comp_soma, 0);

  quantidade_pc_restante := round(quantidade_pc_entrada
                                  - (quantidade_pc_saida_produto + quantidade_pc_saida_grupo
                                     + quantidade_pc_composicao), 2);
  RETURN NEXT;
END $$;

CREATE OR REPLACE FUNCTION pkg_rastreabilidade_peca.quantidade_pc_restante(p_id_item_tabela_pcp numeric,
                                                                            p_codigo_produto varchar)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT quantidade_pc_restante FROM pkg_rastreabilidade_peca.pecas_item(p_id_item_tabela_pcp, p_codigo_produto)
$$;
