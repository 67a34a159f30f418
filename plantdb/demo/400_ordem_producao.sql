-- Demo plant: products of every line with their GTIN-13 codes, materials (one of
-- them blocked), sales orders and slaughter destinations, a lot parameter, shifts,
-- and production orders with items for every line:
--   line 1 "Desossa Bovina": orders 2001 and 2011 started for product 1001 with
--     priorities 1 and 2; 2012 generic (no programming date); 2013 programmed for a
--     later day; 2014 and 2015 programmed for 10/03/2024 and 09/03/2024; 2018 kept
--     to the night shift; a closed item (1004) and an item left out of scheduling (1005);
--   line 2 "Desossa Suína em Etapas": order 2002 with items per process and boxes;
--   line 3 "Miúdos" (one order shown): 2003 and 2016 for product 3001;
--   line 5 "Embutidos em Etapas": order 2005 with items per process and boxes;
--   line 6 "Industrializados": 2006, and 2017 programmed for 10/03/2024 with a low priority.
-- Production control is on: only started orders (running hour history) are worked on.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_ven.linha (sequencial_linha, descricao, origem) VALUES
  (1, 'Cortes Bovinos', 'P'),
  (2, 'Cortes Suínos', 'P'),
  (3, 'Miúdos', 'M'),
  (4, 'Carne com Osso', 'T'),
  (5, 'Embutidos', 'E'),
  (6, 'Industrializados', 'I');

UPDATE kaldo_ven.layout_exp SET id_idioma = 1, ativo = 1 WHERE id_layout_exp = 1;

-- product: sequencial, code, description, product line, gross weight, packing quantity
CREATE TEMPORARY TABLE demo_produto (seq numeric, cod varchar, descr varchar, linha numeric, peso numeric, qtd numeric);
INSERT INTO demo_produto VALUES
  (1001, '1001', 'Picanha Bovina Resfriada',        1, 20, 10),
  (1002, '1002', 'Contrafilé Bovino Resfriado',     1, 25, 8),
  (1003, '1003', 'Alcatra Bovina Resfriada',        1, 22, 8),
  (1004, '1004', 'Maminha Bovina Resfriada',        1, 18, 10),
  (1005, '1005', 'Fraldinha Bovina Resfriada',      1, 15, 12),
  (2001, '2001', 'Pernil Suíno sem Osso',           2, 20, 4),
  (2002, '2002', 'Lombo Suíno',                     2, 10, 6),
  (2003, '2003', 'Costela Suína',                   2, 15, 5),
  (2004, '2004', 'Paleta Suína Embalada',           2, 18, 4),
  (2005, '2005', 'Barriga Suína',                   2, 12, 4),
  (3001, '3001', 'Fígado Bovino Congelado',         3, 12, 6),
  (3002, '3002', 'Coração Bovino Congelado',        3, 10, 8),
  (4001, '4001', 'Quarto Dianteiro Bovino',         4, 90, 1),
  (4002, '4002', 'Quarto Traseiro Bovino',          4, 110, 1),
  (5001, '5001', 'Massa de Linguiça Toscana',       5, 20, 1),
  (5002, '5002', 'Linguiça Toscana 5 kg',           5, 5, 10),
  (5003, '5003', 'Linguiça Calabresa 2,5 kg',       5, 2.5, 20),
  (6001, '6001', 'Hambúrguer Bovino 56 g',          6, 12, 36),
  (6002, '6002', 'Almôndega Bovina 1 kg',           6, 10, 10);

INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
SELECT seq, descr, 10, 1 FROM demo_produto;

INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
       peso_bruto, peso_liquido, codigo_material, sequencial_linha, codigo_barra, id_embalagem,
       permite_peso_padrao, tipo_peso_padrao, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
       especie_volume, tipo_classificacao, dias_validade, calcula_validade_sobre, exige_etiqueta_interna)
SELECT seq, cod, descr, 'KG', peso, peso, seq, linha, '789100' || lpad(cod, 6, '0'), 1,
       0, NULL, qtd, 1, 1, 'CAIXA', 'N', 30, 'E', 0
  FROM demo_produto;

-- GTIN-13 of every product for company 1 (check digit included), and a DUN-14 row
-- that is no GTIN-13.
INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) VALUES
  (1001, '7891000010013', 1, '13'), (1002, '7891000010020', 1, '13'), (1003, '7891000010037', 1, '13'),
  (1004, '7891000010044', 1, '13'), (1005, '7891000010051', 1, '13'), (2001, '7891000020012', 1, '13'),
  (2002, '7891000020029', 1, '13'), (2003, '7891000020036', 1, '13'), (2004, '7891000020043', 1, '13'),
  (2005, '7891000020050', 1, '13'), (3001, '7891000030011', 1, '13'), (3002, '7891000030028', 1, '13'),
  (4001, '7891000040010', 1, '13'), (4002, '7891000040027', 1, '13'), (5001, '7891000050019', 1, '13'),
  (5002, '7891000050026', 1, '13'), (5003, '7891000050033', 1, '13'), (6001, '7891000060018', 1, '13'),
  (6002, '7891000060025', 1, '13'),
  (1001, '17891000010010', 1, '14');

-- Alcatra's material is blocked (latest row "B"); Contrafilé's was blocked and released.
INSERT INTO kaldo_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo, data, motivo) VALUES
  (1, 1003, 'B', CAST('2024-02-01 08:00:00' AS timestamp(0)), 'Análise laboratorial'),
  (2, 1003, 'L', CAST('2024-02-03 08:00:00' AS timestamp(0)), 'Liberado'),
  (3, 1003, 'B', CAST('2024-03-01 08:00:00' AS timestamp(0)), 'Recolhimento'),
  (4, 1002, 'B', CAST('2024-02-01 08:00:00' AS timestamp(0)), 'Análise laboratorial'),
  (5, 1002, 'L', CAST('2024-02-02 08:00:00' AS timestamp(0)), 'Liberado');

INSERT INTO kaldo_pec.destino_abate (id_destino_abate, descricao, exige_etiqueta_interna, utiliza_controle_peca,
       data_producao_data_abate, mercado_interno, tipo_destino) VALUES
  (1, 'Mercado Interno', 0, 0, 0, 1, 'D'),
  (2, 'Exportação União Europeia', 1, 1, 1, 0, 'E');

INSERT INTO kaldo_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate, descricao) VALUES
  (1, 1, 2, 'Pedido Exportação 0001'),
  (2, 1, 1, 'Pedido Mercado Interno 0002');

INSERT INTO kaldo_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, origem, codigo_empresa) VALUES
  (1, 1, 'Lote Produção Desossa', 'PR', 'P', 1),
  (2, 2, 'Lote Produção Embutidos', 'PR', 'E', 1);

INSERT INTO kaldo_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros, sequencial_produto,
       tipo_peca_retorno, retorno_mp_etiqueta_por_peca)
SELECT 1, p.id_parametros, 4001, 'DIANT', 1 FROM kaldo_pcp.parametros p WHERE p.codigo_empresa = 1;

UPDATE kaldo_pcp.parametros SET id_tabela_pcp = 2001, utiliza_controle_producao = 1 WHERE codigo_empresa = 1;

INSERT INTO kaldo_pcp.turno (id_turno, descricao, hora_inicio, hora_fim) VALUES
  (1, 'Noturno', CAST('2000-01-01 22:00:00' AS timestamp(0)), CAST('2000-01-01 06:00:00' AS timestamp(0))),
  (2, 'Diurno',  CAST('2000-01-01 06:00:00' AS timestamp(0)), CAST('2000-01-01 22:00:00' AS timestamp(0)));

-- ---------------------------------------------------------------- orders
UPDATE kaldo_pcp.tabela_pcp t
   SET descricao = d.descricao, operacao = 'P'
  FROM (VALUES (2001, 'Desossa Bovina Semanal'), (2002, 'Desossa Suína em Etapas'), (2003, 'Miúdos Congelados'),
               (2004, 'Tendal Quartos'), (2005, 'Embutidos Frescais'), (2006, 'Industrializados Congelados'),
               (2007, 'Miúdos Encerrada'), (2008, 'Miúdos Parada')) AS d(id, descricao)
 WHERE t.id_tabela_pcp = d.id;

INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       prioridade, descricao, operacao, id_ordem_venda, lote_abate_etiqueta, id_turno) VALUES
  (2011, 1, 1, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), 2, 'Desossa Bovina Exportação', 'P', 1, 0, NULL),
  (2012, 1, 1, 'A', NULL,                                         3, 'Desossa Bovina Genérica', 'P', NULL, 0, NULL),
  (2013, 1, 1, 'A', CAST('2099-01-02 00:00:00' AS timestamp(0)), 1, 'Desossa Bovina Futura', 'P', NULL, 0, NULL),
  (2014, 1, 1, 'A', CAST('2024-03-10 00:00:00' AS timestamp(0)), 5, 'Desossa Bovina 10/03', 'P', NULL, 0, NULL),
  (2015, 1, 1, 'A', CAST('2024-03-09 00:00:00' AS timestamp(0)), 6, 'Desossa Bovina 09/03', 'P', NULL, 0, NULL),
  (2016, 1, 3, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), 2, 'Miúdos Segunda Ordem', 'P', NULL, 0, NULL),
  (2017, 1, 6, 'A', CAST('2024-03-10 00:00:00' AS timestamp(0)), 9, 'Industrializados 10/03', 'P', NULL, 0, NULL),
  (2018, 1, 1, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), 4, 'Desossa Bovina Noturna', 'P', NULL, 0, 1);

INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
SELECT id, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL
  FROM unnest(ARRAY[2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018]) AS id;

-- ---------------------------------------------------------------- items
-- item id = order * 100 + n
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote,
       id_ordem_venda, qtd_minima_pecas, qtd_maxima_pecas, data_abate, imprime_etiqueta_pallet,
       quantidade_produzida_pallet, unidade_produzida_pallet) VALUES
  -- line 1
  (200101, 2001, 1001, 'A', 1, NULL, 'P', 2000, 'P', 1, NULL, 8, 12, NULL, 0, NULL, NULL),
  (200102, 2001, 1002, 'A', 2, NULL, 'P', 1500, 'P', 1, NULL, 0, 0, NULL, 1, 40, 'C'),
  (200103, 2001, 1004, 'C', 3, NULL, 'P', 500,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200104, 2001, 1005, 'P', 4, NULL, 'P', 500,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201101, 2011, 1001, 'A', 1, NULL, 'P', 800,  'P', 1, 1, 8, 8, CAST('2024-03-08 00:00:00' AS timestamp(0)), 0, NULL, NULL),
  (201201, 2012, 1002, 'A', 1, NULL, 'P', 1000, 'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201202, 2012, 1003, 'A', 2, NULL, 'P', 1000, 'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201203, 2012, 1005, 'A', 3, NULL, 'P', 300,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201301, 2013, 1001, 'A', 1, NULL, 'P', 1000, 'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201401, 2014, 1002, 'A', 1, NULL, 'P', 700,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201501, 2015, 1002, 'A', 1, NULL, 'P', 700,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201801, 2018, 1001, 'A', 1, NULL, 'P', 600,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  -- line 2, in stages: Corte (1) and Embalagem (3)
  (200201, 2002, 2001, 'A', 1, 1, 'P', 1000, 'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200202, 2002, 2002, 'A', 2, 1, 'P', 200,  'U', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200203, 2002, 2003, 'C', 3, 1, 'P', 300,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200204, 2002, 2005, 'A', 4, 1, 'P', 400,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200205, 2002, 2004, 'A', 1, 3, 'P', 50,   'C', 1, NULL, 0, 0, NULL, 1, 20, 'C'),
  (200206, 2002, 2001, 'A', 2, 3, 'P', 500,  'P', 1, NULL, 0, 0, NULL, 0, NULL, NULL),
  -- line 3 (one order shown at a time)
  (200301, 2003, 3001, 'A', 1, NULL, 'M', 600, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200302, 2003, 3002, 'A', 2, NULL, 'M', 400, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201601, 2016, 3001, 'A', 1, NULL, 'M', 300, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL),
  -- line 4
  (200401, 2004, 4001, 'A', 1, NULL, 'T', 100, 'U', NULL, NULL, 1, 1, NULL, 0, NULL, NULL),
  (200402, 2004, 4002, 'A', 2, NULL, 'T', 100, 'U', NULL, NULL, 1, 1, NULL, 0, NULL, NULL),
  -- line 5, in stages: Mistura (4) and Embutimento (5)
  (200501, 2005, 5001, 'A', 1, 4, 'E', 600, 'P', 2, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200502, 2005, 5002, 'A', 1, 5, 'E', 100, 'C', 2, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200503, 2005, 5003, 'A', 2, 5, 'E', 300, 'P', 2, NULL, 0, 0, NULL, 0, NULL, NULL),
  -- line 6
  (200601, 2006, 6001, 'A', 1, NULL, 'I', 500, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL),
  (200602, 2006, 6002, 'A', 2, NULL, 'I', 300, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL),
  (201701, 2017, 6001, 'A', 1, NULL, 'I', 200, 'P', NULL, NULL, 0, 0, NULL, 0, NULL, NULL);

-- ---------------------------------------------------------------- boxes already produced
-- Ids far above what a new box sequence hands out at first.
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, id_processo, numero_caixa, peso, quantidade, data_producao, data_etiqueta,
       nome_terminal, producao)
SELECT 900000000 + row_number() OVER (ORDER BY b.item, g.n),
       b.ordem, b.item, b.produto, b.linha, b.processo,
       lpad(CAST(900000000 + row_number() OVER (ORDER BY b.item, g.n) AS varchar), 12, '0'),
       b.peso + (g.n % 5) * 0.25, b.pecas,
       CAST('2024-03-09 00:00:00' AS timestamp(0)),
       CAST('2024-03-09 08:00:00' AS timestamp(0)) + g.n * interval '2 minutes',
       b.terminal, 1
  FROM (VALUES (2002, 200201, 2001, 2, 1, 20.0, 4, 12, 'ESTACAO-SERIAL'),
               (2002, 200202, 2002, 2, 1, 10.0, 6, 5,  'ESTACAO-SERIAL'),
               (2002, 200203, 2003, 2, 1, 15.0, 5, 20, 'ESTACAO-REDE'),
               (2002, 200205, 2004, 2, 3, 18.0, 4, 3,  'ESTACAO-SERIAL'),
               (2005, 200501, 5001, 5, 4, 20.0, 1, 4,  'ESTACAO-SERIAL'),
               (2005, 200502, 5002, 5, 5, 5.0, 10, 30, 'ESTACAO-SERIAL'),
               (2001, 200101, 1001, 1, NULL, 20.0, 10, 6, 'ESTACAO-SERIAL'))
       AS b(ordem, item, produto, linha, processo, peso, pecas, caixas, terminal)
 CROSS JOIN LATERAL generate_series(1, b.caixas) AS g(n);

-- ---------------------------------------------------------------- "my station" products
-- ESTACAO-SERIAL puts out Pernil and Lombo at the cut of line 2, Linguiça Toscana on line 5.
INSERT INTO kaldo_pcp.linha_producao_proc_terminal (id_linha_producao_proc_terminal, id_linha_producao_processo,
       id_parametro_balanca, tipo) VALUES
  (1, 1, 101, 'S'),
  (2, 5, 101, 'S'),
  (3, 1, 102, 'E');
INSERT INTO kaldo_pcp.linha_proc_terminal_produto (id_linha_proc_terminal_produto, id_linha_producao_proc_terminal,
       codigo_produto) VALUES
  (1, 1, '2001'), (2, 1, '2002'), (3, 2, '5002'), (4, 3, '2003');

DROP TABLE demo_produto;
