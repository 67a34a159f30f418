-- Production lots and slaughter-lot traceability: lot parameters and the users who
-- may produce under them, slaughter lots and the raw material of production orders,
-- the slaughter lots of each box, slaughter destinations, and the sources of the
-- piece-traceability figures (product groups and compositions, deboning and carcass
-- weighings, slaughter records, cattle purchase orders).
-- Tables other files also create get their columns with ADD COLUMN IF NOT EXISTS.
SET search_path = "$user", public, oracle, pg_catalog;

-- ---------------------------------------------------------------- production lots
-- operacao: "PR" production, "RP" reprocessing, "RC" reclassification.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_lote (
  id_parametro_lote  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.parametro_lote
  ADD COLUMN IF NOT EXISTS numero_lote            numeric,
  ADD COLUMN IF NOT EXISTS descricao              varchar(100),
  ADD COLUMN IF NOT EXISTS operacao               varchar(2),
  ADD COLUMN IF NOT EXISTS origem                 varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_empresa         numeric,
  ADD COLUMN IF NOT EXISTS valida_peso            numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valida_qtde_peca       numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS amostra                numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sobra_producao         numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS retorno_materia_prima  numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS parametro_lote_numero ON kaldo_pcp.parametro_lote (codigo_empresa, numero_lote);
CREATE INDEX IF NOT EXISTS parametro_lote_operacao
  ON kaldo_pcp.parametro_lote (codigo_empresa, origem, operacao);

-- Users who may produce under a lot.
CREATE TABLE IF NOT EXISTS kaldo_pcp.parametro_lote_usuario (
  id_parametro_lote  numeric NOT NULL,
  usuario            varchar(128) NOT NULL,
  PRIMARY KEY (id_parametro_lote, usuario)
);

-- Operators: right to change the lot, and whether a supervisor must release it.
CREATE TABLE IF NOT EXISTS kaldo_rh.funcionario (
  username  varchar(128)
);
ALTER TABLE kaldo_rh.funcionario
  ADD COLUMN IF NOT EXISTS permite_alterar_lote_imp_eqta  numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS solicita_senha_altera_lote     numeric DEFAULT 0;

-- ---------------------------------------------------------------- cattle and slaughter
CREATE TABLE IF NOT EXISTS kaldo_pec.ordem_compra_gado (
  id_ordem_compra_gado  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.ordem_compra_gado
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric,
  ADD COLUMN IF NOT EXISTS data_compra     timestamp(0),
  ADD COLUMN IF NOT EXISTS descricao       varchar(100);

-- Slaughter lots; the operator knows a lot by its sequence.
CREATE TABLE IF NOT EXISTS kaldo_pec.lote_abate (
  id_lote_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.lote_abate
  ADD COLUMN IF NOT EXISTS numero_lote           numeric,
  ADD COLUMN IF NOT EXISTS sequencia             numeric,
  ADD COLUMN IF NOT EXISTS codigo_empresa        numeric,
  ADD COLUMN IF NOT EXISTS id_ordem_compra_gado  numeric,
  ADD COLUMN IF NOT EXISTS data_abate            timestamp(0),
  ADD COLUMN IF NOT EXISTS quantidade_cabeca     numeric;
CREATE INDEX IF NOT EXISTS lote_abate_data ON kaldo_pec.lote_abate (data_abate);
CREATE INDEX IF NOT EXISTS lote_abate_compra ON kaldo_pec.lote_abate (id_ordem_compra_gado);

-- One slaughtered animal (a carcass) and the result of its classification
-- ("EX", "NR", ...), which decides the markets it may go to.
CREATE TABLE IF NOT EXISTS kaldo_pec.registro_abate (
  id_registro_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.registro_abate
  ADD COLUMN IF NOT EXISTS id_lote_abate            numeric,
  ADD COLUMN IF NOT EXISTS sequencia                numeric,
  ADD COLUMN IF NOT EXISTS data_abate               timestamp(0),
  ADD COLUMN IF NOT EXISTS resultado_classificacao  varchar(2);
CREATE INDEX IF NOT EXISTS registro_abate_lote ON kaldo_pec.registro_abate (id_lote_abate);

-- Weighings of the carcass of a slaughtered animal.
CREATE TABLE IF NOT EXISTS kaldo_pec.carcaca_pesagem (
  id_carcaca_pesagem  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.carcaca_pesagem
  ADD COLUMN IF NOT EXISTS id_registro_abate        numeric,
  ADD COLUMN IF NOT EXISTS peso                     numeric,
  ADD COLUMN IF NOT EXISTS data_pesagem             timestamp(0),
  ADD COLUMN IF NOT EXISTS resultado_classificacao  varchar(2);
CREATE INDEX IF NOT EXISTS carcaca_pesagem_registro
  ON kaldo_pec.carcaca_pesagem (id_registro_abate) INCLUDE (resultado_classificacao);

-- Slaughter destinations: whether the slaughter lot goes on the label, and which
-- carcass classification the piece traceability counts ("N", "S", "B").
CREATE TABLE IF NOT EXISTS kaldo_pec.destino_abate (
  id_destino_abate  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.destino_abate
  ADD COLUMN IF NOT EXISTS mercado_interno          numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_destino             varchar(1),
  ADD COLUMN IF NOT EXISTS lote_abate_testeira      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS modelo_rastreabilidade   varchar(1);

CREATE TABLE IF NOT EXISTS kaldo_ven.ordem_venda (
  id_ordem_venda  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.ordem_venda ADD COLUMN IF NOT EXISTS id_destino_abate numeric;

-- ---------------------------------------------------------------- production orders and their raw material
-- A production order of an order (tabela_pcp) on one line; its raw material is the
-- slaughter lots of ordem_producao_lote.
CREATE TABLE IF NOT EXISTS kaldo_pcp.ordem_producao (
  id_ordem_producao  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS id_tabela_pcp      numeric,
  ADD COLUMN IF NOT EXISTS id_linha_producao  numeric,
  ADD COLUMN IF NOT EXISTS descricao          varchar(100);
CREATE INDEX IF NOT EXISTS ordem_producao_tabela ON kaldo_pcp.ordem_producao (id_tabela_pcp);

CREATE TABLE IF NOT EXISTS kaldo_pcp.ordem_producao_lote (
  id_ordem_producao_lote  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.ordem_producao_lote
  ADD COLUMN IF NOT EXISTS id_ordem_producao  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_abate      numeric;
CREATE INDEX IF NOT EXISTS ordem_producao_lote_ordem
  ON kaldo_pcp.ordem_producao_lote (id_ordem_producao, id_lote_abate);

-- Deboning weighings: each weighs one piece of raw material into a production order.
CREATE TABLE IF NOT EXISTS kaldo_pec.pesagem_desossa (
  id_pesagem_desossa  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pec.pesagem_desossa
  ADD COLUMN IF NOT EXISTS id_ordem_producao   numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_abate       numeric,
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS data_pesagem        timestamp(0);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem
  ON kaldo_pec.pesagem_desossa (id_ordem_producao, sequencial_produto);

-- ---------------------------------------------------------------- products, groups, items
-- Pieces of the products of one group are traced together; a group's raw material
-- is what deboning weighs for it; a composed product is made of groups.
ALTER TABLE kaldo_ven.produto ADD COLUMN IF NOT EXISTS id_grupo numeric;
CREATE INDEX IF NOT EXISTS produto_grupo ON kaldo_ven.produto (id_grupo);

CREATE TABLE IF NOT EXISTS kaldo_pcp.grupo_materia_prima (
  id_grupo_materia_prima  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.grupo_materia_prima
  ADD COLUMN IF NOT EXISTS id_grupo            numeric,
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric;
CREATE INDEX IF NOT EXISTS grupo_materia_prima_grupo
  ON kaldo_pcp.grupo_materia_prima (id_grupo, sequencial_produto);

CREATE TABLE IF NOT EXISTS kaldo_pcp.familia_composicao_produto (
  id_familia_composicao_produto  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.familia_composicao_produto
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS id_grupo            numeric;
CREATE INDEX IF NOT EXISTS familia_composicao_produto_produto
  ON kaldo_pcp.familia_composicao_produto (sequencial_produto, id_grupo);
CREATE INDEX IF NOT EXISTS familia_composicao_produto_grupo
  ON kaldo_pcp.familia_composicao_produto (id_grupo, sequencial_produto);

-- Item: the lot it is produced under and how many pieces one head yields.
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_parametro_lote               numeric,
  ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa   numeric;

-- ---------------------------------------------------------------- slaughter lots of the boxes
-- The traceability figures and the label checks sum an order's boxes per product (and
-- item); the lot suggestion takes the newest box of a product in an order. One index
-- answers all of them from its own pages; it replaces lote_entrada_ordem_produto and
-- lote_entrada_ordem_produto_item_soma, whose lookups it serves.
CREATE INDEX IF NOT EXISTS lote_entrada_ordem_produto_caixa
  ON kaldo_pcp.lote_entrada (id_tabela_pcp, sequencial_produto, id_lote_entrada)
  INCLUDE (quantidade, producao, id_item_tabela_pcp, peso);
DROP INDEX IF EXISTS kaldo_pcp.lote_entrada_ordem_produto;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_lote_entrada_lote_abate;
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate  numeric PRIMARY KEY DEFAULT nextval('kaldo_pcp.sq_lote_entrada_lote_abate')
);
-- The box's own foreign key (lote_entrada_lote_abate_caixa_fk, cascading) and the
-- index on (id_lote_entrada, id_lote_abate) that serves it are added with the other
-- follow-up tables; a second key on the same column would check every link twice.
ALTER TABLE kaldo_pcp.lote_entrada_lote_abate
  ADD COLUMN IF NOT EXISTS id_lote_entrada  numeric,
  ADD COLUMN IF NOT EXISTS id_lote_abate    numeric REFERENCES kaldo_pec.lote_abate,
  ADD COLUMN IF NOT EXISTS quantidade_peca  numeric;
ALTER TABLE kaldo_pcp.lote_entrada_lote_abate
  DROP CONSTRAINT IF EXISTS lote_entrada_lote_abate_id_lote_entrada_fkey;
DROP INDEX IF EXISTS kaldo_pcp.lote_entrada_lote_abate_caixa;
CREATE INDEX IF NOT EXISTS lote_entrada_lote_abate_lote
  ON kaldo_pcp.lote_entrada_lote_abate (id_lote_abate);
