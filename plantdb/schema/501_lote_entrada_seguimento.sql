-- The rows that follow a recorded box: its slaughter lots, its shelf position, second
-- copies, the internal labels packed into it, the automatic-production row of a
-- pre-label, and the boxes taken out again before they were printed. Tables that other
-- files may create first get their columns by ADD COLUMN IF NOT EXISTS; foreign keys
-- to the production record are added once, by name.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_lote_entrada_lote_abate;
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_producao_automatica;
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_segunda_via;
CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_lote_entrada_nao_impressa;

-- Slaughter lots of a box and the pieces from each.
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada_lote_abate
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_abate    numeric,
  ADD COLUMN IF NOT EXISTS quantidade_peca  numeric;
CREATE UNIQUE INDEX IF NOT EXISTS lote_entrada_lote_abate_caixa_lote
  ON kaldo_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate);
CREATE INDEX IF NOT EXISTS lote_entrada_lote_abate_lote
  ON kaldo_pcp.lote_entrada_lote_abate (id_lote_abate);

-- Shelves (a product's own, or loose ones without a product) and their positions.
CREATE TABLE IF NOT EXISTS kaldo_pcp.prateleira (
  id_prateleira  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.prateleira
  ADD COLUMN IF NOT EXISTS numero_prateleira   numeric,
  ADD COLUMN IF NOT EXISTS corredor            varchar(20),
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric;
CREATE INDEX IF NOT EXISTS prateleira_produto
  ON kaldo_pcp.prateleira (sequencial_produto, corredor, numero_prateleira);

CREATE TABLE IF NOT EXISTS kaldo_pcp.item_prateleira (
  id_item_prateleira  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_prateleira
  ADD COLUMN IF NOT EXISTS id_prateleira    numeric,
  ADD COLUMN IF NOT EXISTS ordem            numeric,
  ADD COLUMN IF NOT EXISTS nivel            numeric,
  ADD COLUMN IF NOT EXISTS posicao          numeric,
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric;
CREATE INDEX IF NOT EXISTS item_prateleira_prateleira
  ON kaldo_pcp.item_prateleira (id_prateleira, ordem);
-- A box stands in one position at most.
CREATE UNIQUE INDEX IF NOT EXISTS item_prateleira_caixa
  ON kaldo_pcp.item_prateleira (id_lote_entrada) WHERE id_lote_entrada IS NOT NULL;
-- The shelf choice of a box reads, per shelf, its lowest free position, its highest
-- taken one and its last one: each is the first entry of one of these.
CREATE INDEX IF NOT EXISTS item_prateleira_livre
  ON kaldo_pcp.item_prateleira (id_prateleira, ordem, id_item_prateleira) WHERE id_lote_entrada IS NULL;
CREATE INDEX IF NOT EXISTS item_prateleira_ocupada
  ON kaldo_pcp.item_prateleira (id_prateleira, ordem) WHERE id_lote_entrada IS NOT NULL;
CREATE INDEX IF NOT EXISTS item_prateleira_ultima
  ON kaldo_pcp.item_prateleira (id_prateleira, id_item_prateleira);

-- Second copies printed, with their motive and station.
CREATE TABLE IF NOT EXISTS kaldo_pcp.segunda_via (
  id_segunda_via  numeric PRIMARY KEY DEFAULT nextval('kaldo_pcp.sq_segunda_via')
);
ALTER TABLE kaldo_pcp.segunda_via
  ADD COLUMN IF NOT EXISTS id_lote_entrada        numeric,
  ADD COLUMN IF NOT EXISTS id_motivo_segunda_via  numeric,
  ADD COLUMN IF NOT EXISTS estacao                varchar(100),
  ADD COLUMN IF NOT EXISTS data_criacao           timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao        varchar(128);
ALTER TABLE kaldo_pcp.segunda_via ALTER COLUMN data_criacao SET DEFAULT sysdate();
ALTER TABLE kaldo_pcp.segunda_via ALTER COLUMN usuario_criacao SET DEFAULT CURRENT_USER;
CREATE INDEX IF NOT EXISTS segunda_via_caixa ON kaldo_pcp.segunda_via (id_lote_entrada);

-- Internal labels; a label read into a box points at it.
CREATE TABLE IF NOT EXISTS kaldo_pcp.etiqueta_interna (
  id_etiqueta_interna  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.etiqueta_interna
  ADD COLUMN IF NOT EXISTS codigo_barra     varchar(30),
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric;
CREATE INDEX IF NOT EXISTS etiqueta_interna_codigo_barra ON kaldo_pcp.etiqueta_interna (codigo_barra);
CREATE INDEX IF NOT EXISTS etiqueta_interna_caixa ON kaldo_pcp.etiqueta_interna (id_lote_entrada);

-- Boxes produced from a pre-label, with the reading the line's controller sent.
CREATE TABLE IF NOT EXISTS kaldo_pcp.producao_automatica (
  id_producao_automatica  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.producao_automatica
  ADD COLUMN IF NOT EXISTS id_linha_producao  numeric,
  ADD COLUMN IF NOT EXISTS id_pre_etiqueta    numeric,
  ADD COLUMN IF NOT EXISTS id_lote_entrada    numeric,
  ADD COLUMN IF NOT EXISTS data_producao      timestamp(0),
  ADD COLUMN IF NOT EXISTS data_criacao       timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_criacao    varchar(128),
  ADD COLUMN IF NOT EXISTS string_plc         varchar(200),
  ADD COLUMN IF NOT EXISTS mensagem_erro      varchar(4000),
  ADD COLUMN IF NOT EXISTS id_tabela_pcp      numeric,
  ADD COLUMN IF NOT EXISTS origem_automatica  numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS producao_automatica_caixa ON kaldo_pcp.producao_automatica (id_lote_entrada);
CREATE INDEX IF NOT EXISTS producao_automatica_pre_etiqueta ON kaldo_pcp.producao_automatica (id_pre_etiqueta);

-- Boxes deleted again before their label was printed, and why.
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_nao_impressa (
  id_lote_entrada_nao_impressa  numeric PRIMARY KEY
    DEFAULT nextval('kaldo_pcp.sq_lote_entrada_nao_impressa')
);
ALTER TABLE kaldo_pcp.lote_entrada_nao_impressa
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric,
  ADD COLUMN IF NOT EXISTS numero_caixa     varchar(30),
  ADD COLUMN IF NOT EXISTS motivo           varchar(4000),
  ADD COLUMN IF NOT EXISTS usuario          varchar(128),
  ADD COLUMN IF NOT EXISTS nome_terminal    varchar(100),
  ADD COLUMN IF NOT EXISTS data_criacao     timestamp(0);
CREATE INDEX IF NOT EXISTS lote_entrada_nao_impressa_caixa
  ON kaldo_pcp.lote_entrada_nao_impressa (numero_caixa);

-- Foreign keys to the production record: slaughter-lot links go with their box,
-- the others only lose it. Added once, whichever file created the tables.
DO $$
DECLARE
  fk record;
BEGIN
  FOR fk IN SELECT * FROM (VALUES
      ('lote_entrada_lote_abate', 'lote_entrada_lote_abate_caixa_fk', 'CASCADE'),
      ('item_prateleira',         'item_prateleira_caixa_fk',         'SET NULL'),
      ('segunda_via',             'segunda_via_caixa_fk',             'SET NULL'),
      ('etiqueta_interna',        'etiqueta_interna_caixa_fk',        'SET NULL'),
      ('producao_automatica',     'producao_automatica_caixa_fk',     'SET NULL')) AS t(tabela, nome, acao)
  LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_constraint c
                    WHERE c.conname = fk.nome
                      AND c.conrelid = format('kaldo_pcp.%I', fk.tabela)::regclass) THEN
      EXECUTE format('ALTER TABLE kaldo_pcp.%I ADD CONSTRAINT %I FOREIGN KEY (id_lote_entrada) '
                     'REFERENCES kaldo_pcp.lote_entrada (id_lote_entrada) ON DELETE %s',
                     fk.tabela, fk.nome, fk.acao);
    END IF;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_constraint c
                  WHERE c.conname = 'item_prateleira_prateleira_fk'
                    AND c.conrelid = 'kaldo_pcp.item_prateleira'::regclass) THEN
    ALTER TABLE kaldo_pcp.item_prateleira ADD CONSTRAINT item_prateleira_prateleira_fk
      FOREIGN KEY (id_prateleira) REFERENCES kaldo_pcp.prateleira (id_prateleira);
  END IF;
END $$;
