-- Turning database errors into texts an operator can read.
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SCHEMA pkg_erro;
-- Error texts as libpq reports them ("ERROR:  ...", optionally followed by DETAIL,
-- HINT and CONTEXT lines). Known situations get a Portuguese text; anything else keeps
-- the database's own first line without its severity prefix.
CREATE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  m text := coalesce(p_erro, '');
  first_line text;
  r text[];
BEGIN
  first_line := btrim(split_part(m, E'\n', 1));
  first_line := regexp_replace(first_line, '^(ERRO|ERROR|FATAL|PANIC|ERREUR)\s*:\s*', '');
  IF m ~* 'duplicate key value violates unique constraint' THEN
    r := regexp_match(m, 'constraint "([^"]+)"');
    RETURN 'Registro já existe (' || coalesce(r[1], '?') || ').';
  ELSIF m ~* 'violates foreign key constraint' THEN
    IF m ~* 'is still referenced' THEN
      RETURN 'Registro não pode ser excluído: há registros que dependem dele.';
    END IF;
    RETURN 'Registro relacionado não encontrado.';
  ELSIF m ~* 'null value in column "([^"]+)"' THEN
    r := regexp_match(m, 'null value in column "([^"]+)"');
    RETURN 'Campo obrigatório não informado: ' || upper(r[1]) || '.';
  ELSIF m ~* 'violates check constraint' THEN
    RETURN 'Valor não permitido.';
  ELSIF m ~* 'value too long for type' THEN
    RETURN 'Valor maior que o tamanho do campo.';
  ELSIF m ~* 'numeric field overflow' THEN
    RETURN 'Valor numérico maior que o permitido.';
  ELSIF m ~* 'invalid input syntax' THEN
    RETURN 'Valor inválido: ' || first_line;
  ELSIF m ~* 'division by zero' THEN
    RETURN 'Divisão por zero.';
  ELSIF m ~* 'permission denied' THEN
    RETURN 'Usuário sem permissão para esta operação.';
  ELSIF m ~* '(server closed the connection|no connection to the server|connection to server .* failed|could not connect|terminating connection)' THEN
    RETURN 'Conexão com o banco de dados perdida.';
  ELSIF m ~* 'canceling statement due to lock timeout|could not obtain lock' THEN
    RETURN 'Registro em uso por outro usuário. Tente novamente.';
  ELSIF m ~* 'deadlock detected' THEN
    RETURN 'Conflito com outro usuário. Tente novamente.';
  END IF;
  -- Texts raised by the plant's own packages are already meant for the operator.
  RETURN CASE WHEN first_line = '' THEN m ELSE first_line END;
END $$;
