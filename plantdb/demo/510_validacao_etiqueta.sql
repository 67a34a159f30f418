-- Demo plant: what the label checks read, so that each check can be seen failing.
--   - product groups and families: the beef cuts (group 1, family 1) have a yield
--     parameter (their family lists the hindquarter as raw material); Contrafilé sits
--     in group 2, whose family lists none;
--   - warehouse 10 of company 1; production dates may lie at most 2 days ahead;
--   - descriptions in Portuguese (language 1) for every product, in English (3) for
--     the beef cuts only;
--   - generic order 2019 (no programming date, so the label checks close its item) on
--     line 1 "Desossa Bovina Rastreada": item 201901 of Cupim (1006),
--     100 boxes ("U") with 10 % tolerance, 2 pieces per head, under lot 3 whose
--     weight range is checked (10 to 30 kg); its production order took in 30
--     hindquarters (60 pieces) and 5 boxes of 10 pieces are recorded, so 10 pieces
--     remain; it consumes the traced receipt item 1;
--   - traced receipt 1 of 05/03/2024: 100 kg of hindquarter received, 98 kg produced
--     (the 5 boxes of Cupim), so a box above 2 kg traced to it finds no balance;
--   - order 2001 took in 1000 kg of forequarters (DIANT) and returned 900 kg, so a
--     raw-material return of more than 100 kg finds no balance;
--   - destinations: home market counts "EX" and "NR" carcasses ("N"), export only "EX" ("S").
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_pcp.familia (id_familia, descricao) VALUES
  (1, 'Cortes Bovinos Desossa'),
  (2, 'Cortes Bovinos Avulsos');
INSERT INTO kaldo_pcp.grupo (id_grupo, descricao, id_familia) VALUES
  (1, 'Cortes do Traseiro', 1),
  (2, 'Cortes do Dianteiro', 2);
INSERT INTO kaldo_pcp.familia_materia_prima (id_familia_materia_prima, id_familia, codigo_material) VALUES
  (1, 1, 4002);
INSERT INTO kaldo_pcp.grupo_materia_prima (id_grupo_materia_prima, id_grupo, sequencial_produto) VALUES
  (1, 1, 4002);

INSERT INTO kaldo_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES
  (10, 'Câmara de Produção', 1);
INSERT INTO kaldo_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 2);

-- Cupim: a beef cut made only by the traced order.
INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
VALUES (1006, 'Cupim Bovino Resfriado', 10, 1);
INSERT INTO kaldo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
       peso_bruto, peso_liquido, codigo_material, sequencial_linha, codigo_barra, id_embalagem,
       permite_peso_padrao, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
       especie_volume, tipo_classificacao, dias_validade, calcula_validade_sobre, exige_etiqueta_interna,
       imprimir_etiqueta_producao)
VALUES (1006, '1006', 'Cupim Bovino Resfriado', 'KG', 20, 20, 1006, 1, '789100001006', 1,
        0, 10, 1, 1, 'CAIXA', 'N', 30, 'E', 0, 1);
INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao)
VALUES (1006, '7891000010068', 1, '13');

UPDATE kaldo_ven.produto SET codigo_almoxarifado = 10;
UPDATE kaldo_ven.produto SET id_grupo = 1 WHERE sequencial_produto IN (1001, 1003, 1004, 1005, 1006);
UPDATE kaldo_ven.produto SET id_grupo = 2 WHERE sequencial_produto = 1002;
UPDATE kaldo_ven.produto SET tipo_peca = 'DIANT' WHERE sequencial_produto = 4001;
UPDATE kaldo_ven.produto SET tipo_peca = 'TRAS' WHERE sequencial_produto = 4002;

INSERT INTO kaldo_ven.produto_pcp (sequencial_produto, id_idioma, descricao)
SELECT p.sequencial_produto, 1, p.descricao FROM kaldo_ven.produto p;
INSERT INTO kaldo_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES
  (1001, 3, 'Chilled Beef Rump Cap'),
  (1002, 3, 'Chilled Beef Striploin'),
  (1006, 3, 'Chilled Beef Hump');

UPDATE kaldo_pec.destino_abate SET modelo_rastreabilidade = 'N' WHERE id_destino_abate = 1;
UPDATE kaldo_pec.destino_abate SET modelo_rastreabilidade = 'S' WHERE id_destino_abate = 2;

-- ---------------------------------------------------------------- the traced order
INSERT INTO kaldo_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, origem, codigo_empresa, valida_peso)
VALUES (3, 3, 'Lote Produção Desossa Rastreada', 'PR', 'P', 1, 1);
-- The demo operators may choose it (<Alt+F9> Lote), so its weight range can be seen.
INSERT INTO kaldo_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
VALUES (3, 'SUPERVISOR'), (3, 'OPERADOR');

INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       prioridade, descricao, operacao, id_ordem_venda, lote_abate_etiqueta, id_turno)
VALUES (2019, 1, 1, 'A', NULL, 7, 'Desossa Bovina Rastreada', 'P', NULL, 0, NULL);
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
VALUES (2019, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL);

INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, origem, quantidade_produzir, tolerancia, tipo_unidade_medida, id_parametro_lote,
       qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_idioma,
       fator_rastreabilidade_desossa)
VALUES (201901, 2019, 1006, 'A', 1, 'P', 100, 10, 'U', 3, 0, 0, 10, 30, 1, 2);

-- ---------------------------------------------------------------- traced receipt
INSERT INTO kaldo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao)
VALUES (1, 1, CAST('2024-03-05 09:30:00' AS timestamp(0)));
INSERT INTO kaldo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto,
       ignorar_recepcao, sif, tipo_documento, documento, data_producao, data_validade, lote)
VALUES (1, 1, 4002, 0, '1234', 'NF', '000123', CAST('2024-03-04 00:00:00' AS timestamp(0)),
        CAST('2024-04-03 00:00:00' AS timestamp(0)), 'L0304');

-- Production orders: 2019's took in the hindquarters and the receipt; 2001's the forequarters.
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, id_recepcao_produto,
       id_recepcao_item_rastreado) VALUES
  (201901, 2019, 1, 1, 1),
  (200101, 2001, 1, NULL, NULL);

INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso,
       data_movimento, nome_terminal)
SELECT 9100 + g.n, 201901, 4002, 100, CAST('2024-03-09 06:00:00' AS timestamp(0)) + g.n * interval '1 minute',
       'ESTACAO-ENTRADA'
  FROM generate_series(1, 30) AS g(n);
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso,
       data_movimento, nome_terminal)
SELECT 9200 + g.n, 200101, 4001, 100, CAST('2024-03-09 06:00:00' AS timestamp(0)) + g.n * interval '1 minute',
       'ESTACAO-ENTRADA'
  FROM generate_series(1, 10) AS g(n);
INSERT INTO kaldo_pec.entrada_desossa_retorno (id_entrada_desossa_retorno, id_ordem_producao, sequencial_produto,
       peso_retorno) VALUES
  (1, 200101, 4001, 500),
  (2, 200101, 4001, 400);

-- Boxes: the receipt's entry (100 kg) and the 5 boxes of Cupim made of it (98 kg).
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, numero_caixa, peso, quantidade, data_producao, data_etiqueta, nome_terminal, producao,
       id_rastreio_origem, id_item_recepcao_produto)
VALUES (910000001, NULL, NULL, 4002, NULL, '000910000001', 100, 5, CAST('2024-03-05 00:00:00' AS timestamp(0)),
        CAST('2024-03-05 09:30:00' AS timestamp(0)), 'RECEPCAO', 0, 1, 1);
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, numero_caixa, peso, quantidade, data_producao, data_etiqueta, nome_terminal, producao,
       id_rastreio_origem)
SELECT 910000001 + g.n, 2019, 201901, 1006, 1, lpad(CAST(910000001 + g.n AS varchar), 12, '0'),
       19.6, 10, CAST('2024-03-09 00:00:00' AS timestamp(0)),
       CAST('2024-03-09 08:00:00' AS timestamp(0)) + g.n * interval '2 minutes', 'ESTACAO-SERIAL', 1, 1
  FROM generate_series(1, 5) AS g(n);
