-- Companies and the accounting-inconsistency package of the fiscal schema.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE TABLE kaldo_fis.empresa (
  codigo_empresa  numeric PRIMARY KEY,
  razao_social    varchar(120) NOT NULL,
  codigo_planta   varchar(20)
);

-- The list a station shows after a failed movement is its own: two stations that
-- fail at once must not see or clear each other's rows, so the table is keyed by the
-- session and the statements use the view.
CREATE TABLE kaldo_fis.inconsistencia_contabilizacao_sessao (
  sessao          text NOT NULL DEFAULT kaldo.sessao_clausula(),
  codigo_empresa  numeric,
  data            timestamp(0),
  chave           varchar(200),
  especie         varchar(40),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_sessao_i ON kaldo_fis.inconsistencia_contabilizacao_sessao (sessao);
CREATE VIEW kaldo_fis.inconsistencia_contabilizacao AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM kaldo_fis.inconsistencia_contabilizacao_sessao
   WHERE sessao = kaldo.sessao_clausula()
  WITH CHECK OPTION;

-- The online accounting keeps the inconsistencies of a failed movement in the
-- session until grava_inconsistencia records them.
CREATE SCHEMA pkg_inconsistencia_contabil;
CREATE TABLE kaldo_fis.inconsistencia_pendente (
  sessao          text NOT NULL DEFAULT kaldo.sessao_clausula(),
  codigo_empresa  numeric,
  data            timestamp(0),
  chave           varchar(200),
  especie         varchar(40),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE sql AS $$
  INSERT INTO kaldo_fis.inconsistencia_contabilizacao
    (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM kaldo_fis.inconsistencia_pendente WHERE sessao = kaldo.sessao_clausula();
$$;
CREATE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$
  DELETE FROM kaldo_fis.inconsistencia_pendente WHERE sessao = kaldo.sessao_clausula();
$$;

-- Label layouts: the station records when a layout was last used.
CREATE TABLE kaldo_ven.layout_exp (
  id_layout_exp     numeric PRIMARY KEY,
  descricao         varchar(200),
  data_utilizacao   timestamp(0)
);
CREATE SCHEMA pkg_layout_exp;
CREATE FUNCTION pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric) RETURNS void
LANGUAGE sql AS $$
  UPDATE kaldo_ven.layout_exp SET data_utilizacao = sysdate() WHERE id_layout_exp = p_id_layout_exp;
$$;

CREATE SEQUENCE kaldo.seq_teste;
