-- Demo products print their production labels.
UPDATE kaldo_ven.produto SET imprimir_etiqueta_producao = 1 WHERE imprimir_etiqueta_producao IS NULL;
