-- The demo's own rows carry ids far above the sequences' start: the sequences start
-- above them, so that a box, a slaughter-lot row or a pallet made at a station is the
-- newest one (the slaughter lots proposed for the next box are those of the last box).
SET search_path = "$user", public, oracle, pg_catalog;

DO $$
DECLARE
  v_maximo numeric;
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES
      ('kaldo_pcp.sq_lote_entrada', 'kaldo_pcp.lote_entrada', 'id_lote_entrada'),
      ('kaldo_pcp.sq_lote_entrada_lote_abate', 'kaldo_pcp.lote_entrada_lote_abate', 'id_lote_entrada_lote_abate'),
      ('kaldo_pcp.sq_pallet', 'kaldo_pcp.pallet', 'id_pallet')) AS s(sequencia, tabela, coluna)
  LOOP
    EXECUTE format('SELECT max(%I) FROM %s', r.coluna, r.tabela) INTO v_maximo;
    IF v_maximo IS NOT NULL THEN
      PERFORM setval(CAST(r.sequencia AS regclass), CAST(greatest(v_maximo, 1) AS bigint));
    END IF;
  END LOOP;
END $$;
