-- The order items of the demo print their product's box label: an item names its own
-- layout (the station takes the material's only for a product without an item), so
-- every item without one gets its material's.
SET search_path = "$user", public, oracle, pg_catalog;

UPDATE kaldo_pcp.item_tabela_pcp i
   SET id_layout_exp = m.id_layout_exp
  FROM kaldo_ven.produto p
  JOIN kaldo_mat.material m ON m.codigo_material = p.codigo_material
 WHERE p.sequencial_produto = i.sequencial_produto
   AND i.id_layout_exp IS NULL
   AND m.id_layout_exp IS NOT NULL;
