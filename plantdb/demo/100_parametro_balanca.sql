-- Demo terminals of company 1 and their devices.
--
-- Where the run script points the devices:
--   ESTACAO-SERIAL scale port: kaldo_pcp.parametro_balanca_item.porta of item 1011
--     (a device path such as /dev/pts/7 is used as it is; "COMn" maps through the
--     installation setting KALDO_COM<n>).
--   ESTACAO-REDE scale address: kaldo_pcp.parametro_balanca_item.ip / ip_porta of item 1021.
--   Label printer of every terminal: kaldo_pcp.parametro_balanca.porta_impressora_1.
--
-- Demo frame of the generic scale (routine 'G'): STX, status ('E' stable,
-- 'O' oscillating), six digits with three implied decimals, CR, e.g. "\x02E012345\r"
-- = 12.345 kg stable. Serial packets keep STX, so the weight starts at position 3;
-- network frames arrive without it, so the network item moves the positions left by one.
--
-- ESTACAO-SERIAL also has one scale of each brand in its selector (items 1012-1015,
-- ports COM2-COM5, replaced by the run script with the simulator's ptys). Their
-- packets, 12.345 kg stable ('S'; 'M' oscillating):
--   Toledo    STX "PS 012345" CR           (six digits, three decimals)
--   Lider     STX "  12.345S" ETX          (the number, then the status)
--   LibraTek  STX "S," 16 blanks " 12.345" ETX   (25 characters, weight in the last 7)
--   Digitron  STX "S012345" CR             (status at 2, six digits from 3)
SET search_path = "$user", public, oracle, pg_catalog;

INSERT INTO kaldo_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES
  (1, 'GENERICA', 'G'),
  (2, 'TOLEDO',   'T'),
  (3, 'LIDER',    'L'),
  (4, 'LIBRATEK', 'B'),
  (5, 'DIGITRON', 'D');
SELECT setval('kaldo_pcp.seq_balanca', 100);

INSERT INTO kaldo_pcp.parametro_balanca (
  id_parametro_balanca, codigo_empresa, estacao, nome_alias, balanca, resolucao_impressora_zebra,
  armazena_buffer, bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada,
  controle_fluxo, fim_string, inicio_string, numero_decimais, paridade, porta,
  posicoes_estab, posicoes_peso, quantidade_verificacao_peso, sleep, tamanho_string,
  utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao,
  terminal_sem_porta_serial, trocar_prod_balanca_zerada, porta_impressora_1, porta_impressora_2,
  tipo_leitor, usa_spool_impressao_etiqueta)
VALUES
  (101, 1, 'ESTACAO-SERIAL', 'Estação Desossa 1', 'GENERICA', '1',
   0, 8, 1, 9600, 'E', 'O', 'NENHUM', 13, 2, 3, 'NENHUM', 'COM1',
   2, 3, 3, 0, 6, 1, 1,
   0, 0, 'tcp://127.0.0.1:9100', NULL, 'U', 0),
  (102, 1, 'ESTACAO-REDE', 'Estação Miúdos', 'GENERICA', '1',
   0, 8, 1, 9600, 'E', 'O', 'NENHUM', 13, 2, 3, 'NENHUM', NULL,
   1, 2, 3, 0, 6, 1, 1,
   0, 0, 'tcp://127.0.0.1:9100', NULL, 'U', 0),
  (103, 1, 'ESTACAO-SEM-SERIAL', 'Estação Embutidos', 'GENERICA', '1',
   0, 8, 1, 9600, 'E', 'O', 'NENHUM', 13, 2, 3, 'NENHUM', NULL,
   2, 3, 3, 0, 6, 1, 1,
   1, 0, 'tcp://127.0.0.1:9100', NULL, 'U', 0);
SELECT setval('kaldo_pcp.seq_parametro_balanca', 1000);

INSERT INTO kaldo_pcp.parametro_balanca_item (
  id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, padrao,
  comunicacao, porta, ip, ip_porta, detectar_porta_serial, protocolo_captura_peso,
  tamanho_buffer, posicoes_estab, posicoes_peso)
VALUES
  -- serial scale on COM1 (the run script replaces the port by the simulator's pty)
  (1011, 101, 1, 'Balança Serial 30 kg', 1, 'S', 'COM1', NULL, NULL, 0, 0, 0, NULL, NULL),
  -- network scale: frames of 8 characters after STX
  (1021, 102, 1, 'Balança Rede 30 kg', 1, 'I', NULL, '127.0.0.1', 9101, 0, 0, 8, 1, 2),
  -- no scale connection: standard weights only
  (1031, 103, 1, 'Peso Padrão', 1, 'S', NULL, NULL, NULL, 0, 0, 0, NULL, NULL);

-- Brand scales of ESTACAO-SERIAL, chosen in the station's scale selector.
INSERT INTO kaldo_pcp.parametro_balanca_item (
  id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, padrao,
  comunicacao, porta, detectar_porta_serial, protocolo_captura_peso, tamanho_buffer,
  inicio_string, fim_string, caracter_estab, caracter_zerada, numero_decimais,
  posicoes_estab, posicoes_peso, tamanho_string)
VALUES
  (1012, 101, 2, 'Balança Toledo',   0, 'S', 'COM2', 0, 0, 0, 2, 13, 'S', 'M', 3, NULL, NULL, NULL),
  (1013, 101, 3, 'Balança Lider',    0, 'S', 'COM3', 0, 0, 0, 2,  3, 'S', 'M', 3, NULL, NULL, NULL),
  (1014, 101, 4, 'Balança LibraTek', 0, 'S', 'COM4', 0, 0, 0, 2,  3, 'S', 'M', 3, NULL, NULL, NULL),
  (1015, 101, 5, 'Balança Digitron', 0, 'S', 'COM5', 0, 0, 0, 2, 13, 'S', 'M', 3, 2, 3, 6);
SELECT setval('kaldo_pcp.seq_parametro_balanca_item', 10000);
