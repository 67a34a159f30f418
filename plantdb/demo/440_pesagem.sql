-- Demo plant, weighing: a cardboard box and a returnable plastic crate as packaging,
-- piece wraps of 10 g, a print-date window of 3 days, and products of line 1
-- ("Desossa Bovina", order 2001) and of the rail (order 2004) for each way of
-- weighing:
--   1441 fixed standard weight 10 kg ("A"), 1442 variable standard weight 12 kg
--   (-0.5 / +0.8), 1443 raw-material return with one label a piece (1 to 5 pieces),
--   1444 in the plastic crate, 1445 with the order's own tares (0.600 + 0.200);
--   4441 "CCO" with hanger (company trolley, own hanger tare), 4442 "CCO" without
--   hanger (own trolley tare).
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'Caixa de papelão', 0.800, 0, NULL),
       (2, 'Caixa plástica retornável', 0.400, 1, 0.050)
ON CONFLICT (id_embalagem) DO NOTHING;

UPDATE kaldo_ven.produto SET embalagem_individual = 0.010, embalagem_coletiva = 0;

UPDATE kaldo_pcp.parametros SET dias_limite_producao = 3 WHERE codigo_empresa = 1;

-- product: sequencial, description, product line, net weight, pieces a box, packaging,
-- standard weight (type), band below and above, classification, hanger, hanger and trolley tares
CREATE TEMPORARY TABLE demo_pesagem (seq numeric, descr varchar, linha numeric, peso numeric, pecas numeric,
       embalagem numeric, padrao varchar, variacao_min numeric, variacao_max numeric, classificacao varchar,
       gancheira numeric, tara_gancheira numeric, tara_carretilha numeric);
INSERT INTO demo_pesagem VALUES
  (1441, 'Hambúrguer Bovino Caixa 10 kg',      1, 10,  20, 1, 'A', NULL, NULL, 'N',   0, NULL, NULL),
  (1442, 'Acém Bovino Porcionado 12 kg',       1, 12,  6,  1, 'V', 0.5,  0.8,  'N',   0, NULL, NULL),
  (1443, 'Costela Bovina Retorno por Peça',    1, 15,  3,  1, NULL, NULL, NULL, 'N',  0, NULL, NULL),
  (1444, 'Cupim Bovino Caixa Plástica',        1, 14,  4,  2, NULL, NULL, NULL, 'N',  0, NULL, NULL),
  (1445, 'Patinho Bovino Tara da Ordem',       1, 16,  6,  1, NULL, NULL, NULL, 'N',  0, NULL, NULL),
  (4441, 'Quarto Traseiro Bovino na Gancheira', 4, 110, 1, NULL, NULL, NULL, NULL, 'CCO', 1, 3.0, NULL),
  (4442, 'Quarto Dianteiro Bovino no Tendal',  4, 90,  1,  NULL, NULL, NULL, NULL, 'CCO', 0, NULL, 1.5);

INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
SELECT seq, descr, 10, 1 FROM demo_pesagem;

INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
       peso_bruto, peso_liquido, codigo_material, sequencial_linha, codigo_barra, id_embalagem,
       permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
       quantidade_embalagem, embalagem_individual, embalagem_coletiva, especie_volume, tipo_classificacao,
       utiliza_gancheira, tara_gancheira, tara_carretilha, dias_validade, calcula_validade_sobre,
       exige_etiqueta_interna)
SELECT seq, CAST(seq AS varchar), descr, 'KG', peso, peso, seq, linha, '789100' || lpad(CAST(seq AS varchar), 6, '0'),
       embalagem, CASE WHEN padrao IS NULL THEN 0 ELSE 1 END, padrao, variacao_min, variacao_max,
       pecas, CASE WHEN linha = 4 THEN 0 ELSE 0.010 END, 0, 'CAIXA', classificacao,
       gancheira, tara_gancheira, tara_carretilha, 30, 'E', 0
  FROM demo_pesagem;

-- GTIN-13 codes 789100014XXX0 / 789100044XXX0 (check digits computed for each).
INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) VALUES
  (1441, '7891000014417', 1, '13'), (1442, '7891000014424', 1, '13'), (1443, '7891000014431', 1, '13'),
  (1444, '7891000014448', 1, '13'), (1445, '7891000014455', 1, '13'), (4441, '7891000044414', 1, '13'),
  (4442, '7891000044421', 1, '13');

-- Costela returns raw material one label a piece.
INSERT INTO kaldo_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros, sequencial_produto,
       tipo_peca_retorno, retorno_mp_etiqueta_por_peca)
SELECT 441, p.id_parametros, 1443, 'COST', 1 FROM kaldo_pcp.parametros p WHERE p.codigo_empresa = 1;

INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote,
       qtd_minima_pecas, qtd_maxima_pecas, tara_embalagem, tara_ordem_producao, imprime_etiqueta_pallet) VALUES
  (200141, 2001, 1441, 'A', 41, NULL, 'P', 500, 'P', 1, 0, 0, NULL, NULL, 0),
  (200142, 2001, 1442, 'A', 42, NULL, 'P', 500, 'P', 1, 0, 0, NULL, NULL, 0),
  (200143, 2001, 1443, 'A', 43, NULL, 'P', 500, 'P', 1, 1, 5, NULL, NULL, 0),
  (200144, 2001, 1444, 'A', 44, NULL, 'P', 500, 'P', 1, 2, 6, NULL, NULL, 0),
  (200145, 2001, 1445, 'A', 45, NULL, 'P', 500, 'P', 1, 0, 0, 0.600, 0.200, 0),
  (200441, 2004, 4441, 'A', 41, NULL, 'T', 50, 'U', NULL, 1, 1, NULL, NULL, 0),
  (200442, 2004, 4442, 'A', 42, NULL, 'T', 50, 'U', NULL, 1, 1, NULL, NULL, 0);

DROP TABLE demo_pesagem;
