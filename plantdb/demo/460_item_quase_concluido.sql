-- Demo plant, an order item one box from its programmed quantity (line 1 "Desossa
-- Bovina", order 2071 "Desossa Bovina Quase Concluída", programmed, no slaughter lots):
--   1471 Patinho: 100 kg programmed without tolerance and 5 boxes of 18 kg recorded, so
--        the next box of more than 10 kg that is recorded passes the programmed weight
--        and closes the item; a box whose label is not printed closes nothing.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp) VALUES
  (1471, 'Patinho Bovino Resfriado', 10, 1);

-- Packed like Contrafilé (1002).
CREATE TEMPORARY TABLE demo_quase_produto AS
SELECT * FROM kaldo_ven.produto WHERE sequencial_produto = 1002;
UPDATE demo_quase_produto
   SET sequencial_produto = 1471, codigo_produto = '1471', descricao = 'Patinho Bovino Resfriado',
       codigo_material = 1471, codigo_barra = '789100001471';
INSERT INTO kaldo_ven.produto SELECT * FROM demo_quase_produto;
DROP TABLE demo_quase_produto;
INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) VALUES
  (1471, '7891000014714', 1, '13');

INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       prioridade, descricao, operacao, id_ordem_venda, lote_abate_etiqueta, id_turno) VALUES
  (2071, 1, 1, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), 8, 'Desossa Bovina Quase Concluída', 'P', NULL, 0, NULL);
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
VALUES (2071, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL);

INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tolerancia, tipo_unidade_medida,
       id_parametro_lote, qtd_minima_pecas, qtd_maxima_pecas, imprime_etiqueta_pallet) VALUES
  (207101, 2071, 1471, 'A', 61, NULL, 'P', 100, 0, 'P', 1, 0, 0, 0);

-- The five boxes already produced.
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
       quantidade, id_tabela_pcp, id_item_tabela_pcp, id_linha_producao, id_parametro_lote, producao,
       nome_terminal, data_etiqueta)
SELECT 900207100 + g, '2071000000' || g, CAST('2024-03-10 00:00:00' AS timestamp(0)),
       1471, 18, 8, 2071, 207101, 1, 1, 1, 'DEMO', CAST('2024-03-10 08:00:00' AS timestamp(0))
  FROM generate_series(1, 5) AS g;
