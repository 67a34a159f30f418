-- Running totals of the production records, kept by the records' own statements.
--
-- The label checks of every box sum an order's boxes (pieces per product, boxes and
-- weight per item, the weight traced to a receipt). Summed from lote_entrada their
-- time grows with the order; read from these rows it does not. A row changes in the
-- transaction that records, reverses or moves the box, so a box that rolls back
-- leaves no trace here, and two stations adding to the same row wait for each other
-- on that row (INSERT ... ON CONFLICT DO UPDATE), never losing an addition.
SET search_path = "$user", public, oracle, pg_catalog;

-- Per order, product and item (0 where the record has none).
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_total (
  id_tabela_pcp       numeric NOT NULL,
  sequencial_produto  numeric NOT NULL,
  id_item_tabela_pcp  numeric NOT NULL,
  caixas              numeric NOT NULL DEFAULT 0,
  quantidade          numeric NOT NULL DEFAULT 0,
  peso                numeric NOT NULL DEFAULT 0,
  PRIMARY KEY (id_tabela_pcp, sequencial_produto, id_item_tabela_pcp)
);

-- Per traced origin: weight received (records of the receipt item) and produced
-- (records of an order that are not returns).
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_total_rastreio (
  id_rastreio_origem  numeric PRIMARY KEY,
  recepcionado        numeric NOT NULL DEFAULT 0,
  produzido           numeric NOT NULL DEFAULT 0
);

CREATE OR REPLACE FUNCTION kaldo_pcp.lote_entrada_total_soma(
    p_ordem numeric, p_produto numeric, p_item numeric, p_caixas numeric, p_quantidade numeric, p_peso numeric,
    p_rastreio numeric, p_recepcao numeric, p_devolucao numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_ordem IS NOT NULL THEN
    INSERT INTO kaldo_pcp.lote_entrada_total AS t
           (id_tabela_pcp, sequencial_produto, id_item_tabela_pcp, caixas, quantidade, peso)
    VALUES (p_ordem, coalesce(p_produto, 0), coalesce(p_item, 0), p_caixas,
            coalesce(p_quantidade, 0) * sign(p_caixas), coalesce(p_peso, 0) * sign(p_caixas))
    ON CONFLICT (id_tabela_pcp, sequencial_produto, id_item_tabela_pcp) DO UPDATE
       SET caixas = t.caixas + excluded.caixas,
           quantidade = t.quantidade + excluded.quantidade,
           peso = t.peso + excluded.peso;
  END IF;
  IF p_rastreio IS NOT NULL THEN
    INSERT INTO kaldo_pcp.lote_entrada_total_rastreio AS t (id_rastreio_origem, recepcionado, produzido)
    VALUES (p_rastreio,
            CASE WHEN p_recepcao IS NOT NULL THEN coalesce(p_peso, 0) * sign(p_caixas) ELSE 0 END,
            CASE WHEN p_recepcao IS NULL AND p_ordem IS NOT NULL AND p_devolucao IS NULL
                 THEN coalesce(p_peso, 0) * sign(p_caixas) ELSE 0 END)
    ON CONFLICT (id_rastreio_origem) DO UPDATE
       SET recepcionado = t.recepcionado + excluded.recepcionado,
           produzido = t.produzido + excluded.produzido;
  END IF;
END $$;

CREATE OR REPLACE FUNCTION kaldo_pcp.lote_entrada_total() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    PERFORM kaldo_pcp.lote_entrada_total_soma(OLD.id_tabela_pcp, OLD.sequencial_produto, OLD.id_item_tabela_pcp,
              -1, OLD.quantidade, OLD.peso, OLD.id_rastreio_origem, OLD.id_item_recepcao_produto,
              OLD.id_item_lote_devolucao);
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') THEN
    PERFORM kaldo_pcp.lote_entrada_total_soma(NEW.id_tabela_pcp, NEW.sequencial_produto, NEW.id_item_tabela_pcp,
              1, NEW.quantidade, NEW.peso, NEW.id_rastreio_origem, NEW.id_item_recepcao_produto,
              NEW.id_item_lote_devolucao);
  END IF;
  RETURN NULL;
END $$;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'lote_entrada_total'
                    AND tgrelid = 'kaldo_pcp.lote_entrada'::regclass) THEN
    -- Rows recorded before the totals existed are counted once, under the same lock
    -- that makes every later record wait for the trigger.
    LOCK TABLE kaldo_pcp.lote_entrada IN SHARE ROW EXCLUSIVE MODE;
    DELETE FROM kaldo_pcp.lote_entrada_total;
    DELETE FROM kaldo_pcp.lote_entrada_total_rastreio;
    INSERT INTO kaldo_pcp.lote_entrada_total
    SELECT id_tabela_pcp, coalesce(sequencial_produto, 0), coalesce(id_item_tabela_pcp, 0),
           count(*), coalesce(sum(quantidade), 0), coalesce(sum(peso), 0)
      FROM kaldo_pcp.lote_entrada WHERE id_tabela_pcp IS NOT NULL
     GROUP BY 1, 2, 3;
    INSERT INTO kaldo_pcp.lote_entrada_total_rastreio
    SELECT id_rastreio_origem,
           coalesce(sum(CASE WHEN id_item_recepcao_produto IS NOT NULL THEN peso END), 0),
           coalesce(sum(CASE WHEN id_item_recepcao_produto IS NULL AND id_tabela_pcp IS NOT NULL
                              AND id_item_lote_devolucao IS NULL THEN peso END), 0)
      FROM kaldo_pcp.lote_entrada WHERE id_rastreio_origem IS NOT NULL
     GROUP BY 1;
    CREATE TRIGGER lote_entrada_total
      AFTER INSERT OR DELETE OR UPDATE OF id_tabela_pcp, sequencial_produto, id_item_tabela_pcp, quantidade, peso,
                                         id_rastreio_origem, id_item_recepcao_produto, id_item_lote_devolucao
      ON kaldo_pcp.lote_entrada FOR EACH ROW EXECUTE FUNCTION kaldo_pcp.lote_entrada_total();
  END IF;
END $$;

-- The deboning weighings of an order's production orders, per product: the heads
-- that entered (remaining pieces) and the weight that may return (return balance).
CREATE TABLE IF NOT EXISTS kaldo_pec.pesagem_desossa_total (
  id_ordem_producao   numeric NOT NULL,
  sequencial_produto  numeric NOT NULL,
  pesagens            numeric NOT NULL DEFAULT 0,
  peso                numeric NOT NULL DEFAULT 0,
  PRIMARY KEY (id_ordem_producao, sequencial_produto)
);

CREATE OR REPLACE FUNCTION kaldo_pec.pesagem_desossa_total() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.id_ordem_producao IS NOT NULL THEN
    UPDATE kaldo_pec.pesagem_desossa_total
       SET pesagens = pesagens - 1, peso = peso - coalesce(OLD.peso, 0)
     WHERE id_ordem_producao = OLD.id_ordem_producao
       AND sequencial_produto = coalesce(OLD.sequencial_produto, 0);
  END IF;
  IF TG_OP IN ('UPDATE', 'INSERT') AND NEW.id_ordem_producao IS NOT NULL THEN
    INSERT INTO kaldo_pec.pesagem_desossa_total AS t (id_ordem_producao, sequencial_produto, pesagens, peso)
    VALUES (NEW.id_ordem_producao, coalesce(NEW.sequencial_produto, 0), 1, coalesce(NEW.peso, 0))
    ON CONFLICT (id_ordem_producao, sequencial_produto) DO UPDATE
       SET pesagens = t.pesagens + 1, peso = t.peso + excluded.peso;
  END IF;
  RETURN NULL;
END $$;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'pesagem_desossa_total'
                    AND tgrelid = 'kaldo_pec.pesagem_desossa'::regclass) THEN
    LOCK TABLE kaldo_pec.pesagem_desossa IN SHARE ROW EXCLUSIVE MODE;
    DELETE FROM kaldo_pec.pesagem_desossa_total;
    INSERT INTO kaldo_pec.pesagem_desossa_total
    SELECT id_ordem_producao, coalesce(sequencial_produto, 0), count(*), coalesce(sum(peso), 0)
      FROM kaldo_pec.pesagem_desossa WHERE id_ordem_producao IS NOT NULL
     GROUP BY 1, 2;
    CREATE TRIGGER pesagem_desossa_total
      AFTER INSERT OR DELETE OR UPDATE OF id_ordem_producao, sequencial_produto, peso
      ON kaldo_pec.pesagem_desossa FOR EACH ROW EXECUTE FUNCTION kaldo_pec.pesagem_desossa_total();
  END IF;
END $$;
