-- Reversal of a labelled box: the state of the production record the label window and
-- the reversal read, the motives of reversals and second copies, the barcode layouts a
-- reader's reading is decoded by, the pending reversal requests of the approval
-- workflow, and the package functions the station calls.
--   A reversed box keeps its row with estorno = 1 and producao = 0: it leaves the label
--   list, the balance, its pallet's count and every total that counts producao = 1.
SET search_path = "$user", public, oracle, pg_catalog;

ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS estorno                    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS bloqueado                  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS expedido                   numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS segunda_via                numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cancelado                  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_lote_anterior           numeric,
  ADD COLUMN IF NOT EXISTS id_item_pedido_lote        numeric,
  ADD COLUMN IF NOT EXISTS id_item_lote_devolucao     numeric,
  ADD COLUMN IF NOT EXISTS id_item_recepcao_produto   numeric,
  ADD COLUMN IF NOT EXISTS usuario_criacao            varchar(128),
  ADD COLUMN IF NOT EXISTS id_motivo_estorno          numeric,
  ADD COLUMN IF NOT EXISTS usuario_estorno            varchar(128),
  ADD COLUMN IF NOT EXISTS data_estorno               timestamp(0);

-- The station origin of an order (its items and lot parameters carry one too).
ALTER TABLE kaldo_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS origem varchar(1);

-- Motives an operator picks.
CREATE TABLE IF NOT EXISTS kaldo_pcp.motivo_estorno_producao (
  id_motivo_estorno_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.motivo_estorno_producao
  ADD COLUMN IF NOT EXISTS descricao  varchar(100);

CREATE TABLE IF NOT EXISTS kaldo_pcp.motivo_segunda_via (
  id_motivo_segunda_via  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.motivo_segunda_via
  ADD COLUMN IF NOT EXISTS descricao  varchar(100);

-- The pre-label a box was produced from, and the internal labels read into it, are
-- created with the records that follow a box; repeated so this file stands alone.
ALTER TABLE kaldo_pcp.producao_automatica
  ADD COLUMN IF NOT EXISTS id_pre_etiqueta  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric,
  ADD COLUMN IF NOT EXISTS mensagem_erro    varchar(4000);
ALTER TABLE kaldo_pcp.etiqueta_interna
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric;

-- Fabrication processes a box went through (the station records none of its own; the
-- reversal removes them).
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_lote_entrada_processo_fabricacao;
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_processo_fabricacao (
  id_lote_entrada_processo_fabricacao  numeric PRIMARY KEY
    DEFAULT nextval('kaldo_pcp.sq_lote_entrada_processo_fabricacao')
);
ALTER TABLE kaldo_pcp.lote_entrada_processo_fabricacao
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric,
  ADD COLUMN IF NOT EXISTS id_processo      numeric,
  ADD COLUMN IF NOT EXISTS data_criacao     timestamp(0);
CREATE INDEX IF NOT EXISTS lote_entrada_processo_fabricacao_caixa
  ON kaldo_pcp.lote_entrada_processo_fabricacao (id_lote_entrada);

-- Barcode layouts: a reading of campo_chave characters holds each item's column at
-- posicao (1-based) over qtd_digitos characters.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_codigo_barras (
  id_parametro_codigo_barras  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametro_codigo_barras
  ADD COLUMN IF NOT EXISTS descricao   varchar(100),
  ADD COLUMN IF NOT EXISTS campo_chave numeric;
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_parametro_codigo_barras (
  id_item_parametro_codigo_barras  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_parametro_codigo_barras
  ADD COLUMN IF NOT EXISTS id_parametro_codigo_barras  numeric,
  ADD COLUMN IF NOT EXISTS coluna_relacionada          varchar(60),
  ADD COLUMN IF NOT EXISTS posicao                     numeric,
  ADD COLUMN IF NOT EXISTS qtd_digitos                 numeric;
CREATE INDEX IF NOT EXISTS item_parametro_codigo_barras_parametro
  ON kaldo_pcp.item_parametro_codigo_barras (id_parametro_codigo_barras);

-- Reversals waiting for approval: one pending request a box.
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_solicitacao_estorno_producao;
CREATE TABLE IF NOT EXISTS kaldo_pcp.solicitacao_estorno_producao (
  id_solicitacao_estorno_producao  numeric PRIMARY KEY
    DEFAULT nextval('kaldo_pcp.sq_solicitacao_estorno_producao')
);
ALTER TABLE kaldo_pcp.solicitacao_estorno_producao
  ADD COLUMN IF NOT EXISTS id_lote_entrada    numeric NOT NULL,
  ADD COLUMN IF NOT EXISTS id_motivo_estorno  numeric,
  ADD COLUMN IF NOT EXISTS situacao           varchar(1) DEFAULT 'P',  -- P pending, A approved, R refused
  ADD COLUMN IF NOT EXISTS usuario_criacao    varchar(128) DEFAULT CURRENT_USER,
  ADD COLUMN IF NOT EXISTS data_criacao       timestamp(0) DEFAULT sysdate();
CREATE UNIQUE INDEX IF NOT EXISTS solicitacao_estorno_producao_pendente
  ON kaldo_pcp.solicitacao_estorno_producao (id_lote_entrada) WHERE situacao = 'P';

CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;

-- The approval workflow is on when the configuration value, read as a number, is not
-- 0; null, empty and any text that is no number ("N") are off.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.utiliza_wf_producao() RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text;
BEGIN
  SELECT trim(c.utiliza_wf_producao) INTO v FROM kaldo.config_kaldo c LIMIT 1;
  IF v IS NULL OR v !~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$' THEN
    RETURN false;
  END IF;
  RETURN CAST(replace(v, ',', '.') AS numeric) <> 0;
END $$;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.apagar_processos_fabricacao(p_id_lote_entrada numeric)
RETURNS void LANGUAGE sql AS $$
  DELETE FROM kaldo_pcp.lote_entrada_processo_fabricacao WHERE id_lote_entrada = p_id_lote_entrada;
$$;

-- The item of a box just reversed, when that box had closed it: an item closed once it
-- reached its quantity (by the station, or by the label check with its tolerance) is
-- open again when the reversal takes it back within quantity and tolerance, so that
-- the replacement box can be made. The order must still be open; an item closed by
-- hand short of its quantity stays closed. `p_caixa` is what the box counted (1 for
-- items in units, else its weight). Runs in the reversal's transaction, under a lock
-- on the item (item before order, as the station closes them).
CREATE OR REPLACE FUNCTION pkg_lote_entrada.reabre_item_estornado(p_id_item_tabela_pcp numeric,
                                                                  p_sequencial_produto numeric,
                                                                  p_caixa numeric)
RETURNS boolean LANGUAGE plpgsql AS $$
DECLARE
  it record;
  v_ordem varchar;
  v_depois numeric;
BEGIN
  SELECT i.id_tabela_pcp, i.situacao, nvl(i.quantidade_produzir, 0) quantidade_produzir,
         nvl(i.quantidade_produzir, 0) + nvl(i.quantidade_produzir, 0) * nvl(i.tolerancia, 0) / 100 com_tolerancia,
         i.tipo_unidade_medida
    INTO it
    FROM kaldo_pcp.item_tabela_pcp i
   WHERE i.id_item_tabela_pcp = p_id_item_tabela_pcp
     AND i.sequencial_produto = p_sequencial_produto
     FOR UPDATE;
  IF NOT FOUND OR it.situacao IS DISTINCT FROM 'C' THEN
    RETURN false;
  END IF;
  SELECT t.situacao INTO v_ordem FROM kaldo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = it.id_tabela_pcp FOR UPDATE;
  IF v_ordem IS DISTINCT FROM 'A' THEN
    RETURN false;
  END IF;
  SELECT CASE WHEN it.tipo_unidade_medida = 'U' THEN count(*) ELSE nvl(sum(le.peso), 0) END
    INTO v_depois
    FROM kaldo_pcp.lote_entrada le
   WHERE le.id_tabela_pcp = it.id_tabela_pcp
     AND le.sequencial_produto = p_sequencial_produto
     AND le.id_item_tabela_pcp = p_id_item_tabela_pcp
     AND le.producao = 1;
  IF v_depois + p_caixa < it.quantidade_produzir OR v_depois > it.com_tolerancia THEN
    RETURN false;
  END IF;
  UPDATE kaldo_pcp.item_tabela_pcp SET situacao = 'A'
   WHERE id_item_tabela_pcp = p_id_item_tabela_pcp
     AND sequencial_produto = p_sequencial_produto;
  RETURN true;
END $$;

-- Reverses a box, or with the approval workflow only asks for it. Locks the record and
-- checks it again under the lock, so two stations never reverse one box twice.
-- Returns 'ESTORNADO' or 'SOLICITADO'.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.estorna_lote_entrada(p_id_lote_entrada numeric,
                                                                 p_id_motivo_estorno numeric)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  SELECT l.numero_caixa, nvl(l.estorno, 0) estorno, nvl(l.expedido, 0) expedido, l.producao,
         l.id_item_tabela_pcp, l.sequencial_produto, l.peso,
         (SELECT i.tipo_unidade_medida FROM kaldo_pcp.item_tabela_pcp i
           WHERE i.id_item_tabela_pcp = l.id_item_tabela_pcp) tipo_unidade_medida
    INTO r
    FROM kaldo_pcp.lote_entrada l
   WHERE l.id_lote_entrada = p_id_lote_entrada
     FOR UPDATE OF l;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Número de Etiqueta inexistente! [%]', p_id_lote_entrada;
  END IF;
  IF r.estorno <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já passou pelo Estorno!', r.numero_caixa;
  END IF;
  IF r.expedido <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já foi Expedida!', r.numero_caixa;
  END IF;
  IF p_id_motivo_estorno IS NULL
     OR NOT EXISTS (SELECT 1 FROM kaldo_pcp.motivo_estorno_producao m
                     WHERE m.id_motivo_estorno_producao = p_id_motivo_estorno) THEN
    RAISE EXCEPTION 'O Motivo de Estorno informado(%) não foi encontrado!', p_id_motivo_estorno;
  END IF;

  IF pkg_lote_entrada.utiliza_wf_producao() THEN
    IF EXISTS (SELECT 1 FROM kaldo_pcp.solicitacao_estorno_producao s
                WHERE s.id_lote_entrada = p_id_lote_entrada AND s.situacao = 'P') THEN
      RAISE EXCEPTION 'A Etiqueta % já possui uma solicitação de estorno aguardando aprovação!', r.numero_caixa;
    END IF;
    INSERT INTO kaldo_pcp.solicitacao_estorno_producao (id_lote_entrada, id_motivo_estorno)
    VALUES (p_id_lote_entrada, p_id_motivo_estorno);
    RETURN 'SOLICITADO';
  END IF;

  UPDATE kaldo_pcp.lote_entrada
     SET estorno = 1, producao = 0, id_motivo_estorno = p_id_motivo_estorno,
         usuario_estorno = CURRENT_USER, data_estorno = sysdate()
   WHERE id_lote_entrada = p_id_lote_entrada;
  DELETE FROM kaldo_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = p_id_lote_entrada;
  IF r.producao = 1 THEN
    PERFORM pkg_lote_entrada.reabre_item_estornado(r.id_item_tabela_pcp, r.sequencial_produto,
                                                   CASE WHEN r.tipo_unidade_medida = 'U' THEN 1
                                                        ELSE coalesce(r.peso, 0) END);
  END IF;
  RETURN 'ESTORNADO';
END $$;
