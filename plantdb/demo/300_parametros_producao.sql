-- Demo plant: production parameters of company 1 (day starts at 05:00), its
-- movement types and label numbering; operators allowed standard weights.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES (101, 'Entrada por produção', 'PRD'),
       (102, 'Reprocessamento', 'RPR'),
       (103, 'Reclassificação', 'RCL')
ON CONFLICT (codigo_tipo_movimentacao) DO NOTHING;

INSERT INTO kaldo_pcp.parametros (id_parametros, codigo_empresa)
SELECT 1, 1 WHERE NOT EXISTS (SELECT 1 FROM kaldo_pcp.parametros WHERE codigo_empresa = 1);

UPDATE kaldo_pcp.parametros
   SET producao = 101, reprocessamento = 102, reclassificacao = 103,
       hora_inicio_dia = CAST('2000-01-01 05:00:00' AS timestamp(0)),
       impressao_automatica_producao = 1, impressao_automatica_miudos = 0,
       impressao_automatica_tendal = 1, limite_tempo_estorno_etiqueta = 5,
       quantidade_segunda_via = 1, tara_carretilha = 1.2, tara_gancheira = 2.5,
       quantidade_max_etiq_multipla = 10
 WHERE codigo_empresa = 1;

INSERT INTO kaldo_pec.parametros (codigo_empresa, habilitado_ue)
VALUES (1, 0) ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO kaldo_pcp.parametro_numero_etiqueta (id_parametro_numero_etiqueta, codigo_empresa, imprime_empresa)
SELECT 1, 1, 1 WHERE NOT EXISTS
  (SELECT 1 FROM kaldo_pcp.parametro_numero_etiqueta WHERE codigo_empresa = 1);

UPDATE kaldo_fis.empresa SET sif = '4567' WHERE codigo_empresa = 1 AND sif IS NULL;

UPDATE kaldo_rh.funcionario SET utiliza_peso_padrao = 1 WHERE upper(username) = 'SUPERVISOR';
