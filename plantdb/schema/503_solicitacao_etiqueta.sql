-- What the station's label request reads: the product's label switch, the order
-- item's reprocessing and secondary layouts, the lot parameter's raw-material return.
ALTER TABLE kaldo_ven.produto ADD COLUMN IF NOT EXISTS imprimir_etiqueta_producao numeric(1);
ALTER TABLE kaldo_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_exp_reprocesso numeric(10);
ALTER TABLE kaldo_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_exp_secundario numeric(10);
ALTER TABLE kaldo_pcp.parametro_lote ADD COLUMN IF NOT EXISTS valida_qtde_peca numeric(1);
ALTER TABLE kaldo_pcp.parametro_lote ADD COLUMN IF NOT EXISTS retorno_materia_prima numeric(1);
