-- Demo plant: customers and supply contracts of the orders, an item counted in
-- boxes, and the shelves of the offal room.
--   order 2001 (line 1) is made for contract 31 of customer 501: Picanha (1001) in
--     kilograms, Contrafilé (1002) in kilograms;
--   order 2003 (line 3) for contract 32 of customer 502: Fígado (3001) in kilograms
--     and Coração (3002) counted in boxes (100);
--   Fígado has two shelves of its own in aisle F, some positions taken by its boxes
--     (the loose shelf of the demo is in 500_lote_entrada.sql). Shelf storage itself
--     is switched on per company in the production parameters
--     (utiliza_estocagem_producao, utiliza_estocagem_miudos), off in the demo.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_fin.cliente (codigo_cliente, razao_social, nome_fantasia) VALUES
  (501, 'Frigorífico Exportador Atlântico Ltda', 'Atlântico'),
  (502, 'Distribuidora de Alimentos Serra Azul S.A.', 'Serra Azul');

INSERT INTO kaldo_pcp.contrato (id_contrato, descricao, codigo_cliente, codigo_empresa) VALUES
  (31, 'Cortes Resfriados 1º Trimestre', 501, 1),
  (32, 'Miúdos Congelados Anual', 502, 1);

UPDATE kaldo_pcp.tabela_pcp SET id_contrato = 31 WHERE id_tabela_pcp = 2001;
UPDATE kaldo_pcp.tabela_pcp SET id_contrato = 32 WHERE id_tabela_pcp = 2003;

UPDATE kaldo_pcp.item_tabela_pcp SET tipo_unidade_medida = 'U', quantidade_produzir = 100
 WHERE id_item_tabela_pcp = 200302;

-- Boxes of Fígado already produced, three of them on its shelves.
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, id_processo, numero_caixa, peso, quantidade, data_producao, data_etiqueta,
       nome_terminal, producao)
SELECT 900420000 + g.n, 2003, 200301, 3001, 3, NULL,
       lpad(CAST(900420000 + g.n AS varchar), 12, '0'), 12.0 + (g.n % 4) * 0.15, 6,
       CAST('2024-03-09 00:00:00' AS timestamp(0)),
       CAST('2024-03-09 09:00:00' AS timestamp(0)) + g.n * interval '3 minutes',
       'ESTACAO-SERIAL', 1
  FROM generate_series(1, 5) AS g(n);

INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto, descricao) VALUES
  (421, 1, 'F', 3001, 'Fígado F-1'),
  (422, 2, 'F', 3001, 'Fígado F-2');

-- Two levels of three positions each; ordem runs through the shelf level by level.
INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, nivel, posicao, ordem, id_lote_entrada)
SELECT p.id_prateleira * 100 + (n.nivel - 1) * 3 + s.posicao, p.id_prateleira, n.nivel, s.posicao,
       (n.nivel - 1) * 3 + s.posicao, NULL
  FROM kaldo_pcp.prateleira p
 CROSS JOIN generate_series(1, 2) AS n(nivel)
 CROSS JOIN generate_series(1, 3) AS s(posicao)
 WHERE p.id_prateleira IN (421, 422);

UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = 900420000 + (id_item_prateleira - 42100)
 WHERE id_item_prateleira IN (42101, 42102, 42103);
