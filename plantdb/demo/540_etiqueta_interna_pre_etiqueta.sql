-- Demo plant, internal labels and pre-labels:
--   order item 200303 (order 2003, line 3, Língua 4101) requires the internal label of
--     every piece: 24 free labels of Língua and 12 of Rabo (4102) printed for the item,
--     22 digits = item (10) + product (8) + piece number (4), e.g.
--     "0000200303000041010001"; the piece 0099 of Língua is already in a box.
--   line 1 "Desossa Bovina" has pre-labels of its packing step; code (24 characters) =
--     product (9) + pre-label id (10) + 3 unused + pieces (2):
--       000001001000090000100010  Picanha 1001, order 2001, 10 pieces
--       000001002 00A7K2M9Q0 00006  alphanumeric id A7K2M9Q (lines with the switch on),
--         i.e. "00000100200A7K2M9Q000006"
--       000001001000090000300008  a sample box not yet collected
--       000001001000090000400010  already used for a box
--       000001002000090000500006  packed for order 2012
--       000001006000090000600012  Cupim 1006, pre-weighed (pieces from the pre-label), no order
--       000001001000090000700009  a sample box already collected
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_pcp.etiqueta_interna (id_etiqueta_interna, codigo_barra, id_lote_entrada)
SELECT 5000 + g.n, '0000200303' || '00004101' || lpad(g.n::text, 4, '0'), CAST(NULL AS numeric)
  FROM generate_series(1, 24) AS g(n)
UNION ALL
SELECT 6000 + g.n, '0000200303' || '00004102' || lpad(g.n::text, 4, '0'), CAST(NULL AS numeric)
  FROM generate_series(1, 12) AS g(n)
UNION ALL
SELECT 5099, '0000200303000041010099',
       (SELECT min(id_lote_entrada) FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp = 2003);
SELECT setval('kaldo_pcp.sq_etiqueta_interna', 10000);

UPDATE kaldo_ven.produto SET utiliza_pre_pesagem = 1 WHERE sequencial_produto = 1006;

INSERT INTO kaldo_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, sequencial_produto, id_linha_producao, pecas,
       amostra, data_coleta_amostra, id_tabela_pcp, data_criacao) VALUES
  (900001, NULL,      1001, 1, 10, 'N', NULL, 2001, CAST('2024-03-10 08:00:00' AS timestamp(0))),
  (900002, 'A7K2M9Q', 1002, 1, 6,  'N', NULL, 2001, CAST('2024-03-10 08:01:00' AS timestamp(0))),
  (900003, NULL,      1001, 1, 8,  'S', NULL, 2001, CAST('2024-03-10 08:02:00' AS timestamp(0))),
  (900004, NULL,      1001, 1, 10, 'N', NULL, 2001, CAST('2024-03-10 08:03:00' AS timestamp(0))),
  (900005, NULL,      1002, 1, 6,  'N', NULL, 2012, CAST('2024-03-10 08:04:00' AS timestamp(0))),
  (900006, NULL,      1006, 1, 12, 'N', NULL, NULL, CAST('2024-03-10 08:05:00' AS timestamp(0))),
  (900007, NULL,      1001, 1, 9,  'S', CAST('2024-03-10 09:00:00' AS timestamp(0)), 2001,
   CAST('2024-03-10 08:06:00' AS timestamp(0)));
SELECT setval('kaldo_pcp.sq_pre_etiqueta', 901000);

-- The box made from pre-label 900004.
INSERT INTO kaldo_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
       id_lote_entrada, data_producao, id_tabela_pcp)
SELECT nextval('kaldo_pcp.sq_producao_automatica'), 1, 900004, min(id_lote_entrada),
       CAST('2024-03-10 08:30:00' AS timestamp(0)), 2001
  FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp = 2001;
