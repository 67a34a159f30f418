-- Demo plant, second copies: the motives an operator picks, two copies a box, and the
-- rights: SUPERVISOR may make second copies and reprint the last label, OPERADOR may
-- only reprint.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA DANIFICADA'), (2, 'ETIQUETA ILEGIVEL'), (3, 'ETIQUETA EXTRAVIADA')
ON CONFLICT (id_motivo_segunda_via) DO NOTHING;

UPDATE kaldo_pcp.parametros SET quantidade_segunda_via = 2 WHERE codigo_empresa = 1;

UPDATE kaldo_rh.funcionario SET permite_impressao_2_via = 1, permite_reimpressao_etiquetas = 1
 WHERE username = 'SUPERVISOR';
UPDATE kaldo_rh.funcionario SET permite_impressao_2_via = 0, permite_reimpressao_etiquetas = 1
 WHERE username = 'OPERADOR';

-- The station origin of the demo orders, as their lines' stations have it ("P" for
-- deboning, else the line's process type): the last-label reprint finds a label only
-- on an order of the station's origin.
UPDATE kaldo_pcp.tabela_pcp t
   SET origem = (SELECT CASE l.tipo_processo WHEN 'D' THEN 'P' ELSE l.tipo_processo END
                   FROM kaldo_pcp.linha_producao l
                  WHERE l.id_linha_producao = t.id_linha_producao)
 WHERE t.origem IS NULL;
