-- Demo label layouts (100 x 150 mm box labels):
--   1 "Etiqueta caixa 100x150": ZPL template at 203, 300 and 600 dpi, the box label of
--     every demo product (their materials name it);
--   2 "Etiqueta caixa 100x150 (campos)": the same label as a field layout of records
--     and fields, printed for Lombo Suíno (its material names it);
--   3 "Etiqueta exportação Polônia": ZPL template at 203 dpi printed after the box
--     label of the export order item 201101 (Picanha Bovina), with the product name in
--     Polish carried as hexadecimal UTF-16LE text (<<UNICODE ...>>);
--   4 "Etiqueta caixa antiga (inativa)": an inactive field layout.
-- The data statements find the box by its number and name their columns with quoted
-- upper-case aliases, as the templates and fields write them.
SET search_path = "$user", public, oracle, pg_catalog;

UPDATE kaldo_ven.layout_exp
   SET descricao = 'Etiqueta caixa 100x150', ativo = 1, novo_layout = 1, tipo = 'ZPL', id_idioma = 1,
       sql = $sql$SELECT /*PRG #8214*/ le.numero_caixa AS "NUMERO_CAIXA",
       p.codigo_produto AS "CODIGO_PRODUTO",
       p.descricao AS "DESCRICAO",
       to_char(le.peso, 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_LIQUIDO",
       to_char(le.peso + nvl(le.tara_total, 0), 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_BRUTO",
       to_char(nvl(le.tara_total, 0), 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "TARA",
       to_char(le.data_producao, 'DD/MM/YYYY') AS "DATA_PRODUCAO",
       to_char(le.data_validade, 'DD/MM/YYYY') AS "DATA_VALIDADE",
       to_char(pl.numero_lote, 'FM000000') AS "LOTE",
       le.codigo_sif AS "SIF",
       e.razao_social AS "EMPRESA"
  FROM kaldo_pcp.lote_entrada le
  JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote
  LEFT JOIN kaldo_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA
 WHERE le.numero_caixa = :NUMERO_CAIXA$sql$,
       layout_etiqueta = $zpl$^XA
^CI28
^PW800
^LL1200
^LH0,0
^FO20,20^GB760,1160,4^FS
^FO40,40^A0N,34,34^FD<<EMPRESA>>^FS
^FO40,84^A0N,28,28^FDIndústria Brasileira^FS
^FO20,130^GB760,4,4^FS
^FO40,150^A0N,70,70^FD<<CODIGO_PRODUTO>>^FS
^FO40,230^FB720,2,4,L^A0N,48,48^FD<<DESCRICAO>>^FS
^FO20,340^GB760,4,4^FS
^FO40,370^A0N,34,34^FDPeso Líquido^FS
^FO380,355^A0N,70,70^FD<<PESO_LIQUIDO>> kg^FS
^FO40,450^A0N,30,30^FDPeso Bruto^FS
^FO380,445^A0N,40,40^FD<<PESO_BRUTO>> kg^FS
^FO40,505^A0N,30,30^FDTara^FS
^FO380,500^A0N,40,40^FD<<TARA>> kg^FS
^FO20,555^GB760,4,4^FS
^FO40,585^A0N,30,30^FDProdução^FS
^FO380,580^A0N,40,40^FD<<DATA_PRODUCAO>>^FS
^FO40,640^A0N,30,30^FDValidade^FS
^FO380,635^A0N,40,40^FD<<DATA_VALIDADE>>^FS
^FO40,695^A0N,30,30^FDLote^FS
^FO380,690^A0N,40,40^FD<<LOTE>>^FS
^FO40,750^A0N,30,30^FDS.I.F.^FS
^FO380,745^A0N,40,40^FD<<SIF>>^FS
^FO20,800^GB760,4,4^FS
^FO40,825^A0N,30,30^FDCaixa^FS
^FO90,880^BY3,3,200^BCN,200,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
       layout_etiqueta_300dpi = $zpl$^XA
^CI28
^PW1200
^LL1800
^LH0,0
^FO30,30^GB1140,1740,6^FS
^FO60,60^A0N,51,51^FD<<EMPRESA>>^FS
^FO60,126^A0N,42,42^FDIndústria Brasileira^FS
^FO30,195^GB1140,6,6^FS
^FO60,225^A0N,105,105^FD<<CODIGO_PRODUTO>>^FS
^FO60,345^FB1080,2,6,L^A0N,72,72^FD<<DESCRICAO>>^FS
^FO30,510^GB1140,6,6^FS
^FO60,555^A0N,51,51^FDPeso Líquido^FS
^FO570,532^A0N,105,105^FD<<PESO_LIQUIDO>> kg^FS
^FO60,675^A0N,45,45^FDPeso Bruto^FS
^FO570,668^A0N,60,60^FD<<PESO_BRUTO>> kg^FS
^FO60,758^A0N,45,45^FDTara^FS
^FO570,750^A0N,60,60^FD<<TARA>> kg^FS
^FO30,832^GB1140,6,6^FS
^FO60,878^A0N,45,45^FDProdução^FS
^FO570,870^A0N,60,60^FD<<DATA_PRODUCAO>>^FS
^FO60,960^A0N,45,45^FDValidade^FS
^FO570,952^A0N,60,60^FD<<DATA_VALIDADE>>^FS
^FO60,1042^A0N,45,45^FDLote^FS
^FO570,1035^A0N,60,60^FD<<LOTE>>^FS
^FO60,1125^A0N,45,45^FDS.I.F.^FS
^FO570,1118^A0N,60,60^FD<<SIF>>^FS
^FO30,1200^GB1140,6,6^FS
^FO60,1238^A0N,45,45^FDCaixa^FS
^FO135,1320^BY4,3,300^BCN,300,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
       layout_etiqueta_600dpi = $zpl$^XA
^CI28
^PW2400
^LL3600
^LH0,0
^FO60,60^GB2280,3480,12^FS
^FO120,120^A0N,102,102^FD<<EMPRESA>>^FS
^FO120,252^A0N,84,84^FDIndústria Brasileira^FS
^FO60,390^GB2280,12,12^FS
^FO120,450^A0N,210,210^FD<<CODIGO_PRODUTO>>^FS
^FO120,690^FB2160,2,12,L^A0N,144,144^FD<<DESCRICAO>>^FS
^FO60,1020^GB2280,12,12^FS
^FO120,1110^A0N,102,102^FDPeso Líquido^FS
^FO1140,1065^A0N,210,210^FD<<PESO_LIQUIDO>> kg^FS
^FO120,1350^A0N,90,90^FDPeso Bruto^FS
^FO1140,1335^A0N,120,120^FD<<PESO_BRUTO>> kg^FS
^FO120,1515^A0N,90,90^FDTara^FS
^FO1140,1500^A0N,120,120^FD<<TARA>> kg^FS
^FO60,1665^GB2280,12,12^FS
^FO120,1755^A0N,90,90^FDProdução^FS
^FO1140,1740^A0N,120,120^FD<<DATA_PRODUCAO>>^FS
^FO120,1920^A0N,90,90^FDValidade^FS
^FO1140,1905^A0N,120,120^FD<<DATA_VALIDADE>>^FS
^FO120,2085^A0N,90,90^FDLote^FS
^FO1140,2070^A0N,120,120^FD<<LOTE>>^FS
^FO120,2250^A0N,90,90^FDS.I.F.^FS
^FO1140,2235^A0N,120,120^FD<<SIF>>^FS
^FO60,2400^GB2280,12,12^FS
^FO120,2475^A0N,90,90^FDCaixa^FS
^FO270,2640^BY9,3,600^BCN,600,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$
 WHERE id_layout_exp = 1;

INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, tipo, id_idioma, sql) VALUES
  (2, 'Etiqueta caixa 100x150 (campos)', 1, 0, 'ZPL', 1,
   $sql$SELECT /*PRG #8214*/ le.numero_caixa AS "NUMERO_CAIXA",
       p.codigo_produto AS "CODIGO_PRODUTO",
       p.descricao AS "DESCRICAO",
       le.peso AS "PESO_LIQUIDO",
       le.peso + nvl(le.tara_total, 0) AS "PESO_BRUTO",
       nvl(le.tara_total, 0) AS "TARA",
       le.data_producao AS "DATA_PRODUCAO",
       le.data_validade AS "DATA_VALIDADE",
       pl.numero_lote AS "LOTE",
       le.codigo_sif AS "SIF",
       e.razao_social AS "EMPRESA"
  FROM kaldo_pcp.lote_entrada le
  JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote
  LEFT JOIN kaldo_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA
 WHERE le.numero_caixa = :NUMERO_CAIXA$sql$),
  (3, 'Etiqueta exportação Polônia', 1, 1, 'ZPL', 3,
   $sql$SELECT /*PRG #8214*/ le.numero_caixa AS "NUMERO_CAIXA",
       d.descricao AS "DESTINO",
       ov.descricao AS "PEDIDO",
       -- product names in Polish, hexadecimal UTF-16LE
       CASE p.codigo_produto
         WHEN '1001' THEN '50006900630061006E0068006100200077006F0042016F007700610020006300680042016F0064007A006F006E006100'
       END AS "DESCRICAO_PL",
       to_char(le.peso, 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_LIQUIDO",
       to_char(le.data_validade, 'DD.MM.YYYY') AS "DATA_VALIDADE",
       le.codigo_sif AS "SIF"
  FROM kaldo_pcp.lote_entrada le
  JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN kaldo_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = :ID_ITEM_TABELA_PCP
  LEFT JOIN kaldo_ven.ordem_venda ov ON ov.id_ordem_venda = i.id_ordem_venda
  LEFT JOIN kaldo_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate
 WHERE le.numero_caixa = :NUMERO_CAIXA$sql$),
  (4, 'Etiqueta caixa antiga (inativa)', 0, 0, 'ZPL', 1,
   $sql$SELECT /*PRG #8214*/ le.numero_caixa AS "NUMERO_CAIXA"
  FROM kaldo_pcp.lote_entrada le
 WHERE le.numero_caixa = :NUMERO_CAIXA$sql$);

UPDATE kaldo_ven.layout_exp SET layout_etiqueta = $zpl$^XA
^CI28
^PW800
^LL1200
^LH0,0
^FO20,20^GB760,700,4^FS
^FO40,45^A0N,40,40^FDDestino: <<DESTINO>>^FS
^FO40,100^A0N,30,30^FD<<PEDIDO>>^FS
^FO20,150^GB760,4,4^FS
^FO40,180^FB720,2,4,L^A0N,48,48^FD<<UNICODE DESCRICAO_PL>>^FS
^FO40,300^A0N,34,34^FDMasa netto: <<PESO_LIQUIDO>> kg^FS
^FO40,350^A0N,34,34^FDNajlepiej spożyć przed: <<DATA_VALIDADE>>^FS
^FO40,400^A0N,34,34^FDWeterynaryjny nr: <<SIF>>^FS
^FO90,470^BY3,3,160^BCN,160,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$
 WHERE id_layout_exp = 3;

-- Records of the field layouts: id layout * 100 + ordem; fields: record * 10 + ordem.
INSERT INTO kaldo_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
  (201, 2, 1, 0),
  (202, 2, 2, 0),
  (203, 2, 3, 0),
  (204, 2, 4, 0),
  (205, 2, 5, 0),
  (206, 2, 6, 0),
  (207, 2, 7, 0),
  (208, 2, 8, 0),
  (209, 2, 9, 0),
  (210, 2, 10, 0),
  (211, 2, 11, 0),
  (212, 2, 12, 0),
  (213, 2, 13, 0),
  (214, 2, 14, 0),
  (215, 2, 15, 0),
  (216, 2, 16, 1),
  (217, 2, 17, 0),
  (218, 2, 18, 0),
  (219, 2, 19, 0),
  (220, 2, 20, 0),
  (401, 4, 1, 0),
  (402, 4, 2, 0),
  (403, 4, 3, 0);

INSERT INTO kaldo_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo,
       formato, tamanho, elimina_espaco_vazio, nome) VALUES
  (2011, 201, 1, 'C', '^XA^CI27^PW800^LL1200^LH0,0', NULL, NULL, 0, NULL),
  (2021, 202, 1, 'C', '^FO20,20^GB760,1160,4^FS', NULL, NULL, 0, NULL),
  (2031, 203, 1, 'C', '^FO40,40^A0N,34,34^FD', NULL, NULL, 0, NULL),
  (2032, 203, 2, 'V', 'EMPRESA', NULL, NULL, 0, 'EMPRESA'),
  (2033, 203, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2041, 204, 1, 'C', '^FO40,84^A0N,28,28^FDIndústria Brasileira^FS', NULL, NULL, 0, NULL),
  (2051, 205, 1, 'C', '^FO20,130^GB760,4,4^FS', NULL, NULL, 0, NULL),
  (2061, 206, 1, 'C', '^FO40,150^A0N,70,70^FD', NULL, NULL, 0, NULL),
  (2062, 206, 2, 'V', 'CODIGO_PRODUTO', NULL, NULL, 0, 'CODIGO_PRODUTO'),
  (2063, 206, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2071, 207, 1, 'C', '^FO40,230^FB720,2,4,L^A0N,48,48^FD', NULL, NULL, 0, NULL),
  (2072, 207, 2, 'V', 'DESCRICAO', NULL, NULL, 0, 'DESCRICAO'),
  (2073, 207, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2081, 208, 1, 'C', '^FO20,340^GB760,4,4^FS', NULL, NULL, 0, NULL),
  (2091, 209, 1, 'C', '^FO40,370^A0N,34,34^FDPeso Líquido^FS', NULL, NULL, 0, NULL),
  (2101, 210, 1, 'C', '^FO380,355^A0N,70,70^FD', NULL, NULL, 0, NULL),
  (2102, 210, 2, 'V', 'PESO_LIQUIDO', 'FM999990D000', NULL, 0, 'PESO_LIQUIDO'),
  (2103, 210, 3, 'C', ' kg^FS', NULL, NULL, 0, NULL),
  (2111, 211, 1, 'C', '^FO40,450^A0N,30,30^FDPeso Bruto^FS^FO380,445^A0N,40,40^FD', NULL, NULL, 0, NULL),
  (2112, 211, 2, 'V', 'PESO_BRUTO', 'FM999990D000', NULL, 0, 'PESO_BRUTO'),
  (2113, 211, 3, 'C', ' kg^FS', NULL, NULL, 0, NULL),
  (2121, 212, 1, 'C', '^FO40,505^A0N,30,30^FDTara^FS^FO380,500^A0N,40,40^FD', NULL, NULL, 0, NULL),
  (2122, 212, 2, 'V', 'TARA', 'FM999990D000', NULL, 0, 'TARA'),
  (2123, 212, 3, 'C', ' kg^FS', NULL, NULL, 0, NULL),
  (2131, 213, 1, 'C', '^FO20,555^GB760,4,4^FS', NULL, NULL, 0, NULL),
  (2141, 214, 1, 'C', '^FO40,585^A0N,30,30^FDProdução^FS^FO380,580^A0N,40,40^FD', NULL, NULL, 0, NULL),
  (2142, 214, 2, 'V', 'DATA_PRODUCAO', 'DD/MM/YYYY', NULL, 0, 'DATA_PRODUCAO'),
  (2143, 214, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2151, 215, 1, 'C', '^FO40,640^A0N,30,30^FDValidade^FS^FO380,635^A0N,40,40^FD', NULL, NULL, 0, NULL),
  (2152, 215, 2, 'V', 'DATA_VALIDADE', 'DD/MM/YYYY', NULL, 0, 'DATA_VALIDADE'),
  (2153, 215, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2161, 216, 1, 'C', '^FO40,695^A0N,30,30^FDLote^FS^FO380,690^A0N,40,40^FD', NULL, 52, 0, NULL),
  (2162, 216, 2, 'V', 'LOTE', 'FM000000', 6, 0, 'LOTE'),
  (2163, 216, 3, 'C', '^FS', NULL, 3, 0, NULL),
  (2171, 217, 1, 'C', '^FO40,750^A0N,30,30^FDS.I.F.^FS^FO380,745^A0N,40,40^FD', NULL, NULL, 0, NULL),
  (2172, 217, 2, 'V', 'SIF', NULL, NULL, 1, 'SIF'),
  (2173, 217, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2181, 218, 1, 'C', '^FO20,800^GB760,4,4^FS^FO40,825^A0N,30,30^FDCaixa^FS', NULL, NULL, 0, NULL),
  (2191, 219, 1, 'C', '^FO90,880^BY3,3,200^BCN,200,Y,N,N^FD', NULL, NULL, 0, NULL),
  (2192, 219, 2, 'V', 'NUMERO_CAIXA', NULL, NULL, 0, 'NUMERO_CAIXA'),
  (2193, 219, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (2201, 220, 1, 'C', '^XZ', NULL, NULL, 0, NULL),
  (4011, 401, 1, 'C', '^XA^CI27^PW800^LL1200', NULL, NULL, 0, NULL),
  (4021, 402, 1, 'C', '^FO60,60^A0N,50,50^FD', NULL, NULL, 0, NULL),
  (4022, 402, 2, 'V', 'NUMERO_CAIXA', NULL, NULL, 0, 'NUMERO_CAIXA'),
  (4023, 402, 3, 'C', '^FS', NULL, NULL, 0, NULL),
  (4031, 403, 1, 'C', '^XZ', NULL, NULL, 0, NULL);

-- Lombo Suíno prints the field layout; the export item of Picanha a second label.
UPDATE kaldo_mat.material SET id_layout_exp = 2 WHERE codigo_material = 2002;
UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp_secundario = 3 WHERE id_item_tabela_pcp = 201101;
