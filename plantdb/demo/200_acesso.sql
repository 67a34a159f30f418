-- Demo plant, operator access: label rights of the demo operators, one line of each
-- process type (deboning and sausages also in stages), user assignments, reversal
-- rights, a production place, and open orders with running hour history on every
-- line except "Miúdos Sem OP".
SET search_path = "$user", public, oracle, pg_catalog;

-- OPERADOR labels every type but processed goods; SUPERVISOR everything; CONSULTA
-- only looks.
INSERT INTO kaldo_rh.funcionario (username, imprimir_etiqueta_desossa, imprimir_etiqueta_miudos,
       imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos, imprimir_etiq_industrializado,
       permite_impressao_2_via, permite_reimpressao_etiquetas, permite_alterar_lote_imp_eqta,
       solicita_senha_altera_lote, permite_alterar_data_impressa)
VALUES ('OPERADOR',   1, 1, 1, 1, 0, 0, 1, 1, 1, 0),
       ('SUPERVISOR', 1, 1, 1, 1, 1, 1, 1, 1, 0, 1),
       ('CONSULTA',   0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
ON CONFLICT (username) DO UPDATE SET
       imprimir_etiqueta_desossa = EXCLUDED.imprimir_etiqueta_desossa,
       imprimir_etiqueta_miudos = EXCLUDED.imprimir_etiqueta_miudos,
       imprimir_etiqueta_tendal = EXCLUDED.imprimir_etiqueta_tendal,
       imprimir_etiqueta_embutidos = EXCLUDED.imprimir_etiqueta_embutidos,
       imprimir_etiq_industrializado = EXCLUDED.imprimir_etiq_industrializado,
       permite_impressao_2_via = EXCLUDED.permite_impressao_2_via,
       permite_reimpressao_etiquetas = EXCLUDED.permite_reimpressao_etiquetas,
       permite_alterar_lote_imp_eqta = EXCLUDED.permite_alterar_lote_imp_eqta,
       solicita_senha_altera_lote = EXCLUDED.solicita_senha_altera_lote,
       permite_alterar_data_impressa = EXCLUDED.permite_alterar_data_impressa;

INSERT INTO kaldo_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, ativa, tipo_processo,
       possui_etapas_producao, localiza_op_said_prod_codbarra, codigo_fabrica, permite_alt_dt_impres_sd_prd,
       informar_qtde_pecas, identifica_produto_produzir, permite_selecionar_op, codigo_almoxarifado_producao)
VALUES (1, 'Desossa Bovina',          1, 1, 'D', 0, 0, '4567', 0, 1, 'D', 1, 10),
       (2, 'Desossa Suína em Etapas', 1, 1, 'D', 1, 0, '4567', 0, 1, 'D', 1, 10),
       (3, 'Miúdos',                  1, 1, 'M', 0, 1, '4567', 0, 0, 'D', 0, 11),
       (4, 'Tendal',                  1, 1, 'T', 0, 0, '4567', 1, 0, 'D', 0, 12),
       (5, 'Embutidos em Etapas',     1, 1, 'E', 1, 1, '4567', 0, 1, 'B', 1, 13),
       (6, 'Industrializados',        1, 1, 'I', 0, 0, '4567', 0, 1, 'D', 1, 14),
       (7, 'Miúdos Sem OP',           1, 1, 'M', 0, 0, '4567', 0, 0, 'D', 0, 11),
       (8, 'Desossa Desativada',      1, 0, 'D', 0, 0, '4567', 0, 1, 'D', 0, 10);

INSERT INTO kaldo_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT l.id_linha_producao, u.usuario
  FROM kaldo_pcp.linha_producao l
 CROSS JOIN (VALUES ('OPERADOR'), ('SUPERVISOR'), ('CONSULTA')) AS u(usuario)
 WHERE l.id_linha_producao BETWEEN 1 AND 8;

INSERT INTO kaldo_pcp.processo (id_processo, descricao)
VALUES (1, 'Corte'), (2, 'Toalete'), (3, 'Embalagem'), (4, 'Mistura'), (5, 'Embutimento'), (6, 'Cozimento');

-- Only processes weighed by hand at the output are offered at the station ('M').
INSERT INTO kaldo_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo,
       sequencia, pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta, codigo_almoxarifado)
VALUES (1, 2, 1, 1, 'A', 'M', 'CORTE', 1, 20),
       (2, 2, 2, 2, 'M', 'A', 'CORTE', 0, 20),
       (3, 2, 3, 3, 'M', 'M', NULL,    1, 21),
       (4, 5, 4, 1, 'M', 'M', NULL,    0, 30),
       (5, 5, 5, 2, 'A', 'M', 'EMB',   1, 31),
       (6, 5, 6, 3, 'M', 'A', 'EMB',   1, 31);

INSERT INTO kaldo_pcp.parametros (id_parametros, codigo_empresa)
SELECT 1, 1 WHERE NOT EXISTS (SELECT 1 FROM kaldo_pcp.parametros WHERE codigo_empresa = 1);

INSERT INTO kaldo_pcp.local_producao (id_local_producao, id_parametros, descricao)
SELECT 1, p.id_parametros, 'Sala de Cortes' FROM kaldo_pcp.parametros p WHERE p.codigo_empresa = 1;
INSERT INTO kaldo_pcp.local_producao (id_local_producao, id_parametros, descricao)
SELECT 2, p.id_parametros, 'Sala de Embutidos' FROM kaldo_pcp.parametros p WHERE p.codigo_empresa = 1;
INSERT INTO kaldo_pcp.local_producao_usuario (id_local_producao, usuario)
VALUES (1, 'SUPERVISOR'), (2, 'SUPERVISOR');

INSERT INTO kaldo_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'SUPERVISOR', 'T', 'L'),
       (1, 'OPERADOR', 'U', 'L');

-- Orders 2001..2006 are open with running hour history; line 7 has only a closed
-- order and an order whose history has ended.
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao,
       data_programacao, data_encerramento, prioridade)
VALUES (2001, 1, 1, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2002, 1, 2, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2003, 1, 3, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2004, 1, 4, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2005, 1, 5, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2006, 1, 6, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), NULL, 1),
       (2007, 1, 7, 'E', CAST('2024-01-01 00:00:00' AS timestamp(0)), CAST('2024-01-02 18:00:00' AS timestamp(0)), 1),
       (2008, 1, 7, 'A', CAST('2024-01-03 00:00:00' AS timestamp(0)), NULL, 2);

INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
VALUES (2001, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2002, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2003, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2004, 'S', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2005, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2006, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2007, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL),
       (2008, 'A', CAST('2024-01-03 06:00:00' AS timestamp(0)), CAST('2024-01-03 14:00:00' AS timestamp(0)));
