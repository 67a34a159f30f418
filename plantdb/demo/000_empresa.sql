-- Demo plant: one company with its plant code and the configuration row.
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_fis.empresa (codigo_empresa, razao_social, codigo_planta)
VALUES (1, 'Frigorífico Demonstração Ltda', 'SIF 4567');

-- No scale file: the demo scales talk over their ports.
INSERT INTO kaldo.config_kaldo (arquivo_balanca, utiliza_rendimento, permite_data_abate_impres_etq, utiliza_wf_producao)
VALUES (NULL, 'N', 'N', 'N');

INSERT INTO kaldo_ven.layout_exp (id_layout_exp, descricao) VALUES (1, 'Etiqueta caixa 100x150');
