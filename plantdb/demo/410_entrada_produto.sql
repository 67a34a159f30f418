-- Demo plant, product entry:
--   line 6 "Industrializados" identifies products by barcode (GTIN-13 of 6001, 6002);
--   line 3 "Miúdos" has, in order 2003, Língua (4101) whose boxes need the internal
--     labels of their pieces, Rabo (4102) without packaging and Bucho (4103) without
--     any barcode (refused);
--   Alcatra (1003, line 1) stays blocked; Contrafilé (1002) has an item in the carcass
--     rail order 2004 although it is no carcass product (refused there);
--   Almôndega (6002) is made in lot 41, which has no description (refused);
--   Linguiça Calabresa (5003) is weighed in industrial containers hung with rods;
--   line 5 in stages: the mixing of order 2005 put out Massa (5001), weighed into
--     production order 4101 for the stuffing step, where the label "OP0000020055001"
--     of the mixing leads to Linguiça Toscana (5002), whose sheet uses the massa.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- barcode line
UPDATE kaldo_pcp.linha_producao SET identifica_produto_produzir = 'B', localiza_op_said_prod_codbarra = 0
 WHERE id_linha_producao = 6;

-- ---------------------------------------------------------------- offal products
INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp) VALUES
  (4101, 'Língua Bovina Congelada', 10, 1),
  (4102, 'Rabo Bovino Congelado', 10, 1),
  (4103, 'Bucho Bovino Congelado', 10, 1);

INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
       peso_bruto, peso_liquido, codigo_material, sequencial_linha, codigo_barra, id_embalagem,
       permite_peso_padrao, tipo_peso_padrao, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
       especie_volume, tipo_classificacao, dias_validade, calcula_validade_sobre, exige_etiqueta_interna)
VALUES
  (4101, '4101', 'Língua Bovina Congelada', 'KG', 15, 15, 4101, 3, '789100004101', 1,
   0, NULL, 8, 1, 1, 'CAIXA', 'N', 365, 'E', 1),
  (4102, '4102', 'Rabo Bovino Congelado', 'KG', 12, 12, 4102, 3, '789100004102', NULL,
   0, NULL, 6, 1, 1, 'CAIXA', 'N', 365, 'E', 0),
  (4103, '4103', 'Bucho Bovino Congelado', 'KG', 18, 18, 4103, 3, NULL, 1,
   0, NULL, 4, 1, 1, 'CAIXA', 'N', 365, 'E', 0);

INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) VALUES
  (4101, '7891000041017', 1, '13'),
  (4102, '7891000041024', 1, '13');

INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida, qtd_minima_pecas,
       qtd_maxima_pecas) VALUES
  (200303, 2003, 4101, 'A', 3, NULL, 'M', 300, 'P', 0, 0),
  (200304, 2003, 4102, 'A', 4, NULL, 'M', 200, 'P', 0, 0),
  (200305, 2003, 4103, 'A', 5, NULL, 'M', 200, 'P', 0, 0),
  -- a deboning product in the carcass rail order
  (200403, 2004, 1002, 'A', 3, NULL, 'T', 10, 'U', 1, 1);

-- ---------------------------------------------------------------- lot without description
INSERT INTO kaldo_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, origem, codigo_empresa)
VALUES (41, 41, NULL, 'PR', 'I', 1);
UPDATE kaldo_pcp.item_tabela_pcp SET id_parametro_lote = 41 WHERE id_item_tabela_pcp = 200602;

-- ---------------------------------------------------------------- industrial containers
INSERT INTO kaldo_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso) VALUES
  (1, 'C01', 'Carrinho Inox 200 kg', 38.5),
  (2, 'C02', 'Carrinho Inox 300 kg', 45.2),
  (3, 'G01', 'Gaiola de Defumação', 52.0);
UPDATE kaldo_ven.produto SET utiliza_recipiente_industrial = 1, tara_vara = 0.35 WHERE sequencial_produto = 5003;

-- ---------------------------------------------------------------- label of an earlier process
-- Massa of the mixing (item 200501) weighed into production order 4101 of order 2005;
-- at the stuffing step the order takes it in as item 200504.
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote,
       qtd_minima_pecas, qtd_maxima_pecas) VALUES
  (200504, 2005, 5001, 'A', 3, 5, 'E', 600, 'P', 2, 0, 0);
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp) VALUES (4101, 2005);
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso, data_movimento)
VALUES (4101, 4101, 5001, 180.0, CAST('2024-03-09 07:00:00' AS timestamp(0)));
INSERT INTO kaldo_pcp.saida_producao_processos (id_saida_producao_processos, id_item_tabela_pcp_origem,
       id_pesagem_desossa) VALUES (4101, 200501, 4101);
-- Linguiça Toscana is made of the massa.
INSERT INTO kaldo_pcp.ficha_tecnica_item (id_ficha_tecnica_item, sequencial_produto, codigo_material, quantidade, especie)
VALUES (4101, 5002, 5001, 5.0, 'M');
