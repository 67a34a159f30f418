-- Demo plant, production lots and slaughter lots:
--   - production ("PR") and reprocessing ("RP") lots for every origin, a
--     reclassification lot ("RC") and a leftover lot that checks weight and pieces;
--     SUPERVISOR may use every lot, OPERADOR all but the deboning reprocessing and
--     the reclassification lot; items without a lot get the production lot of their origin;
--   - order 2001 (line 1) puts the slaughter lot on the label: its production order
--     has four raw-material lots (sequences 101 to 104) and its newest box of Picanha
--     names three of them;
--   - line 1 asks the destination of a sales order: order 2011 also puts the lot on
--     the label, but its export destination does not (lote_abate_testeira 0);
--   - piece traceability on order 2011 (export destination): Picanha (two pieces a
--     head) and Fraldão share group 1, whose raw material is the hindquarter; deboning
--     weighed 40 hindquarters and 10 forequarters into the order.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- production lots
UPDATE kaldo_pcp.parametro_lote SET valida_peso = 0, valida_qtde_peca = 0, amostra = 0, sobra_producao = 0,
       retorno_materia_prima = 0
 WHERE id_parametro_lote IN (1, 2);

INSERT INTO kaldo_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, origem, codigo_empresa,
       valida_peso, valida_qtde_peca, amostra, sobra_producao, retorno_materia_prima) VALUES
  (6,  6,  'Lote Produção Miúdos',            'PR', 'M', 1, 0, 0, 0, 0, 0),
  (7,  7,  'Lote Produção Tendal',            'PR', 'T', 1, 0, 0, 0, 0, 0),
  (8,  8,  'Lote Produção Industrializados',  'PR', 'I', 1, 0, 0, 0, 0, 0),
  (11, 11, 'Lote Reprocesso Desossa',         'RP', 'P', 1, 0, 0, 0, 0, 0),
  (12, 12, 'Lote Reprocesso Embutidos',       'RP', 'E', 1, 0, 0, 0, 0, 0),
  (13, 13, 'Lote Reprocesso Miúdos',          'RP', 'M', 1, 0, 0, 0, 0, 0),
  (14, 14, 'Lote Reprocesso Tendal',          'RP', 'T', 1, 0, 0, 0, 0, 0),
  (15, 15, 'Lote Reprocesso Industrializados','RP', 'I', 1, 0, 0, 0, 0, 0),
  (21, 21, 'Lote Reclassificação Desossa',    'RC', 'P', 1, 0, 0, 0, 0, 0),
  (31, 31, 'Lote Sobra Desossa',              'PR', 'P', 1, 1, 1, 0, 1, 0);

INSERT INTO kaldo_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
SELECT l.id_parametro_lote, u.usuario
  FROM kaldo_pcp.parametro_lote l
 CROSS JOIN (VALUES ('SUPERVISOR'), ('OPERADOR')) AS u(usuario)
 WHERE l.codigo_empresa = 1
   AND NOT (u.usuario = 'OPERADOR' AND l.id_parametro_lote IN (11, 21));

UPDATE kaldo_pcp.item_tabela_pcp i
   SET id_parametro_lote = CASE i.origem WHEN 'M' THEN 6 WHEN 'T' THEN 7 WHEN 'I' THEN 8 WHEN 'E' THEN 2 ELSE 1 END
 WHERE i.id_parametro_lote IS NULL
   AND i.id_tabela_pcp BETWEEN 2001 AND 2099;

-- ---------------------------------------------------------------- slaughter lots of order 2001
UPDATE kaldo_pcp.linha_producao SET lote_abate_etiqueta_op_destino = 1 WHERE id_linha_producao = 1;

UPDATE kaldo_pec.destino_abate SET lote_abate_testeira = 1, modelo_rastreabilidade = 'N' WHERE id_destino_abate = 1;
UPDATE kaldo_pec.destino_abate SET lote_abate_testeira = 0, modelo_rastreabilidade = 'S' WHERE id_destino_abate = 2;

UPDATE kaldo_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp IN (2001, 2011);

INSERT INTO kaldo_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_compra, descricao) VALUES
  (4301, 1, CAST('2024-03-06 00:00:00' AS timestamp(0)), 'Compra Fazenda Santa Rita'),
  (4302, 1, CAST('2024-03-07 00:00:00' AS timestamp(0)), 'Compra Fazenda Boa Vista');

INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, codigo_empresa, id_ordem_compra_gado,
       data_abate, quantidade_cabeca) VALUES
  (1, 240801, 101, 1, 4301, CAST('2024-03-08 00:00:00' AS timestamp(0)), 20),
  (2, 240802, 102, 1, 4301, CAST('2024-03-08 00:00:00' AS timestamp(0)), 20),
  (3, 240803, 103, 1, 4302, CAST('2024-03-08 00:00:00' AS timestamp(0)), 18),
  (4, 240804, 104, 1, 4302, CAST('2024-03-08 00:00:00' AS timestamp(0)), 22),
  (5, 240901, 105, 1, 4302, CAST('2024-03-09 00:00:00' AS timestamp(0)), 25);

INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, descricao) VALUES
  (20011, 2001, 1, 'Desossa Bovina Semanal'),
  (20111, 2011, 1, 'Desossa Bovina Exportação');

INSERT INTO kaldo_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_lote_abate) VALUES
  (1, 20011, 1), (2, 20011, 2), (3, 20011, 3), (4, 20011, 4),
  (5, 20111, 5);

-- The newest box of Picanha in order 2001 came from three lots (10 pieces).
INSERT INTO kaldo_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate, quantidade_peca)
SELECT le.id_lote_entrada, l.lote, l.pecas
  FROM (SELECT max(id_lote_entrada) id_lote_entrada FROM kaldo_pcp.lote_entrada
         WHERE id_tabela_pcp = 2001 AND sequencial_produto = 1001) le
 CROSS JOIN (VALUES (1, 4, 1), (2, 3, 2), (3, 3, 3)) AS l(lote, pecas, ordem)
 ORDER BY l.ordem;

-- ---------------------------------------------------------------- piece traceability of order 2011
INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, peso_bruto,
       peso_liquido, codigo_material, sequencial_linha, id_embalagem, permite_peso_padrao, quantidade_embalagem,
       embalagem_individual, embalagem_coletiva, especie_volume, tipo_classificacao, dias_validade,
       calcula_validade_sobre, exige_etiqueta_interna)
VALUES (1007, '1007', 'Fraldão Bovino Resfriado', 'KG', 18, 18, 1007, 1, 1, 0, 6, 1, 1, 'CAIXA', 'N', 30, 'E', 0);
INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
VALUES (1007, 'Fraldão Bovino Resfriado', 10, 1);

-- Fraldão joins the hindquarter cuts (group 1, whose raw material is the hindquarter;
-- the group and its raw material come with the label-check demo data).
UPDATE kaldo_ven.produto SET id_grupo = 1 WHERE sequencial_produto IN (1001, 1003, 1004, 1005, 1007);
UPDATE kaldo_ven.produto SET id_grupo = 20 WHERE sequencial_produto IN (2001, 2002, 2003, 2004, 2005);
UPDATE kaldo_ven.produto SET id_grupo = 40 WHERE sequencial_produto IN (4001, 4002);

UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2 WHERE id_item_tabela_pcp = 201101;
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote, id_ordem_venda,
       qtd_minima_pecas, qtd_maxima_pecas, fator_rastreabilidade_desossa)
VALUES (201102, 2011, 1007, 'A', 2, 'P', 300, 'P', 1, 1, 0, 0, 1);

INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, id_lote_abate,
       peso, data_pesagem)
SELECT g, 20111, CASE WHEN g <= 40 THEN 4002 ELSE 4001 END, 5, 95 + (g % 7),
       CAST('2024-03-09 06:00:00' AS timestamp(0)) + g * interval '1 minute'
  FROM generate_series(1, 50) AS g;

-- Picanha: 6 boxes of 4 pieces; Fraldão: 5 boxes of 3 pieces.
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, numero_caixa, peso, quantidade, data_producao, data_etiqueta, nome_terminal, producao)
SELECT 900100000 + row_number() OVER (ORDER BY b.item, g.n), 2011, b.item, b.produto, 1,
       lpad(CAST(900100000 + row_number() OVER (ORDER BY b.item, g.n) AS varchar), 12, '0'),
       b.peso, b.pecas, CAST('2024-03-09 00:00:00' AS timestamp(0)),
       CAST('2024-03-09 09:00:00' AS timestamp(0)) + g.n * interval '3 minutes', 'ESTACAO-REDE', 1
  FROM (VALUES (201101, 1001, 8.0, 4, 6), (201102, 1007, 9.0, 3, 5)) AS b(item, produto, peso, pecas, caixas)
 CROSS JOIN LATERAL generate_series(1, b.caixas) AS g(n);
