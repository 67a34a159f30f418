-- Label layouts: the header of every layout (a field layout of records and fields,
-- or a ZPL template per printer resolution when novo_layout is 1), its records and
-- its fields; the order item's secondary layout; the columns of the production
-- record the demo layouts read; the three-argument to_char for every number type.
-- Tables other files create get their columns with ADD COLUMN IF NOT EXISTS.
--
-- A layout's sql is its data statement. It may use the station's named parameters
-- (:NUMERO_CAIXA, :PESO, :DATA_VALIDADE, ...) and names its columns with quoted
-- upper-case aliases (l.peso AS "PESO"): field contents and template variables
-- (<<PESO>>, <<UNICODE NOME>>) name columns exactly as written.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE TABLE IF NOT EXISTS kaldo_ven.layout_exp (
  id_layout_exp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.layout_exp
  ADD COLUMN IF NOT EXISTS descricao               varchar(200),
  ADD COLUMN IF NOT EXISTS sql                     text,
  ADD COLUMN IF NOT EXISTS ativo                   numeric DEFAULT 1,
  ADD COLUMN IF NOT EXISTS novo_layout             numeric,
  ADD COLUMN IF NOT EXISTS layout_etiqueta         text,
  ADD COLUMN IF NOT EXISTS layout_etiqueta_300dpi  text,
  ADD COLUMN IF NOT EXISTS layout_etiqueta_600dpi  text,
  ADD COLUMN IF NOT EXISTS prefixo                 varchar(30),
  ADD COLUMN IF NOT EXISTS extensao                varchar(10),
  ADD COLUMN IF NOT EXISTS tipo                    varchar(10),
  ADD COLUMN IF NOT EXISTS id_idioma               numeric,
  ADD COLUMN IF NOT EXISTS data_utilizacao         timestamp(0);

-- Records of a field layout: one text line of the label each, in ordem.
-- fixo 1: every field is padded or cut to its width.
CREATE TABLE IF NOT EXISTS kaldo_ven.layout_exp_registro (
  id_layout_exp_registro  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.layout_exp_registro
  ADD COLUMN IF NOT EXISTS id_layout_exp  numeric,
  ADD COLUMN IF NOT EXISTS ordem          numeric,
  ADD COLUMN IF NOT EXISTS fixo           numeric DEFAULT 0;
CREATE INDEX IF NOT EXISTS layout_exp_registro_layout
  ON kaldo_ven.layout_exp_registro (id_layout_exp, ordem);

-- Fields of a record, in ordem. tipo "V" a column of the data statement named by
-- conteudo, "U" the same holding hexadecimal UTF-16LE text, anything else the
-- constant conteudo. formato is the to_char model of number and date columns,
-- tamanho the width in a fixed record, elimina_espaco_vazio 1 trims instead of padding.
CREATE TABLE IF NOT EXISTS kaldo_ven.layout_exp_campo (
  id_layout_exp_campo  numeric PRIMARY KEY
);
ALTER TABLE kaldo_ven.layout_exp_campo
  ADD COLUMN IF NOT EXISTS id_layout_exp_registro  numeric,
  ADD COLUMN IF NOT EXISTS ordem                   numeric,
  ADD COLUMN IF NOT EXISTS tipo                    varchar(1),
  ADD COLUMN IF NOT EXISTS conteudo                varchar(4000),
  ADD COLUMN IF NOT EXISTS formato                 varchar(60),
  ADD COLUMN IF NOT EXISTS tamanho                 numeric,
  ADD COLUMN IF NOT EXISTS elimina_espaco_vazio    numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nome                    varchar(60);
CREATE INDEX IF NOT EXISTS layout_exp_campo_registro
  ON kaldo_ven.layout_exp_campo (id_layout_exp_registro, ordem);

-- The label printed after the box label of an order item (none when empty).
CREATE TABLE IF NOT EXISTS kaldo_pcp.item_tabela_pcp (
  id_item_tabela_pcp  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS id_layout_exp_secundario  numeric;

-- What a box label shows of its production record; layouts find the box by number.
CREATE TABLE IF NOT EXISTS kaldo_pcp.lote_entrada (
  id_lote_entrada  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS numero_caixa        varchar(30),
  ADD COLUMN IF NOT EXISTS data_producao       timestamp(0),
  ADD COLUMN IF NOT EXISTS sequencial_produto  numeric,
  ADD COLUMN IF NOT EXISTS peso                numeric,
  ADD COLUMN IF NOT EXISTS id_parametro_lote   numeric,
  ADD COLUMN IF NOT EXISTS data_validade       timestamp(0),
  ADD COLUMN IF NOT EXISTS quantidade          numeric,
  ADD COLUMN IF NOT EXISTS tara_total          numeric,
  ADD COLUMN IF NOT EXISTS tara_embalagem      numeric,
  ADD COLUMN IF NOT EXISTS tara_caixa          numeric,
  ADD COLUMN IF NOT EXISTS codigo_sif          varchar(20),
  ADD COLUMN IF NOT EXISTS id_linha_producao   numeric;
CREATE UNIQUE INDEX IF NOT EXISTS lote_entrada_numero_caixa ON kaldo_pcp.lote_entrada (numero_caixa);

-- to_char(value, model, 'NLS_NUMERIC_CHARACTERS=...') for the other number types:
-- integer columns would otherwise resolve to the double precision form, and
-- double precision has no implicit cast to numeric.
CREATE OR REPLACE FUNCTION public.to_char(v double precision, fmt text, nls text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT public.to_char(CAST(v AS numeric), fmt, nls) $$;
CREATE OR REPLACE FUNCTION public.to_char(v bigint, fmt text, nls text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT public.to_char(CAST(v AS numeric), fmt, nls) $$;
CREATE OR REPLACE FUNCTION public.to_char(v integer, fmt text, nls text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT public.to_char(CAST(v AS numeric), fmt, nls) $$;
CREATE OR REPLACE FUNCTION public.to_char(v smallint, fmt text, nls text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT public.to_char(CAST(v AS numeric), fmt, nls) $$;
GRANT EXECUTE ON FUNCTION public.to_char(double precision, text, text) TO PUBLIC;
GRANT EXECUTE ON FUNCTION public.to_char(bigint, text, text) TO PUBLIC;
GRANT EXECUTE ON FUNCTION public.to_char(integer, text, text) TO PUBLIC;
GRANT EXECUTE ON FUNCTION public.to_char(smallint, text, text) TO PUBLIC;
