// Device parameters, scale lists, detection and the scale connection against the
// real plant database (a copy of the demo plant).
#include "db/Database.h"
#include "db/Query.h"
#include "devices/ConexaoBalanca.h"
#include "devices/DataPacket.h"
#include "devices/ListaBalancas.h"
#include "devices/ParametrizacaoPeriferico.h"
#include "devices/PortasPeriferico.h"
#include "devices/RotinaBalanca.h"
#include "devices/SerialPort.h"
#include "devices/TcpClient.h"
#include "support/Pty.h"
#include "support/TestDatabase.h"
#include "PortsFixture.h"

#include <QSignalSpy>

#include <libpq-fe.h>

#include <memory>

using namespace devices;
using testsupport::Pty;

namespace {

// One database copy, one connection and one set of extra rows serve the whole suite, so the static
// members are shared by the tests. A test that changes a stored row has to put it back, or later
// tests load the changed value.
class PortsDb : public portstest::PortsTest {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        // Each terminal inserted here sets up one situation. 201 has values of its own plus an
        // empty default item and a filled second one, 202 has no item, 203 has two defaults, 204
        // mixes serial and network items, some with the same port, 205 has the detection switch on
        // and 206 is for connecting. Columns left NULL are as deliberate as the filled ones,
        // because they make the fallbacks show.
        tdb->exec(R"SQL(
INSERT INTO kaldo_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem)
VALUES (50, 'modelo-x', NULL, 1, 3, 4);

INSERT INTO kaldo_pcp.parametro_balanca (
  id_parametro_balanca, codigo_empresa, estacao, balanca,
  armazena_buffer, bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada,
  casas_decimais_arredonda_peso, controle_fluxo, fim_string, inicio_string, intervalo_peso,
  mascara_string_peso, numero_decimais, paridade, porta, posicoes_estab, posicoes_peso,
  quantidade_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca,
  variacao_verificacao_peso, utiliza_estabilizacao_balancao, usa_spool_impressao_etiqueta,
  terminal_sem_porta_serial, trocar_prod_balanca_zerada, porta_impressora_1, porta_impressora_2,
  terminal_dif, porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor,
  bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, paridade_leitor,
  controle_fluxo_leitor, enviar_feedback_leitor_serial, porta_leitor_2, utiliza_rfid,
  equip_clas_confirmacao_auto, equip_clas_porta, equip_clas_inicio_lombo)
VALUES
  (201, 1, 'T-FALLBACK', 'modelo-terminal',
   1, 7, 2, 4800, 'EST', 'OSC', 2, 'hardware', 13, 2, 5, 'M-T', 2, 'ímpar', 'com3', 4, 5,
   3, 50, 7, 0, 2, 0, 1, 0, 1, 'GENERIC', 'LPT1', 1, 'com4', 'S', '#', '$', 19200, 8, 1.5,
   'PAR', 'SOFTWARE', 1, 'com8', 1, 1, 'com9', 11),
  (202, 1, 'T-SEM-ITEM', 'modelo-terminal',
   NULL, 8, 1, 9600, 'E', 'O', NULL, NULL, 13, 2, NULL, NULL, 3, 'NENHUM', 'COM2', 2, 3,
   3, 0, 6, 1, NULL, 1, 0, 0, 0, 'TSPRN', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, 0, NULL, 0, 0, NULL, NULL),
  (203, 1, 'T-DOIS-PADRAO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL,
   0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, 0, 0, NULL, NULL);
INSERT INTO kaldo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) VALUES
  (204, 1, 'T-LISTA'), (205, 1, 'T-DETECTA'), (206, 1, 'T-CONECTA');

INSERT INTO kaldo_pcp.parametro_balanca_item (
  id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao_balanca, padrao, comunicacao,
  porta, ip, ip_porta, detectar_porta_serial, comando_leitura_balanca, protocolo_captura_peso,
  forma_envio_peso, tamanho_buffer, bits_dados, paridade, controle_fluxo, sleep, caracter_estab,
  bits_parada, bits_segundos, inicio_string, fim_string)
VALUES
  -- default item: every override empty, so the terminal's and the model's values show
  (2011, 201, 50, 'Padrão', 1, 'S', NULL, NULL, NULL, 1, 5, 1, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL),
  -- second item: its own values win; no model
  (2012, 201, NULL, 'Segunda', 0, 'I', 'com9', '10.1.1.1', 4001, 0, NULL, 0, 0, 12, 8, 'IMPAR',
   'XPTO', 10, 'S', 1.5, 1000, NULL, NULL),
  (2031, 203, 1, 'Primeira', 1, 'S', 'COM1', NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL),
  (2032, 203, 1, 'Outra padrão', 1, 'S', 'COM2', NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL),
  (2041, 204, 1, 'A COM2', 0, 'S', 'COM2', NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL),
  (2042, 204, 1, 'B COM1', 1, 'S', 'COM1', NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL),
  (2043, 204, 1, 'C COM2', 0, 'S', 'COM2', NULL, NULL, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL),
  (2044, 204, 1, 'D rede', 0, 'I', NULL, '10.0.0.5', 9001, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL),
  (2045, 204, 1, 'E rede', 0, 'I', NULL, '10.0.0.6', 9002, 0, NULL, 0, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL),
  (2051, 205, 1, 'Detecta', 1, 'S', 'COM3', NULL, NULL, 1, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, 9600, NULL, NULL),
  (2061, 206, 1, 'Conecta', 1, 'S', 'COM5', NULL, NULL, 0, NULL, 0, NULL, NULL, 8, 'NENHUM', 'NENHUM',
   NULL, NULL, 1, 9600, 2, 13);
)SQL");
        // The wrapper adopts the connection but does not end its life: the raw pointer is kept in
        // conn, and TearDownTestSuite finishes it.
        conn = tdb->connect();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->adopt(conn);
    }
    static void TearDownTestSuite() {
        // Reverse order of the set-up: the wrapper goes before the connection it uses, and the
        // connection is closed before the object that stands for the database it is open on.
        database.reset();
        PQfinish(conn);
        tdb.reset();
    }
    // Reads the stored port through the test database object and not through a loaded record, so
    // the detection tests compare what is in the table with what the port object says.
    static QString portaItem(int item) {
        return tdb->scalar(QString("SELECT porta FROM kaldo_pcp.parametro_balanca_item "
                                   "WHERE id_parametro_balanca_item = %1").arg(item));
    }
    static std::unique_ptr<testsupport::TestDatabase> tdb;
    static std::unique_ptr<db::Database> database;
    static PGconn* conn;
};
std::unique_ptr<testsupport::TestDatabase> PortsDb::tdb;
std::unique_ptr<db::Database> PortsDb::database;
PGconn* PortsDb::conn = nullptr;

}  // namespace

TEST_F(PortsDb, DefaultItemFallsBackToTerminalAndModel) {
    // Item 0 asks for the terminal's default scale. Here that is 2011, the item of terminal 201
    // with padrao = 1, whose own line settings are all NULL.
    const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-FALLBACK", 0);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 2011);
    EXPECT_EQ(p.id_parametro_balanca.toInt(), 201);
    // item, else terminal
    EXPECT_TRUE(p.ArmazenaBuffer);
    // The item has no data bits, so the terminal's 7 is taken. The terminal's values differ from
    // common defaults (7 bits, 2 stop bits, 4800), so a fallback that was skipped would be
    // noticed.
    EXPECT_EQ(p.BitsDados, 7);
    EXPECT_EQ(p.BitsParada, 2.0);
    EXPECT_EQ(p.BitsSegundos, 4800);
    // Only the first character of the stored text is kept: the terminal holds 'EST' and 'OSC', the
    // record gets "E" and "O".
    EXPECT_EQ(p.CaracterEstab, "E");
    EXPECT_EQ(p.CaracterOsc, "O");
    EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfHardware);
    EXPECT_EQ(p.CaracterFim, 13);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.IntervaloPeso, 5);
    EXPECT_EQ(p.MascaraStringPeso, "M-T");
    EXPECT_EQ(p.NumeroDecimais, 2);
    // Stored as 'ímpar' in lower case, so the comparison has to ignore case for the accented
    // letter as well.
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppImpar);
    // The terminal stores 'com3'; COM names are upper-cased on loading, and the same happens below
    // with the reader ports and 'com9'.
    EXPECT_EQ(p.PortaComunicacao, "COM3");
    EXPECT_EQ(p.PosicoesInicioEstab, 4);
    EXPECT_EQ(p.PosicoesInicioPeso, 5);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 3);
    EXPECT_EQ(p.TempoEspera, 50);
    EXPECT_EQ(p.TamanhoString, 7);
    // The row holds 0 while a record that was not loaded holds 1 (see
    // MissingRowsLeaveTheInitialState), so this proves that a stored 0 is taken over and not
    // mistaken for an empty column.
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2.0);
    // model, else terminal; routine, else generic
    EXPECT_EQ(p.Balanca, "MODELO-X");
    // Model 50 has a NULL routine, which loads as the generic "G".
    EXPECT_EQ(p.TipoRotinaBalanca, "G");
    // item, else model; buffer, else 0
    EXPECT_EQ(p.FormaEnvioPeso, 1);
    // These two positions come from model 50 (3 and 4). The buffer size has no such source: it is
    // NULL in the item and ends as 0, not as a value from the model or the terminal.
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 3);
    EXPECT_EQ(p.TamanhoIndicadorPesagem, 4);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    // item only
    EXPECT_EQ(p.ComandoLeituraPrix, 5);
    EXPECT_EQ(p.protocoloBalancaPrix, 1);
    EXPECT_EQ(p.protocoloCapturaPeso, 1);
    EXPECT_EQ(p.balancaComunicacao, "S");
    EXPECT_EQ(p.detectar_porta_serial, 1);
    // terminal only
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
    EXPECT_EQ(p.trocarProdBalancaZerada, 1);
    EXPECT_EQ(p.portaImpressora1, "GENERIC");
    EXPECT_EQ(p.portaImpressora2, "LPT1");
    EXPECT_EQ(p.terminalDIF, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitor, "COM4");
    EXPECT_EQ(p.TipoLeitor, "S");
    EXPECT_EQ(p.StringInicioLeitor, "#");
    EXPECT_EQ(p.StringFimLeitor, "$");
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.BitsParadaLeitor, 1.5);
    EXPECT_EQ(p.ParidadeLeitor, TParidadePeriferico::ppPar);
    EXPECT_EQ(p.ControleFluxoLeitor, TControleFluxo::cfSoftware);
    EXPECT_EQ(p.EnviarFeedBackLeitorSerial, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitor2, "COM8");
    EXPECT_EQ(p.utilizaRFID, 1);
    EXPECT_TRUE(p.EquipClasConfirmacaoAuto);
    EXPECT_EQ(p.EquipClasPortaComunicacao, "COM9");
    EXPECT_EQ(p.PosicaoInicialLombo, 11);
}

TEST_F(PortsDb, ChosenItemOverridesTerminal) {
    // Item 2012 is not the default, so it is reached only by its id. Its filled columns win over
    // terminal 201, for example 8 data bits over 7 and a wait of 10 over 50.
    const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-FALLBACK", 2012);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 2012);
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_EQ(p.BitsParada, 1.5);
    // The loader keeps the rate as stored, even one that is no usual serial speed. What happens to
    // such a rate is decided when the port is opened.
    EXPECT_EQ(p.BitsSegundos, 1000);
    EXPECT_EQ(p.TempoEspera, 10);
    EXPECT_EQ(p.CaracterEstab, "S");
    EXPECT_EQ(p.PortaComunicacao, "COM9");
    // The item stores 'IMPAR'. Only the accented spelling means odd parity; any text that is not
    // recognised ends as ppEspaco.
    EXPECT_EQ(p.Paridade, TParidadePeriferico::ppEspaco);  // without its accent
    // The item's 'XPTO' replaces the terminal's 'hardware' before the text is decoded, so the
    // result is the record's starting value cfNenhum and not the terminal's cfHardware.
    EXPECT_EQ(p.ControleFluxo, TControleFluxo::cfNenhum);   // unknown text: unchanged
    EXPECT_EQ(p.Balanca, "MODELO-TERMINAL");                // no model: the terminal's name
    EXPECT_EQ(p.TipoRotinaBalanca, "G");
    EXPECT_EQ(p.FormaEnvioPeso, 0);
    EXPECT_EQ(p.TamanhoBuffer, 12);
    EXPECT_EQ(p.balancaComunicacao, "I");
    EXPECT_EQ(p.balancaIP, "10.1.1.1");
    EXPECT_EQ(p.balancaIpPorta, 4001);
    // The item's reading command is NULL and the terminal row has no such column to fall back on,
    // which leaves 0.
    EXPECT_EQ(p.ComandoLeituraPrix, 0);

    // A brand model keeps its routine.
    EXPECT_EQ(CarregaParametrosPeriferico(1, "T-DOIS-PADRAO", 2031).TipoRotinaBalanca, "G");
    EXPECT_EQ(CarregaParametrosPeriferico(1, "ESTACAO-SERIAL", 0).Balanca, "GENERICA");
}

TEST_F(PortsDb, MissingRowsLeaveTheInitialState) {
    // Three ways to find nothing: no such terminal, a terminal that exists with an item id that
    // does not, and an item that exists but belongs to another terminal (2011 is of 201, not of
    // 202).
    for (const auto& [terminal, item] : {std::pair<QString, int>{"NINGUEM", 0}, {"T-FALLBACK", 9999},
                                          {"T-SEM-ITEM", 2011}}) {
        SCOPED_TRACE(terminal.toStdString());
        const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, terminal, item);
        // A requested item that is not found fails the whole load. It falls back neither to the
        // default item nor to the terminal's row, although T-FALLBACK has both.
        EXPECT_FALSE(p.Parametrizado);
        // Both stabilisation fields start at 1, so a failed load leaves them on; a loaded row can
        // turn them off, as T-FALLBACK does.
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_TRUE(p.balancaComunicacao.isEmpty());
        EXPECT_TRUE(p.TipoLeitor.isEmpty());
        EXPECT_EQ(p.id_parametro_balanca.toInt(), 0);
        EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 0);
    }
    // Another company's terminal of the same name is not ours.
    EXPECT_FALSE(CarregaParametrosPeriferico(2, "T-FALLBACK", 0).Parametrizado);

    // A terminal without items still loads its own row for the default scale.
    const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-SEM-ITEM", 0);
    // The counterpart of the loop above: a missing item is a failure only when its id was asked
    // for. With item 0 the terminal's row alone is enough to count as configured.
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.PortaComunicacao, "COM2");
    EXPECT_EQ(p.Balanca, "MODELO-TERMINAL");
    EXPECT_TRUE(p.id_parametro_balanca_item.isNull());
    EXPECT_EQ(p.portaImpressora1, "TSPRN");
}

// The table accepts two items with padrao = 1 for one terminal, here 2031 and 2032, so the loader
// has to settle on a single one and give the same answer on each load.
TEST_F(PortsDb, TwoDefaultItemsTakeTheFirst) {
    EXPECT_EQ(CarregaParametrosPeriferico(1, "T-DOIS-PADRAO", 0).id_parametro_balanca_item.toInt(), 2031);
}

TEST_F(PortsDb, DemoTerminals) {
    // These terminals come with the copied demo data and not from SetUpTestSuite, so a change to
    // the demo plant's scales can break this test and the brand test below.
    const TParametrizacaoPeriferico serial = CarregaParametrosPeriferico(1, "ESTACAO-SERIAL", 0);
    EXPECT_EQ(serial.balancaComunicacao, "S");
    EXPECT_EQ(serial.PortaComunicacao, "COM1");
    EXPECT_EQ(serial.CaracterInicio, 2);
    EXPECT_EQ(serial.CaracterFim, 13);
    EXPECT_EQ(serial.TipoRotinaBalanca, "G");
    EXPECT_EQ(serial.TerminalSemPortaSerial, 0);

    const TParametrizacaoPeriferico rede = CarregaParametrosPeriferico(1, "ESTACAO-REDE", 0);
    EXPECT_EQ(rede.balancaComunicacao, "I");
    EXPECT_EQ(rede.balancaIP, "127.0.0.1");
    // Only checked to be set, so the demo data may use another port number without breaking the
    // test.
    EXPECT_GT(rede.balancaIpPorta, 0);
    EXPECT_EQ(rede.TamanhoBuffer, 8);

    const TParametrizacaoPeriferico semSerial = CarregaParametrosPeriferico(1, "ESTACAO-SEM-SERIAL", 0);
    EXPECT_EQ(semSerial.TerminalSemPortaSerial, 1);

    // ESTACAO-SERIAL's selector offers its generic scale first and one scale of each
    // brand; the other demo terminals have one scale.
    const struct { const char* terminal; int balancas; } selecao[] = {
        {"ESTACAO-SERIAL", 5}, {"ESTACAO-REDE", 1}, {"ESTACAO-SEM-SERIAL", 1}};
    // AbreQryBalanca fills in and opens the query it is given. A new query per terminal keeps the
    // rows of one from being read as those of the next.
    for (const auto& t : selecao) {
        db::Query q;
        AbreQryBalanca(q, 1, t.terminal);
        EXPECT_EQ(q.recordCount(), t.balancas) << t.terminal;
        q.first();
        EXPECT_EQ(q.fieldByName("NOME_MODELO_BALANCA").asString(), "GENERICA") << t.terminal;
    }
}

TEST_F(PortsDb, DemoBrandScalesReadTheirOwnPackets) {
    // Each demo brand scale, as the station loads it, reads its brand's packet for
    // 12.345 kg stable on the serial line and over the network.
    const struct { int item; const char* modelo; QByteArray pacote; int iguais; } marcas[] = {
        {1012, "TOLEDO", QByteArray("\x02PS 012345\r"), 2},
        {1013, "LIDER", QByteArray("\x02  12.345S\x03"), 4},
        {1014, "LIBRATEK", QByteArray("\x02S,                 12.345\x03"), 2},
        {1015, "DIGITRON", QByteArray("\x02S012345\r"), 2},
    };
    // The readings are judged against this context as well as the packet. It stays the same for
    // all brands and both transports, so a difference in the result can come only from the scale's
    // record or the path taken.
    ContextoPesagem ctx;
    ctx.produtoExibido = ctx.produtoAberto = ctx.produtoInformado = true;
    for (const auto& m : marcas) {
        SCOPED_TRACE(m.modelo);
        const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "ESTACAO-SERIAL", m.item);
        EXPECT_EQ(p.Balanca, m.modelo);
        EXPECT_NE(p.TipoRotinaBalanca, "G");
        EXPECT_EQ(p.balancaComunicacao, "S");
        for (bool rede : {false, true}) {
            // A new routine for each transport: the readings already seen on the serial line must
            // not count towards the confirmation expected over the network.
            RotinaBalanca r;
            r.configurar(ConfiguracaoBalanca::de(p));
            r.estado().pesagemAtiva = r.estado().Nova_Pesagem = true;
            ResultadoLeitura ultima;
            // The same packet is fed iguais times, 4 for LIDER and 2 for the others, and only the
            // last result is checked. TOLEDO and DIGITRON send 012345 without a point and must
            // give 12.345, while the other two send the point themselves.
            for (int i = 0; i < m.iguais; ++i) {
                if (rede) {
                    // A network read returns a list, since one block of bytes need not be exactly
                    // one packet. Each block here is one whole packet, so exactly one result is
                    // due; the assert also protects first() from an empty list.
                    const QList<ResultadoLeitura> l = r.ssClientBalancaRead(m.pacote, ctx);
                    ASSERT_EQ(l.size(), 1);
                    ultima = l.first();
                } else {
                    // Latin-1 turns each byte into one character with the same code, so the
                    // control bytes around the weight reach the routine unchanged.
                    ultima = r.ComDataPacketBalancaPacket(QString::fromLatin1(m.pacote), ctx);
                }
            }
            EXPECT_DOUBLE_EQ(ultima.leitura, 12.345) << rede;
            // Compared as an optional, so an empty answer, meaning no decision, fails the test
            // just as a false one does.
            EXPECT_EQ(ultima.confirmacao, std::optional<bool>(true)) << rede;
        }
    }
}

TEST_F(PortsDb, ScaleSelectorNumbersAddressesFromZero) {
    db::Query q;
    AbreQryBalanca(q, 1, "T-LISTA");
    ASSERT_EQ(q.recordCount(), 5);
    q.first();
    // Item 2042 comes before 2041 although its id is higher, so the default flag outranks the id
    // in the order.
    EXPECT_EQ(q.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger(), 2042);  // the default first
    QMap<int, int> indice;
    for (q.first(); !q.eof(); q.next())
        indice[int(q.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger())] = int(q.fieldByName("INDICE").asInteger());
    // INDICE numbers distinct addresses, not items. COM1 of the default 2042 is 0, COM2 is 1 for
    // both 2041 and 2043, and the two network addresses get 2 and 3.
    EXPECT_EQ(indice, (QMap<int, int>{{2041, 1}, {2042, 0}, {2043, 1}, {2044, 2}, {2045, 3}}));
    // The selector's users fetch these columns by name. fieldIndex is negative for a column the
    // query does not return, so one dropped from the SQL shows up here.
    for (const char* column : {"DESCRICAO_BALANCA", "ID_BALANCA", "PORTA", "ID_PARAMETRO_BALANCA", "PADRAO",
                               "CODIGO_EMPRESA", "NOME_MODELO_BALANCA"})
        EXPECT_GE(q.fieldIndex(column), 0) << column;

    db::Query l;
    l.setSql(SqlListaBalanca());
    l.paramByName("CODIGO_EMPRESA").setAsInteger(1);
    l.paramByName("NOME_ESTACAO").setAsString("T-LISTA");
    l.open();
    QStringList rows;
    for (l.first(); !l.eof(); l.next())
        rows << QString("%1 %2 %3").arg(l.fieldByName("INDICE").asString(), l.fieldByName("PORTA").asString(),
                                        l.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asString());
    // The list query gives one row per serial port, so 2043 disappears behind 2041 on COM2, and
    // the network items share one row. That row has no port, which is why "2  2044" has two
    // blanks.
    EXPECT_EQ(rows, (QStringList{"0 COM1 2042", "1 COM2 2041", "2  2044"}));

    TParametrizacaoPeriferico p;
    // With two scales there is something to choose. With one the selector stays visible but
    // disabled, and on a terminal without a serial port it is hidden even for two.
    EXPECT_TRUE(ExibeSeletorBalanca(p, 2).habilitado);
    EXPECT_TRUE(ExibeSeletorBalanca(p, 2).visivel);
    EXPECT_FALSE(ExibeSeletorBalanca(p, 1).habilitado);
    EXPECT_TRUE(ExibeSeletorBalanca(p, 1).visivel);
    p.TerminalSemPortaSerial = 1;
    EXPECT_FALSE(ExibeSeletorBalanca(p, 2).visivel);
}

TEST_F(PortsDb, ConnectionListHasOneEntryPerPort) {
    // Declared before the list so that it outlives it. The entries are children of this object,
    // and Qt deletes children together with their parent.
    QObject owner;
    ListaBalancas lista(&owner);
    lista.cria(1, "T-LISTA");
    // Five items make three entries: COM1, COM2 and one for the network, in the order of the list
    // query.
    ASSERT_EQ(lista.count(), 3);
    EXPECT_NE(qobject_cast<SerialPort*>(lista.entrada(0)), nullptr);
    EXPECT_NE(qobject_cast<SerialPort*>(lista.entrada(1)), nullptr);
    EXPECT_NE(qobject_cast<TcpClient*>(lista.entrada(2)), nullptr);
    // Entry 1 stands for COM2 but still reports COM1, because building the list only creates the
    // objects. The real port name and line settings are applied when a scale is connected.
    EXPECT_EQ(lista.BalancaDaLista(1)->port(), "COM1");  // a new port object's defaults
    EXPECT_EQ(lista.BalancaDaLista(1)->baudRate(), 9600);
    EXPECT_EQ(lista.entrada(0)->parent(), &owner);
    // Entry 2 exists but is a TcpClient, so asking for it as a serial port is refused in the same
    // way as an index outside the list.
    EXPECT_THROW(lista.BalancaDaLista(2), ListaIndexError);
    EXPECT_THROW(lista.BalancaDaLista(3), ListaIndexError);
    EXPECT_THROW(lista.BalancaDaLista(-1), ListaIndexError);
}

TEST_F(PortsDb, DetectionStoresAPortFoundElsewhere) {
    Pty silent, talking;
    mapCom(3, silent.slavePath());
    mapCom(5, talking.slavePath());
    TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-DETECTA", 0);
    ASSERT_EQ(p.PortaComunicacao, "COM3");
    SerialPort port;
    ASSERT_TRUE(AbrePortaBalanca(&port, p));

    // The literal is split because a hex escape takes in every hex digit that follows, and E, 0
    // and 1 are hex digits. The bytes are written beforehand because DetectaPortaSerial runs to
    // its end on this thread and leaves the test no chance to write meanwhile.
    talking.write("\x02" "E001000\r");
    DetectaPortaSerial(p, &port);
    // Detection leaves three things in step: the stored item, the port's name and the open
    // connection all move from the silent COM3 to COM5.
    EXPECT_EQ(portaItem(2051), "COM5");
    EXPECT_EQ(port.port(), "COM5");
    EXPECT_TRUE(port.connected());
    EXPECT_TRUE(prompter.messages.isEmpty());
    // The other detection tests load this same row and expect COM3, so the port found here must
    // not stay in the shared database.
    tdb->exec("UPDATE kaldo_pcp.parametro_balanca_item SET porta = 'COM3' WHERE id_parametro_balanca_item = 2051");
}

TEST_F(PortsDb, DetectionStoresNothingWhenConfiguredPortAnswers) {
    Pty configured, other;
    mapCom(3, configured.slavePath());
    mapCom(5, other.slavePath());
    TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-DETECTA", 0);
    SerialPort port;
    ASSERT_TRUE(AbrePortaBalanca(&port, p));
    configured.write("\x02" "E001000\r");
    other.write("\x02" "E002000\r");
    // Both lines have a packet waiting, so COM5 would do as well. The configured port must win,
    // which leaves the stored item as it was.
    DetectaPortaSerial(p, &port);
    EXPECT_EQ(portaItem(2051), "COM3");
    EXPECT_EQ(port.port(), "COM3");
    EXPECT_TRUE(port.connected());
    EXPECT_TRUE(prompter.messages.isEmpty());

    // Without the detection switch nothing is tried at all.
    p.detectar_porta_serial = 0;
    // Closed first so that the result tells something: had detection tried any port that answers,
    // the connection would be open again afterwards.
    port.close();
    DetectaPortaSerial(p, &port);
    EXPECT_FALSE(port.connected());
}

TEST_F(PortsDb, DetectionWithoutAnswerWarnsAndStoresNothing) {
    // COM3 is the only name given a device here, and nothing is written to it, so it opens but
    // does not answer.
    Pty silent;
    mapCom(3, silent.slavePath());
    TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-DETECTA", 0);
    SerialPort port;
    ASSERT_TRUE(AbrePortaBalanca(&port, p));
    DetectaPortaSerial(p, &port);
    // Exactly one message is expected. The names that cannot be opened on the way must not each
    // raise the missing-port warning that AbrePortaBalanca shows.
    EXPECT_EQ(prompter.texts(), QStringList{"Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                            "conectada na Estação de Trabalho!!"});
    EXPECT_EQ(portaItem(2051), "COM3");
    EXPECT_EQ(port.port(), "COM20");  // the last name tried
    EXPECT_FALSE(port.connected());   // COM20 does not exist here

    // A blank name is never stored.
    GravaPortaDetectada(p, "   ");
    EXPECT_EQ(portaItem(2051), "COM3");
}

TEST_F(PortsDb, ConnectingTheChosenSerialScale) {
    Pty scale;
    mapCom(5, scale.slavePath());
    QObject owner;
    ListaBalancas lista(&owner);
    lista.cria(1, "T-CONECTA");
    ASSERT_EQ(lista.count(), 1);
    DataPacket packet;
    TcpClient network;
    // The serial port starts as null: ConectaBalanca picks it from the list by index and puts it
    // here. The struct holds plain pointers to objects of this test, which have to outlive its
    // use.
    ConexoesBalanca c{nullptr, &packet, &network, &lista};
    const TParametrizacaoPeriferico p = CarregaParametrosPeriferico(1, "T-CONECTA", 2061);

    ConectaBalanca(c, p, 0, 2061);
    ASSERT_EQ(c.ComPortBalanca, lista.BalancaDaLista(0));
    EXPECT_TRUE(c.ComPortBalanca->connected());
    EXPECT_EQ(packet.comPort(), c.ComPortBalanca);
    // The item stores character codes, 2 for the start and 13 for the end. Connecting turns each
    // into a one-character string for the splitter.
    EXPECT_EQ(packet.startString(), QString(QChar(2)));
    EXPECT_EQ(packet.stopString(), "\r");
    QSignalSpy spy(&packet, &DataPacket::packet);
    scale.write("\x02" "E012345\r");
    // wait runs the event loop, which the port needs to notice the bytes and hand them to the
    // splitter.
    ASSERT_TRUE(spy.wait(3000));
    EXPECT_EQ(spy[0][0].toString(), QString("\x02" "E012345\r"));

    // Choosing it again closes and reopens it.
    ConectaBalanca(c, p, 0, 2061);
    EXPECT_TRUE(c.ComPortBalanca->connected());

    // A selector index outside the list is an error and opens nothing new.
    EXPECT_THROW(ConectaBalanca(c, p, 3, 2061), ListaIndexError);
    // A wrong index is reported by the exception alone; the user sees no message, and none came
    // from the two good connections either.
    EXPECT_TRUE(prompter.messages.isEmpty());
}
