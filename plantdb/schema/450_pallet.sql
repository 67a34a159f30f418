-- Pallets assembled at the production station: the pallet rows and their sequence, the
-- storage addresses a closed pallet may be allocated to, the pallet layout of the
-- parameters and the package that allocates a pallet.
--   situacao: "I" open (being assembled), "C" closed, "E" discarded (an empty pallet
--   given up when the previous one was reopened).
-- A box belongs to a pallet through lote_entrada.id_pallet and counts while its record
-- has producao = 1 (a reversed box leaves the count).
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SEQUENCE IF NOT EXISTS kaldo_pcp.sq_pallet;

CREATE TABLE IF NOT EXISTS kaldo_pcp.pallet (
  id_pallet  numeric PRIMARY KEY
);
ALTER TABLE kaldo_pcp.pallet
  ADD COLUMN IF NOT EXISTS sequencial_produto        numeric,
  ADD COLUMN IF NOT EXISTS data_abertura             timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_abertura          varchar(30),
  ADD COLUMN IF NOT EXISTS situacao                  varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado       numeric,
  ADD COLUMN IF NOT EXISTS codigo_cliente            numeric,
  ADD COLUMN IF NOT EXISTS id_camara                 numeric,
  ADD COLUMN IF NOT EXISTS id_ordem_venda            numeric,
  ADD COLUMN IF NOT EXISTS id_destino_abate          numeric,
  ADD COLUMN IF NOT EXISTS desmontar_automatico      numeric,
  ADD COLUMN IF NOT EXISTS tipo                      varchar(1),
  ADD COLUMN IF NOT EXISTS tara_pallet               numeric,
  ADD COLUMN IF NOT EXISTS tara_rack                 numeric,
  ADD COLUMN IF NOT EXISTS tara_strech               numeric,
  ADD COLUMN IF NOT EXISTS tara_cantoneira           numeric,
  ADD COLUMN IF NOT EXISTS id_item_tabela_pcp        numeric,
  ADD COLUMN IF NOT EXISTS origem                    varchar(1),
  ADD COLUMN IF NOT EXISTS nome_terminal             varchar(100),
  -- where the pallet was allocated (pkg_pallet.alocar_pallet)
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado  numeric,
  ADD COLUMN IF NOT EXISTS data_alocacao             timestamp(0);
-- The station's lookup: the open pallets of an item, first one first.
CREATE INDEX IF NOT EXISTS pallet_item_situacao
  ON kaldo_pcp.pallet (id_item_tabela_pcp, situacao, origem, id_pallet);

-- Boxes of a pallet (also created with the production record; repeated so this file
-- stands on its own).
ALTER TABLE kaldo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS id_pallet  numeric;
CREATE INDEX IF NOT EXISTS lote_entrada_pallet
  ON kaldo_pcp.lote_entrada (id_pallet) WHERE id_pallet IS NOT NULL;

-- Storage addresses, each in one cold chamber.
CREATE TABLE IF NOT EXISTS kaldo_mat.endereco_almoxarifado (
  id_endereco_almoxarifado  numeric PRIMARY KEY
);
ALTER TABLE kaldo_mat.endereco_almoxarifado
  ADD COLUMN IF NOT EXISTS id_camara            numeric,
  ADD COLUMN IF NOT EXISTS descricao            varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_almoxarifado  numeric;

-- The homogeneous-pallet layout of the production parameters.
ALTER TABLE kaldo_pcp.parametros
  ADD COLUMN IF NOT EXISTS layout_pallet_homogeneo  numeric;
ALTER TABLE kaldo_ven.layout_exp
  ADD COLUMN IF NOT EXISTS ativo  numeric DEFAULT 1;

-- Pallet columns of the order item.
ALTER TABLE kaldo_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS imprime_etiqueta_pallet      numeric DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_layout_etiqueta_pallet    numeric,
  ADD COLUMN IF NOT EXISTS quantidade_produzida_pallet  numeric,
  ADD COLUMN IF NOT EXISTS unidade_produzida_pallet     varchar(1),
  ADD COLUMN IF NOT EXISTS enderecar_automaticamente    numeric,
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado     numeric,
  ADD COLUMN IF NOT EXISTS pallet_distinto              numeric DEFAULT 0;

CREATE SCHEMA IF NOT EXISTS pkg_pallet;

-- Records a pallet at a storage address and its chamber.
-- Rule: the pallet must exist and still be open ("I": allocation belongs to its
-- closing, in the same transaction); the address must exist and lie in the given
-- chamber. Anything else raises an error and changes nothing. The pallet keeps the
-- address, the chamber and the server time of the allocation. A pallet that has an
-- address keeps it (a pallet reopened and closed again is not stored twice).
CREATE OR REPLACE FUNCTION pkg_pallet.alocar_pallet(p_id_pallet numeric, p_id_endereco numeric, p_id_camara numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_situacao  varchar;
  v_camara    numeric;
  v_endereco  numeric;
BEGIN
  SELECT situacao, id_endereco_almoxarifado INTO v_situacao, v_endereco
    FROM kaldo_pcp.pallet WHERE id_pallet = p_id_pallet FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pallet % não encontrado.', p_id_pallet;
  END IF;
  IF v_situacao IS DISTINCT FROM 'I' THEN
    RAISE EXCEPTION 'Pallet % não está em montagem: não pode ser endereçado.', p_id_pallet;
  END IF;
  IF v_endereco IS NOT NULL THEN
    RETURN;
  END IF;
  SELECT id_camara INTO v_camara FROM kaldo_mat.endereco_almoxarifado
   WHERE id_endereco_almoxarifado = p_id_endereco;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Endereço de almoxarifado % não cadastrado: o pallet % não pode ser endereçado.',
      coalesce(CAST(p_id_endereco AS text), '(vazio)'), p_id_pallet;
  END IF;
  IF p_id_camara IS NULL OR v_camara IS DISTINCT FROM p_id_camara THEN
    RAISE EXCEPTION 'O endereço % não pertence à câmara %.', p_id_endereco,
      coalesce(CAST(p_id_camara AS text), '(vazia)');
  END IF;
  UPDATE kaldo_pcp.pallet
     SET id_endereco_almoxarifado = p_id_endereco, id_camara = p_id_camara, data_alocacao = sysdate()
   WHERE id_pallet = p_id_pallet;
END $$;
