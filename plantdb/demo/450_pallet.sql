-- Demo plant, pallets (line 1 "Desossa Bovina", order 2051 "Desossa Bovina Paletizada",
-- which asks for no slaughter lots):
--   1451 Fraldinha: 3 boxes a pallet, its own pallet label (layout 451);
--   1452 Maminha: pallets of 500 kg, allocated automatically to address 4501 of
--        chamber 45 when closed;
--   1453 Alcatra: 10 boxes a pallet, every station assembles its own pallet;
--   1002 Contrafilé (40 boxes a pallet) and the others print the homogeneous-pallet
--   label of the parameters (layout 452).
-- The pallet labels find the pallet by its id and count its boxes still in production.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- products
INSERT INTO kaldo_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp) VALUES
  (1451, 'Fraldinha Bovina Paletizada', 10, 1),
  (1452, 'Maminha Bovina Pallet por Peso', 10, 1),
  (1453, 'Alcatra Bovina Pallet por Estação', 10, 1);

-- Packed like Contrafilé (1002).
CREATE TEMPORARY TABLE demo_pallet_produto AS
SELECT * FROM kaldo_ven.produto WHERE false;
DO $$
DECLARE n record;
BEGIN
  FOR n IN SELECT * FROM (VALUES (1451, 'Fraldinha Bovina Paletizada'), (1452, 'Maminha Bovina Pallet por Peso'),
                                 (1453, 'Alcatra Bovina Pallet por Estação')) AS v(seq, descr) LOOP
    DELETE FROM demo_pallet_produto;
    INSERT INTO demo_pallet_produto SELECT * FROM kaldo_ven.produto WHERE sequencial_produto = 1002;
    UPDATE demo_pallet_produto
       SET sequencial_produto = n.seq, codigo_produto = CAST(n.seq AS varchar), descricao = n.descr,
           codigo_material = n.seq, codigo_barra = '789100' || lpad(CAST(n.seq AS varchar), 6, '0');
    INSERT INTO kaldo_ven.produto SELECT * FROM demo_pallet_produto;
  END LOOP;
END $$;
DROP TABLE demo_pallet_produto;
INSERT INTO kaldo_ven.produto_ean (sequencial_produto, codigo_ean, codigo_empresa, padrao) VALUES
  (1451, '7891000014516', 1, '13'), (1452, '7891000014523', 1, '13'), (1453, '7891000014530', 1, '13');

-- ---------------------------------------------------------------- order and items
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       prioridade, descricao, operacao, id_ordem_venda, lote_abate_etiqueta, id_turno) VALUES
  (2051, 1, 1, 'A', CAST('2024-01-01 00:00:00' AS timestamp(0)), 7, 'Desossa Bovina Paletizada', 'P', NULL, 0, NULL);
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, data_fim)
VALUES (2051, 'A', CAST('2024-01-01 06:00:00' AS timestamp(0)), NULL);

INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, id_processo, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote,
       qtd_minima_pecas, qtd_maxima_pecas, imprime_etiqueta_pallet, id_layout_etiqueta_pallet,
       quantidade_produzida_pallet, unidade_produzida_pallet, enderecar_automaticamente,
       id_endereco_almoxarifado, pallet_distinto) VALUES
  (205101, 2051, 1451, 'A', 51, NULL, 'P', 1000, 'P', 1, 0, 0, 1, 451,  3,   'C', 0, NULL, 0),
  (205102, 2051, 1452, 'A', 52, NULL, 'P', 5000, 'P', 1, 0, 0, 1, NULL, 500, 'K', 1, 4501, 0),
  (205103, 2051, 1453, 'A', 53, NULL, 'P', 1000, 'P', 1, 0, 0, 1, NULL, 10,  'C', 0, NULL, 1);

-- ---------------------------------------------------------------- storage addresses
INSERT INTO kaldo_mat.endereco_almoxarifado (id_endereco_almoxarifado, id_camara, descricao, codigo_almoxarifado) VALUES
  (4501, 45, 'Câmara 45 - Rua A - Posição 01', 10),
  (4502, 45, 'Câmara 45 - Rua A - Posição 02', 10),
  (4601, 46, 'Câmara 46 - Rua A - Posição 01', 10);

-- ---------------------------------------------------------------- pallet labels (100 x 150 mm)
INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, tipo, id_idioma, sql,
       layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
SELECT l.id, l.descricao, 1, 1, 'ZPL', 1,
       $sql$SELECT /*PRG #8215*/ to_char(p.id_pallet, 'FM0000000000') AS "PALLET",
       pr.codigo_produto AS "CODIGO_PRODUTO",
       pr.descricao AS "DESCRICAO",
       CAST(count(le.id_lote_entrada) AS varchar) AS "CAIXAS",
       to_char(nvl(sum(le.peso), 0), 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_LIQUIDO",
       to_char(p.data_abertura, 'DD/MM/YYYY') AS "DATA_ABERTURA",
       e.razao_social AS "EMPRESA"
  FROM kaldo_pcp.pallet p
  LEFT JOIN kaldo_ven.produto pr ON pr.sequencial_produto = p.sequencial_produto
  LEFT JOIN kaldo_pcp.lote_entrada le ON le.id_pallet = p.id_pallet AND le.producao = 1
  LEFT JOIN kaldo_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA
 WHERE p.id_pallet = :ID_PALLET
 GROUP BY p.id_pallet, pr.codigo_produto, pr.descricao, p.data_abertura, e.razao_social$sql$,
       replace(t.zpl, '{{TITULO}}', l.titulo),
       replace(replace(t.zpl, '{{TITULO}}', l.titulo), '^PW800', '^PW1200'),
       replace(replace(t.zpl, '{{TITULO}}', l.titulo), '^PW800', '^PW2400')
  FROM (VALUES (451, 'Etiqueta pallet Fraldinha', 'PALLET FRALDINHA'),
               (452, 'Etiqueta pallet homogêneo', 'PALLET HOMOGÊNEO')) AS l(id, descricao, titulo)
 CROSS JOIN (SELECT $zpl$^XA
^CI28
^PW800
^LL1200
^LH0,0
^FO20,20^GB760,1160,4^FS
^FO40,40^A0N,34,34^FD<<EMPRESA>>^FS
^FO40,90^A0N,60,60^FD{{TITULO}}^FS
^FO20,170^GB760,4,4^FS
^FO40,200^A0N,70,70^FD<<CODIGO_PRODUTO>>^FS
^FO40,280^FB720,2,4,L^A0N,48,48^FD<<DESCRICAO>>^FS
^FO20,390^GB760,4,4^FS
^FO40,420^A0N,34,34^FDCaixas^FS
^FO380,405^A0N,70,70^FD<<CAIXAS>>^FS
^FO40,500^A0N,34,34^FDPeso Líquido^FS
^FO380,485^A0N,70,70^FD<<PESO_LIQUIDO>> kg^FS
^FO40,580^A0N,30,30^FDAbertura^FS
^FO380,575^A0N,40,40^FD<<DATA_ABERTURA>>^FS
^FO20,640^GB760,4,4^FS
^FO40,665^A0N,30,30^FDPallet^FS
^FO90,720^BY3,3,200^BCN,200,Y,N,N^FD<<PALLET>>^FS
^XZ$zpl$ AS zpl) AS t;

-- The homogeneous-pallet label of the plant.
UPDATE kaldo_pcp.parametros SET layout_pallet_homogeneo = 452 WHERE codigo_empresa = 1;
