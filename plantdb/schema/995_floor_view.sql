-- The floor view's own role: it logs in (its password comes from the installation,
-- ALTER ROLE "KALDO_VIEWER" PASSWORD ...) and may read exactly what the supervisor's
-- page shows, nothing else. Its sessions are read-only besides.
-- Also the indexes of the page's lookups on the growing tables.
SET search_path = "$user", public, oracle, pg_catalog;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KALDO_VIEWER') THEN
    CREATE ROLE "KALDO_VIEWER" LOGIN;
  END IF;
END $$;
ALTER ROLE "KALDO_VIEWER" SET default_transaction_read_only = on;

GRANT USAGE ON SCHEMA kaldo, kaldo_pcp, kaldo_ven TO "KALDO_VIEWER";
-- sysdate() reads the pinned clock of tests.
GRANT SELECT ON kaldo.relogio_fixo TO "KALDO_VIEWER";
GRANT SELECT ON kaldo_pcp.linha_producao, kaldo_pcp.parametros, kaldo_pcp.turno, kaldo_pcp.parametro_balanca,
                kaldo_pcp.tabela_pcp, kaldo_pcp.item_tabela_pcp, kaldo_pcp.lote_entrada,
                kaldo_pcp.lote_entrada_nao_impressa, kaldo_ven.produto
  TO "KALDO_VIEWER";
-- Stoppages and printer states when this plant database has them.
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['kaldo_pcp.controle_parada_producao', 'kaldo_pcp.estado_impressora'] LOOP
    IF to_regclass(t) IS NOT NULL THEN
      EXECUTE format('GRANT SELECT ON %s TO "KALDO_VIEWER"', t);
    END IF;
  END LOOP;
END $$;

-- A line's boxes of the shift and of the last hours, with their weight.
CREATE INDEX IF NOT EXISTS lote_entrada_linha_etiqueta
  ON kaldo_pcp.lote_entrada (id_linha_producao, data_etiqueta) INCLUDE (peso);
-- A station's latest box.
CREATE INDEX IF NOT EXISTS lote_entrada_terminal_etiqueta
  ON kaldo_pcp.lote_entrada (nome_terminal, data_etiqueta DESC NULLS LAST, id_lote_entrada DESC);
-- The boxes taken out again since a moment, newest first.
CREATE INDEX IF NOT EXISTS lote_entrada_nao_impressa_data
  ON kaldo_pcp.lote_entrada_nao_impressa (data_criacao, id_lote_entrada_nao_impressa);
