-- Demo layout 5 "Etiqueta caixa 100x150 com lote de abate": the box label of layout 1
-- with the box's slaughter lots (their sequences, as the operator enters them) and
-- slaughter date, printed for the items of order 2001, whose line puts the slaughter
-- lot on the label.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, tipo, id_idioma, sql,
       layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES
  (5, 'Etiqueta caixa 100x150 com lote de abate', 1, 1, 'ZPL', 1,
   $sql$SELECT /*PRG #8214*/ le.numero_caixa AS "NUMERO_CAIXA",
       p.codigo_produto AS "CODIGO_PRODUTO",
       p.descricao AS "DESCRICAO",
       to_char(le.peso, 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_LIQUIDO",
       to_char(le.peso + nvl(le.tara_total, 0), 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "PESO_BRUTO",
       to_char(nvl(le.tara_total, 0), 'FM999990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "TARA",
       to_char(le.data_producao, 'DD/MM/YYYY') AS "DATA_PRODUCAO",
       to_char(le.data_validade, 'DD/MM/YYYY') AS "DATA_VALIDADE",
       to_char(pl.numero_lote, 'FM000000') AS "LOTE",
       le.codigo_sif AS "SIF",
       e.razao_social AS "EMPRESA",
       ab.lotes AS "LOTE_ABATE",
       CASE WHEN ab.primeiro = ab.ultimo THEN to_char(ab.primeiro, 'DD/MM/YYYY')
            ELSE to_char(ab.primeiro, 'DD/MM/YYYY') || ' a ' || to_char(ab.ultimo, 'DD/MM/YYYY') END AS "DATA_ABATE"
  FROM kaldo_pcp.lote_entrada le
  JOIN kaldo_ven.produto p ON p.sequencial_produto = le.sequencial_produto
  LEFT JOIN kaldo_pcp.parametro_lote pl ON pl.id_parametro_lote = le.id_parametro_lote
  LEFT JOIN kaldo_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA
  LEFT JOIN LATERAL (SELECT string_agg(to_char(la.sequencia, 'FM9999999990'), ', ' ORDER BY la.sequencia) lotes,
                            min(trunc(la.data_abate)) primeiro, max(trunc(la.data_abate)) ultimo
                       FROM kaldo_pcp.lote_entrada_lote_abate lla
                       JOIN kaldo_pec.lote_abate la ON la.id_lote_abate = lla.id_lote_abate
                      WHERE lla.id_lote_entrada = le.id_lote_entrada) ab ON true
 WHERE le.numero_caixa = :NUMERO_CAIXA$sql$,
   $zpl$^XA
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
^FO40,575^A0N,30,30^FDProdução^FS
^FO380,570^A0N,40,40^FD<<DATA_PRODUCAO>>^FS
^FO40,625^A0N,30,30^FDValidade^FS
^FO380,620^A0N,40,40^FD<<DATA_VALIDADE>>^FS
^FO40,675^A0N,30,30^FDLote^FS
^FO380,670^A0N,40,40^FD<<LOTE>>^FS
^FO40,725^A0N,30,30^FDS.I.F.^FS
^FO380,720^A0N,40,40^FD<<SIF>>^FS
^FO40,775^A0N,30,30^FDLote Abate^FS
^FO380,770^FB380,1,0,L^A0N,40,40^FD<<LOTE_ABATE>>^FS
^FO40,825^A0N,30,30^FDData Abate^FS
^FO380,820^FB380,1,0,L^A0N,40,40^FD<<DATA_ABATE>>^FS
^FO20,870^GB760,4,4^FS
^FO90,895^BY3,3,200^BCN,200,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
   $zpl$^XA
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
^FO60,862^A0N,45,45^FDProdução^FS
^FO570,855^A0N,60,60^FD<<DATA_PRODUCAO>>^FS
^FO60,938^A0N,45,45^FDValidade^FS
^FO570,930^A0N,60,60^FD<<DATA_VALIDADE>>^FS
^FO60,1012^A0N,45,45^FDLote^FS
^FO570,1005^A0N,60,60^FD<<LOTE>>^FS
^FO60,1088^A0N,45,45^FDS.I.F.^FS
^FO570,1080^A0N,60,60^FD<<SIF>>^FS
^FO60,1162^A0N,45,45^FDLote Abate^FS
^FO570,1155^FB570,1,0,L^A0N,60,60^FD<<LOTE_ABATE>>^FS
^FO60,1238^A0N,45,45^FDData Abate^FS
^FO570,1230^FB570,1,0,L^A0N,60,60^FD<<DATA_ABATE>>^FS
^FO30,1305^GB1140,6,6^FS
^FO135,1342^BY4,3,300^BCN,300,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$,
   $zpl$^XA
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
^FO120,1725^A0N,90,90^FDProdução^FS
^FO1140,1710^A0N,120,120^FD<<DATA_PRODUCAO>>^FS
^FO120,1875^A0N,90,90^FDValidade^FS
^FO1140,1860^A0N,120,120^FD<<DATA_VALIDADE>>^FS
^FO120,2025^A0N,90,90^FDLote^FS
^FO1140,2010^A0N,120,120^FD<<LOTE>>^FS
^FO120,2175^A0N,90,90^FDS.I.F.^FS
^FO1140,2160^A0N,120,120^FD<<SIF>>^FS
^FO120,2325^A0N,90,90^FDLote Abate^FS
^FO1140,2310^FB1140,1,0,L^A0N,120,120^FD<<LOTE_ABATE>>^FS
^FO120,2475^A0N,90,90^FDData Abate^FS
^FO1140,2460^FB1140,1,0,L^A0N,120,120^FD<<DATA_ABATE>>^FS
^FO60,2610^GB2280,12,12^FS
^FO270,2685^BY9,3,600^BCN,600,Y,N,N^FD<<NUMERO_CAIXA>>^FS
^XZ$zpl$)
ON CONFLICT (id_layout_exp) DO NOTHING;

-- The items of order 2001 that print the plain box label print this one.
UPDATE kaldo_pcp.item_tabela_pcp SET id_layout_exp = 5 WHERE id_tabela_pcp = 2001 AND id_layout_exp = 1;
