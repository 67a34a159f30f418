-- The weighing of a box: packaging and its tare, the item's tares and produced
-- quantity, the production-days window of the print date, and the gross weight of a
-- product's box. Tables other files may also create get their columns with
-- ADD COLUMN IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- Packaging of a product (kaldo_ven.produto.id_embalagem). peso is the outer
-- packaging's weight in kg. A plastic packaging (utiliza_embalagem_plastica 1) is a
-- returnable crate: the box is weighed in it, but only peso_embalagem_plastica (the
-- plastic film the box keeps) stays in the box's tare; the crate's weight is shown
-- as part of the gross weight.
CREATE TABLE IF NOT EXISTS kaldo_ven.embalagem (
  id_embalagem  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.embalagem
  ADD COLUMN IF NOT EXISTS descricao                   varchar(60),
  ADD COLUMN IF NOT EXISTS peso                        numeric,
  ADD COLUMN IF NOT EXISTS utiliza_embalagem_plastica  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS peso_embalagem_plastica     numeric;

-- Product packaging weights in kg: embalagem_individual the wrap of one piece,
-- embalagem_coletiva the inner pack of one box; quantidade_embalagem the pieces a box
-- usually holds. The classification "CCO" (bone-in meat on the rail) takes trolley and
-- hanger tares: tara_carretilha, utiliza_gancheira and tara_gancheira, each over the
-- company's when set.
ALTER TABLE kaldo_ven.produto
  ADD COLUMN IF NOT EXISTS id_embalagem           numeric,
  ADD COLUMN IF NOT EXISTS quantidade_embalagem   numeric,
  ADD COLUMN IF NOT EXISTS embalagem_individual   numeric,
  ADD COLUMN IF NOT EXISTS embalagem_coletiva     numeric,
  ADD COLUMN IF NOT EXISTS tipo_classificacao     varchar(10),
  ADD COLUMN IF NOT EXISTS utiliza_gancheira      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tara_gancheira         numeric,
  ADD COLUMN IF NOT EXISTS tara_carretilha        numeric;
-- An earlier file made the classification one character long; "CCO" needs three.
ALTER TABLE kaldo_ven.produto ALTER COLUMN tipo_classificacao TYPE varchar(10);

-- Tares the order gives an item (kg): tara_embalagem replaces the computed packaging
-- tare, tara_ordem_producao replaces the packaging's weight. quantidade_produzida is
-- what the item has produced so far.
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS tara_embalagem        numeric,
  ADD COLUMN IF NOT EXISTS tara_ordem_producao   numeric,
  ADD COLUMN IF NOT EXISTS quantidade_produzida  numeric;

-- Days the print date may lie before or after the server's day; 0 (or empty) means
-- not configured, and the station then prints nothing.
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS dias_limite_producao  numeric,
  ADD COLUMN IF NOT EXISTS tara_carretilha       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tara_gancheira        numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS confirmar_produto_saida_prod numeric DEFAULT 0;

-- Gross weight of boxes of a product:
--   peso_bruto_produto(product code, net weight, pieces, boxes, tare)
--     = net weight
--     + boxes * (packaging weight + inner pack + pieces * wrap of one piece)
--     + tare
-- where the packaging weight is the product's embalagem.peso and inner pack and wrap
-- are the product's embalagem_coletiva and embalagem_individual. Empty arguments and
-- weights count as 0; an unknown product has no packaging. With net weight 0 and one
-- box it is the box's packaging for that many pieces plus the given tare.
CREATE OR REPLACE FUNCTION kaldo_ven.peso_bruto_produto(p_codigo_produto varchar,
                                                        p_peso_liquido numeric,
                                                        p_quantidade_pecas numeric,
                                                        p_quantidade_caixas numeric,
                                                        p_tara numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_embalagem numeric := 0;
BEGIN
  SELECT coalesce(e.peso, 0) + coalesce(p.embalagem_coletiva, 0)
         + coalesce(p_quantidade_pecas, 0) * coalesce(p.embalagem_individual, 0)
    INTO v_embalagem
    FROM kaldo_ven.produto p
    LEFT JOIN kaldo_ven.embalagem e ON e.id_embalagem = p.id_embalagem
   WHERE p.codigo_produto = p_codigo_produto
   ORDER BY p.sequencial_produto
   LIMIT 1;
  RETURN coalesce(p_peso_liquido, 0) + coalesce(p_quantidade_caixas, 0) * coalesce(v_embalagem, 0)
         + coalesce(p_tara, 0);
END $$;
