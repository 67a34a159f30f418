-- Demo plant: reversal and second-copy motives, the parameters' default reversal motive,
-- the 12-character barcode of the demo box labels (nine-digit box number followed by
-- the three-digit plant code), the supervisor may read or type a label, and reversals
-- need no approval.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_pcp.motivo_estorno_producao (id_motivo_estorno_producao, descricao)
VALUES (1, 'PESO INCORRETO'), (2, 'PRODUTO ERRADO'), (3, 'ETIQUETA DANIFICADA')
ON CONFLICT (id_motivo_estorno_producao) DO NOTHING;

INSERT INTO kaldo_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA DANIFICADA'), (2, 'ETIQUETA ILEGIVEL')
ON CONFLICT (id_motivo_segunda_via) DO NOTHING;

UPDATE kaldo_pcp.parametros SET id_motivo_estorno = 1 WHERE codigo_empresa = 1 AND id_motivo_estorno IS NULL;

INSERT INTO kaldo_pcp.parametro_codigo_barras (id_parametro_codigo_barras, descricao, campo_chave)
VALUES (1, 'ETIQUETA DE CAIXA', 12)
ON CONFLICT (id_parametro_codigo_barras) DO NOTHING;
INSERT INTO kaldo_pcp.item_parametro_codigo_barras
       (id_item_parametro_codigo_barras, id_parametro_codigo_barras, coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 'NUMERO_CAIXA', 1, 9), (2, 1, 'CODIGO_FABRICA', 10, 3)
ON CONFLICT (id_item_parametro_codigo_barras) DO NOTHING;

UPDATE kaldo_pcp.parametro_usuario_estorno SET forma_leitura = 'A'
 WHERE codigo_empresa = 1 AND usuario = 'SUPERVISOR';
UPDATE kaldo.config_kaldo SET utiliza_wf_producao = 'N';
-- Two minutes to take the last box back with Alt+F11.
UPDATE kaldo_pcp.parametros SET limite_tempo_estorno_etiqueta = 120 WHERE codigo_empresa = 1;
