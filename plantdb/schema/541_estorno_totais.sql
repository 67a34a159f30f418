-- A reversed box counts in no running total of the production records: its order
-- item's boxes, pieces and weight (what the label checks and the item's quantity read)
-- and its traced origin's weight drop in the very transaction that sets its estorno,
-- and come back should the reversal be undone. The function and trigger of the totals
-- are taken over here with that one condition; everything else is as they were made.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE OR REPLACE FUNCTION kaldo_pcp.lote_entrada_total() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND coalesce(OLD.estorno, 0) = 0 THEN
    PERFORM kaldo_pcp.lote_entrada_total_soma(OLD.id_tabela_pcp, OLD.sequencial_produto, OLD.id_item_tabela_pcp,
              -1, OLD.quantidade, OLD.peso, OLD.id_rastreio_origem, OLD.id_item_recepcao_produto,
              OLD.id_item_lote_devolucao);
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') AND coalesce(NEW.estorno, 0) = 0 THEN
    PERFORM kaldo_pcp.lote_entrada_total_soma(NEW.id_tabela_pcp, NEW.sequencial_produto, NEW.id_item_tabela_pcp,
              1, NEW.quantidade, NEW.peso, NEW.id_rastreio_origem, NEW.id_item_recepcao_produto,
              NEW.id_item_lote_devolucao);
  END IF;
  RETURN NULL;
END $$;

DO $$
DECLARE
  v_estorno int2;
BEGIN
  SELECT a.attnum INTO v_estorno FROM pg_attribute a
   WHERE a.attrelid = CAST('kaldo_pcp.lote_entrada' AS regclass) AND a.attname = 'estorno';
  IF NOT EXISTS (SELECT 1 FROM pg_trigger t
                  WHERE t.tgname = 'lote_entrada_total'
                    AND t.tgrelid = CAST('kaldo_pcp.lote_entrada' AS regclass)
                    AND v_estorno = ANY (CAST(t.tgattr AS int2[]))) THEN
    -- Counted again without the boxes reversed so far, under the lock that makes
    -- every later record wait for the trigger.
    LOCK TABLE kaldo_pcp.lote_entrada IN SHARE ROW EXCLUSIVE MODE;
    DROP TRIGGER IF EXISTS lote_entrada_total ON kaldo_pcp.lote_entrada;
    DELETE FROM kaldo_pcp.lote_entrada_total;
    DELETE FROM kaldo_pcp.lote_entrada_total_rastreio;
    INSERT INTO kaldo_pcp.lote_entrada_total
    SELECT id_tabela_pcp, coalesce(sequencial_produto, 0), coalesce(id_item_tabela_pcp, 0),
           count(*), coalesce(sum(quantidade), 0), coalesce(sum(peso), 0)
      FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp IS NOT NULL AND coalesce(estorno, 0) = 0
     GROUP BY 1, 2, 3;
    INSERT INTO kaldo_pcp.lote_entrada_total_rastreio
    SELECT id_rastreio_origem,
           coalesce(sum(CASE WHEN id_item_recepcao_produto IS NOT NULL THEN peso END), 0),
           coalesce(sum(CASE WHEN id_item_recepcao_produto IS NULL AND id_tabela_pcp IS NOT NULL
                              AND id_item_lote_devolucao IS NULL THEN peso END), 0)
      FROM kaldo_pcp.lote_entrada WHERE id_rastreio_origem IS NOT NULL AND coalesce(estorno, 0) = 0
     GROUP BY 1;
    CREATE TRIGGER lote_entrada_total
      AFTER INSERT OR DELETE OR UPDATE OF id_tabela_pcp, sequencial_produto, id_item_tabela_pcp, quantidade, peso,
                                         id_rastreio_origem, id_item_recepcao_produto, id_item_lote_devolucao, estorno
      ON kaldo_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION kaldo_pcp.lote_entrada_total();
  END IF;
END $$;
