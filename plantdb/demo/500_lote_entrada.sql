-- Demo plant: the box-number picture of company 1 (nine digits; the plant code follows,
-- since the company prints it) and the shelves of product 1: two aisles with two
-- shelves of three positions each, and one loose shelf for boxes that find no place.
SET search_path = "$user", public, oracle, pg_catalog;

UPDATE kaldo_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '000000000' WHERE codigo_empresa = 1;

INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto)
VALUES (1, 1, 'A', 1), (2, 2, 'A', 1), (3, 1, 'B', 1), (4, 2, 'B', 1), (5, 9, 'Z', NULL)
ON CONFLICT (id_prateleira) DO NOTHING;

INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, nivel, posicao)
SELECT p.id_prateleira * 10 + o, p.id_prateleira, o, 1, o
  FROM kaldo_pcp.prateleira p CROSS JOIN generate_series(1, 3) AS o
 WHERE p.id_prateleira BETWEEN 1 AND 5
ON CONFLICT (id_item_prateleira) DO NOTHING;
