/*
 * Loads the peripheral settings of one terminal, and of one of its scales, from the database into
 * a single structure. CarregaParametrosPeriferico() picks the form of the query, binds it, opens
 * it and hands the first row to preenche(), which copies it column by column through small readers
 * that settle nulls, letter case and number width. The fallback between scale item, scale model
 * and terminal is done in the SQL, so the C++ side sees only the resulting value. Column names tie
 * the two halves together: a name changed in the query must change in preenche() too.
 */
#include "devices/ParametrizacaoPeriferico.h"

#include "db/Query.h"

#include <QStringList>

namespace devices {

// Case is ignored but spaces are not trimmed, and any text not listed, an empty one included,
// gives ppEspaco.
TParidadePeriferico ParidadeDoTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return TParidadePeriferico::ppNenhum;
    if (t == QLatin1String("PAR"))
        return TParidadePeriferico::ppPar;
    // The accented letter needs a UTF-16 literal; QLatin1String would take its UTF-8 bytes as two
    // characters and never match. "ímpar" matches after upper-casing, while "IMPAR" without the
    // accent falls through to ppEspaco.
    if (t == QStringLiteral("ÍMPAR"))
        return TParidadePeriferico::ppImpar;
    if (t == QLatin1String("MARCA"))
        return TParidadePeriferico::ppMarca;
    return TParidadePeriferico::ppEspaco;
}

// Unlike the parity, an unknown text has no fixed result here: it gives back atual. The callers
// pass the field's own present value, so an empty or unrecognised column leaves that field as it
// was.
TControleFluxo ControleFluxoDoTexto(const QString& texto, TControleFluxo atual) {
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM"))
        return TControleFluxo::cfNenhum;
    if (t == QLatin1String("HARDWARE"))
        return TControleFluxo::cfHardware;
    if (t == QLatin1String("SOFTWARE"))
        return TControleFluxo::cfSoftware;
    return atual;
}

// A name that starts with "/" is a device path, where case matters, so it stays as typed; others
// are upper-cased. "com3" becomes "COM3" and "/dev/ttyS0" is unchanged. The trim serves only the
// test: surrounding spaces stay in the result.
QString NomePortaPeriferico(const QString& texto) {
    return texto.trimmed().startsWith('/') ? texto : texto.toUpper();
}

// Builds the query in one of two forms that share the same columns and the same three parameters,
// so the caller binds both alike. NVL takes its second value only when the first is null: an item
// with PORTA null on a terminal with COM1 reads COM1, and an item with COM2 reads COM2. The left
// joins keep a terminal that has no scale item, and its item-only columns then come back null.
QStringList SqlParametrosPeriferico(bool comItem) {
    QStringList s;
    s << "SELECT /*ROTINASBALANCA*/"
      // item value, else the terminal's
      << "       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,"
      << "       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,"
      << "       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,"
      << "       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,"
      << "       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,"
      << "       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,"
      << "       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,"
      << "       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,"
      << "       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,"
      << "       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,"
      << "       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,"
      << "       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,"
      << "       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,"
      << "       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,"
      << "       NVL(PBI.PORTA, P.PORTA) PORTA,"
      << "       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,"
      << "       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,"
      << "       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,"
      << "       NVL(PBI.SLEEP, P.SLEEP) SLEEP,"
      << "       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,"
      << "       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,"
      << "       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,"
      // model value, else the terminal's; routine, else generic
      << "       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,"
      << "       NVL(B.ROTINA, 'G') ROTINA,"
      // item value, else the model's
      << "       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,"
      << "       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,"
      << "       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,"
      << "       NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,"
      // item only
      << "       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, PBI.COMUNICACAO,"
      << "       PBI.ID_PARAMETRO_BALANCA_ITEM id_parametro_balanca_item, PBI.detectar_porta_serial,"
      << "       PBI.IP, PBI.IP_PORTA, PBI.ID_PARAMETRO_BALANCA_ITEM,"
      // terminal only
      << "       P.UTILIZA_ESTABILIZACAO_BALANCAO, P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL,"
      << "       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF,"
      << "       P.ID_PARAMETRO_BALANCA,"
      << "       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,"
      << "       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR,"
      << "       P.PARIDADE_LEITOR, P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,"
      << "       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2,"
      << "       P.STRING_FIM_LEITOR_2, P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2,"
      << "       P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2, P.CONTROLE_FLUXO_LEITOR_2,"
      << "       P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.TAMANHO_STRING_LEITOR_2,"
      << "       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH,"
      << "       P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH,"
      << "       P.UTILIZA_LEITOR_PH, P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH,"
      << "       P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH, P.NUMERO_DECIMAIS_MEDICAO_PH,"
      << "       P.TAMANHO_STRING_LEITOR_PH, P.UTILIZA_RFID,"
      << "       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR,"
      << "       P.EQUIP_CLAS_CARC_FIM_STR, P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS,"
      << "       P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_BITS_PARADA, P.EQUIP_CLAS_PARIDADE,"
      << "       P.EQUIP_CLAS_CONTROLE_FLUXO, P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO,"
      << "       P.EQUIP_CLAS_INICIO_LOMBO, P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM,"
      << "       P.EQUIP_CLAS_TAMANHO_PCM"
      << "  FROM KALDO_PCP.PARAMETRO_BALANCA P"
      << "  LEFT JOIN KALDO_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA"
      << "  LEFT JOIN KALDO_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA"
      << " WHERE P.ESTACAO = :NOME_ESTACAO"
      << "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    // With an item, the condition on PBI also discards an item that belongs to another terminal.
    // Without one, NVL(PBI.PADRAO,1) = 1 accepts the default item, an item whose mark is null, and
    // a terminal with no items; a terminal whose items are all marked otherwise gives no row.
    // Comparing :ITEM_BALANCA with itself keeps the parameter in the text and holds for any bound
    // value except null, which is why the caller binds 0.
    if (comItem)
        s << "   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA";
    else
        s << "   AND NVL(PBI.PADRAO,1) = 1"
          << "   AND :ITEM_BALANCA = :ITEM_BALANCA";
    // Two items both marked default: the lowest id is the "first row".
    s << " ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM";
    return s;
}

namespace {

// Returns the text as stored, with no trimming or change of case; the next three readers build on
// it.
QString texto(const db::Query& q, const char* coluna) {
    return q.fieldByName(QLatin1String(coluna)).asString();
}
QString maiusculo(const db::Query& q, const char* coluna) {
    return texto(q, coluna).toUpper();
}
QString porta(const db::Query& q, const char* coluna) {
    return NomePortaPeriferico(texto(q, coluna));
}
// An empty column stays an empty string, so users of these fields cannot count on one character
// being there.
QString primeiroCaracter(const db::Query& q, const char* coluna) {
    return texto(q, coluna).left(1);
}
// Null and a stored 0 both come out as 0, so a field filled here cannot tell "not configured" from
// zero.
qint32 inteiro(const db::Query& q, const char* coluna) {
    db::Field f = q.fieldByName(QLatin1String(coluna));
    return f.isNull() ? 0 : qint32(f.asInteger());
}
// Keeps the low 16 bits of what inteiro() returns; null is still 0.
qint16 inteiro16(const db::Query& q, const char* coluna) {
    return qint16(inteiro(q, coluna));
}
// For columns that may hold a fraction, such as 1.5 stop bits, which inteiro() could not carry.
double real(const db::Query& q, const char* coluna) {
    db::Field f = q.fieldByName(QLatin1String(coluna));
    return f.isNull() ? 0.0 : f.asFloat();
}
// Keeps null apart from zero by returning an invalid QVariant. The ids use it, so a terminal
// without a scale item can be told from an item with a real id.
QVariant numeroVariante(const db::Query& q, const char* coluna) {
    db::Field f = q.fieldByName(QLatin1String(coluna));
    return f.isNull() ? QVariant() : QVariant(f.asFloat());
}

// Copies the current row, so q must be open and standing on one. Each column is read by name,
// which makes the order of the assignments free. The flow-control lines are the exception to plain
// copying: they read the field they assign, so r must arrive with its defaults in place.
void preenche(TParametrizacaoPeriferico& r, const db::Query& q) {
    // Set only when a row was found; a caller that gets it unset holds plain defaults.
    r.Parametrizado = true;
    // Only 1 means true; null and every other number give false.
    r.ArmazenaBuffer = inteiro(q, "ARMAZENA_BUFFER") == 1;
    r.Balanca = maiusculo(q, "NOME_MODELO_BALANCA");
    r.TipoRotinaBalanca = maiusculo(q, "ROTINA");
    r.PortaComunicacao = porta(q, "PORTA");
    r.TempoEspera = inteiro(q, "SLEEP");
    r.CaracterEstab = primeiroCaracter(q, "CARACTER_ESTAB");
    r.CaracterOsc = primeiroCaracter(q, "CARACTER_ZERADA");
    r.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoBuffer = inteiro(q, "TAMANHO_BUFFER");
    r.TamanhoString = inteiro(q, "TAMANHO_STRING");
    r.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
    // The scale's start and end marks are read as numbers, while the readers' marks further down
    // are kept as text.
    r.CaracterInicio = inteiro(q, "INICIO_STRING");
    r.CaracterFim = inteiro(q, "FIM_STRING");
    r.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = inteiro(q, "VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
    r.BitsDados = inteiro(q, "BITS_DADOS");
    r.BitsParada = real(q, "BITS_PARADA");
    r.Paridade = ParidadeDoTexto(texto(q, "PARIDADE"));
    // The present value goes in as the fallback, so the default of the structure survives an
    // unknown text.
    r.ControleFluxo = ControleFluxoDoTexto(texto(q, "CONTROLE_FLUXO"), r.ControleFluxo);
    r.IntervaloPeso = inteiro(q, "INTERVALO_PESO");
    r.FormaEnvioPeso = inteiro(q, "FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = inteiro(q, "POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = inteiro(q, "TAMANHO_SEQ_PESAGEM");
    r.ComandoLeituraPrix = inteiro16(q, "COMANDO_LEITURA_BALANCA");
    // One column feeds this field and the next, so the two hold the same value after loading.
    r.protocoloBalancaPrix = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    r.protocoloCapturaPeso = inteiro16(q, "PROTOCOLO_CAPTURA_PESO");
    r.trocarProdBalancaZerada = inteiro16(q, "TROCAR_PROD_BALANCA_ZERADA");
    // Kept in its stored case. ListaBalancas::cria() compares it exactly with "S" and "I", so a
    // lower-case letter would match neither.
    r.balancaComunicacao = texto(q, "COMUNICACAO");
    r.balancaIP = texto(q, "IP");
    r.balancaIpPorta = inteiro16(q, "IP_PORTA");
    r.detectar_porta_serial = inteiro16(q, "detectar_porta_serial");
    // Comes from the left-joined item, so it is an invalid QVariant when the terminal has no scale
    // item.
    r.id_parametro_balanca_item = numeroVariante(q, "id_parametro_balanca_item");
    r.id_parametro_balanca = numeroVariante(q, "ID_PARAMETRO_BALANCA");
    // ExibeSeletorBalanca() hides the scale selector when this is not 0; null becomes 0 and leaves
    // the selector visible.
    r.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
    r.terminalDIF = inteiro16(q, "TERMINAL_DIF");

    // From here on every column belongs to the terminal, so these values are the same whichever
    // scale item was asked for.
    r.PortaComunicacaoLeitor = porta(q, "PORTA_LEITOR");
    r.TipoLeitor = texto(q, "TIPO_LEITOR");
    r.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
    r.ParidadeLeitor = ParidadeDoTexto(texto(q, "PARIDADE_LEITOR"));
    r.ControleFluxoLeitor = ControleFluxoDoTexto(texto(q, "CONTROLE_FLUXO_LEITOR"), r.ControleFluxoLeitor);
    r.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");

    r.UsaSpoolImpressaoEtiqueta = inteiro(q, "USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    // Printer ports are read as plain text and keep their stored case, unlike the scale and reader
    // ports, which go through NomePortaPeriferico().
    r.portaImpressora1 = texto(q, "PORTA_IMPRESSORA_1");
    r.portaImpressora2 = texto(q, "PORTA_IMPRESSORA_2");

    // The fields of the second reader are filled whatever this flag holds, so code that uses them
    // has to look at the flag first.
    r.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = porta(q, "PORTA_LEITOR_2");
    r.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = ParidadeDoTexto(texto(q, "PARIDADE_LEITOR_2"));
    r.ControleFluxoLeitor2 = ControleFluxoDoTexto(texto(q, "CONTROLE_FLUXO_LEITOR_2"), r.ControleFluxoLeitor2);
    r.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");

    r.PortaComunicacaoLeitorPH = porta(q, "PORTA_LEITOR_PH");
    r.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = ParidadeDoTexto(texto(q, "PARIDADE_LEITOR_PH"));
    r.ControleFluxoLeitorPH = ControleFluxoDoTexto(texto(q, "CONTROLE_FLUXO_LEITOR_PH"), r.ControleFluxoLeitorPH);
    // As with the second reader, the flag does not stop the other fields of this group from being
    // filled.
    r.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
    // Length, start and decimals are passed on without any range check, and a null column gives 0.
    // Code that cuts the reading out of the received text has to cope with a zero length.
    r.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");

    r.utilizaRFID = inteiro(q, "UTILIZA_RFID");

    // Null counts as false here too, so automatic confirmation has to be switched on explicitly
    // with 1.
    r.EquipClasConfirmacaoAuto = inteiro(q, "EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;
    r.EquipClasCarcIniStr = texto(q, "EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = texto(q, "EQUIP_CLAS_CARC_FIM_STR");
    r.EquipClasPortaComunicacao = porta(q, "EQUIP_CLAS_PORTA");
    r.EquipClasBitsSegundos = inteiro(q, "EQUIP_CLAS_BITS_SEGUNDOS");
    r.EquipClasBitsDados = inteiro(q, "EQUIP_CLAS_BITS_DADOS");
    r.EquipClasBitsParada = inteiro(q, "EQUIP_CLAS_BITS_PARADA");
    r.EquipClasParidade = ParidadeDoTexto(texto(q, "EQUIP_CLAS_PARIDADE"));
    r.EquipClasControleFluxo = ControleFluxoDoTexto(texto(q, "EQUIP_CLAS_CONTROLE_FLUXO"), r.EquipClasControleFluxo);
    // Three pairs of start and length follow, copied as stored; whether a start counts from 0 or
    // from 1 is not settled here.
    r.PosicaoInicialToucinho = inteiro16(q, "EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = inteiro16(q, "EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = inteiro16(q, "EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = inteiro16(q, "EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = inteiro16(q, "EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = inteiro16(q, "EQUIP_CLAS_TAMANHO_PCM");
}

}  // namespace

// An itemBalanca of 0 asks for the terminal's default scale and any other value for exactly that
// item: 7 selects item 7 of this terminal or nothing. ListaBalancas::cria() calls it once for each
// port with that port's lowest item id.
TParametrizacaoPeriferico CarregaParametrosPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                      qint64 itemBalanca, const QString& databaseName) {
    TParametrizacaoPeriferico r;
    db::Query q(databaseName);
    q.setSql(SqlParametrosPeriferico(itemBalanca != 0));
    q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(nomeEstacao);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigoEmpresa);
    // Bound in both forms of the query, since the parameter appears in each; for the default scale
    // the condition becomes 0 = 0.
    q.paramByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(itemBalanca);
    q.open();
    // With no row, r goes back with its defaults and without an error, so an unknown terminal is
    // noticed only through Parametrizado.
    if (!q.isEmpty()) {
        // Only the first row counts; the ORDER BY in the query makes that the lowest item id when
        // several items qualify.
        q.first();
        preenche(r, q);
    }
    return r;
}

}  // namespace devices
