-- Demo plant, production stoppages: stoppage control on for company 1 with 10 minutes
-- of idle time, and the categories and motives the operator picks from. Manutenção has
-- more motives than one page of tiles shows (15), and there are more categories than
-- one page (5), so both grids scroll.
SET search_path = "$user", public, oracle, pg_catalog;

UPDATE kaldo_pcp.parametros
   SET utiliza_controle_paradas = 1, tempo_ocioso_ctrl_paradas = 10
 WHERE codigo_empresa = 1;

INSERT INTO kaldo_pcp.categoria_parada (id_categoria_parada, descricao) VALUES
  (1, 'Manutenção'),
  (2, 'Matéria-prima'),
  (3, 'Limpeza'),
  (4, 'Energia e utilidades'),
  (5, 'Troca de produto'),
  (6, 'Pessoal'),
  (7, 'Qualidade')
ON CONFLICT (id_categoria_parada) DO NOTHING;

INSERT INTO kaldo_pcp.categoria_parada_motivo (id_categoria_parada_motivo, id_categoria_parada, descricao) VALUES
  (101, 1, 'Balança com defeito'),
  (102, 1, 'Impressora sem etiqueta'),
  (103, 1, 'Impressora com defeito'),
  (104, 1, 'Esteira parada'),
  (105, 1, 'Serra de fita'),
  (106, 1, 'Faca e chaira'),
  (107, 1, 'Seladora a vácuo'),
  (108, 1, 'Termoencolhedora'),
  (109, 1, 'Leitor de código de barras'),
  (110, 1, 'Computador da estação'),
  (111, 1, 'Rede ou sistema fora'),
  (112, 1, 'Compressor de ar'),
  (113, 1, 'Nória'),
  (114, 1, 'Elevador de carcaças'),
  (115, 1, 'Câmara fria'),
  (116, 1, 'Iluminação'),
  (117, 1, 'Manutenção preventiva'),
  (201, 2, 'Falta de matéria-prima'),
  (202, 2, 'Matéria-prima fora da temperatura'),
  (203, 2, 'Falta de embalagem'),
  (204, 2, 'Falta de caixa'),
  (301, 3, 'Limpeza programada'),
  (302, 3, 'Limpeza de contaminação'),
  (303, 3, 'Troca de turno'),
  (401, 4, 'Falta de energia'),
  (402, 4, 'Falta de água'),
  (403, 4, 'Falta de vapor'),
  (501, 5, 'Troca de ordem de produção'),
  (502, 5, 'Ajuste de layout de etiqueta'),
  (601, 6, 'Refeição'),
  (602, 6, 'Ginástica laboral'),
  (603, 6, 'Reunião'),
  (604, 6, 'Falta de operador'),
  (701, 7, 'Inspeção do SIF'),
  (702, 7, 'Produto retido'),
  (703, 7, 'Coleta de amostra')
ON CONFLICT (id_categoria_parada_motivo) DO NOTHING;
