#pragma once

#include <QString>
#include <QVariant>

namespace devices {

// Parity of a device port as the plant database spells it.
enum class TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
// Flow control of a device port.
enum class TControleFluxo { cfNenhum, cfHardware, cfSoftware };

// "NENHUM", "PAR", "ÍMPAR", "MARCA"; anything else (empty too) is space parity.
// The odd-parity word needs its accent: without it the text falls to space parity.
TParidadePeriferico ParidadeDoTexto(const QString& texto);
// "NENHUM", "HARDWARE", "SOFTWARE"; any other text leaves `atual` as it was.
TControleFluxo ControleFluxoDoTexto(const QString& texto, TControleFluxo atual = TControleFluxo::cfNenhum);

// Port name as the record keeps it: device names in upper case ("COM3"); device
// paths keep their case, as Linux paths are case-sensitive.
QString NomePortaPeriferico(const QString& texto);

// The terminal's device description (scales, readers, printers), one row of the
// parameter query. Defaults are the state of a terminal without a parameter row.
struct TParametrizacaoPeriferico {
    // scale
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString TipoRotinaBalanca;
    QString PortaComunicacao;
    qint32 TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    qint32 UtilizaEstabilizacaoBalanca = 1;
    qint32 UtilizaEstabilizacaoBalancao = 1;
    qint32 TamanhoBuffer = 0;
    qint32 TamanhoString = 0;
    qint32 NumeroDecimais = 0;
    qint32 CaracterInicio = 0;
    qint32 CaracterFim = 0;
    qint32 PosicoesInicioPeso = 0;
    qint32 PosicoesInicioEstab = 0;
    qint32 QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    qint32 BitsSegundos = 0;
    qint32 BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
    qint32 IntervaloPeso = 0;
    qint32 FormaEnvioPeso = 0;
    qint32 PosicaoInicioIndicadorPesagem = 0;
    qint32 TamanhoIndicadorPesagem = 0;
    qint16 ComandoLeituraPrix = 0;
    qint16 protocoloBalancaPrix = 0;
    qint16 protocoloCapturaPeso = 0;
    qint16 trocarProdBalancaZerada = 0;
    QString balancaComunicacao;  // "S" serial, "I" network
    QString balancaIP;
    qint16 balancaIpPorta = 0;
    qint16 detectar_porta_serial = 0;
    QVariant id_parametro_balanca_item = 0;
    QVariant id_parametro_balanca = 0;
    qint32 TerminalSemPortaSerial = 0;
    qint16 terminalDIF = 0;

    // barcode reader
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;  // "S" serial reader
    QString StringInicioLeitor;
    QString StringFimLeitor;
    qint32 BitsSegundosLeitor = 0;
    qint32 BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
    qint32 EnviarFeedBackLeitorSerial = 0;

    // printers
    bool UsaSpoolImpressaoEtiqueta = false;
    QString portaImpressora1;
    QString portaImpressora2;

    // second reader (carried)
    qint32 AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    qint32 BitsSegundosLeitor2 = 0;
    qint32 BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
    qint32 EnviarFeedBackLeitorSerial2 = 0;

    // pH meter (carried)
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    qint32 BitsSegundosLeitorPH = 0;
    qint32 BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
    qint32 TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    qint32 TamanhoMedicaoPH = 0;
    qint32 PosicaoInicioMedicaoPH = 0;
    qint32 NumeroDecimaisMedicaoPH = 0;

    // RFID (carried)
    qint32 utilizaRFID = 0;

    // carcass classification equipment (carried)
    bool EquipClasConfirmacaoAuto = false;
    QString EquipClasCarcIniStr;
    QString EquipClasCarcFimStr;
    QString EquipClasPortaComunicacao;
    qint32 EquipClasBitsSegundos = 0;
    qint32 EquipClasBitsDados = 0;
    qint32 EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = TParidadePeriferico::ppNenhum;
    TControleFluxo EquipClasControleFluxo = TControleFluxo::cfNenhum;
    qint16 PosicaoInicialToucinho = 0;
    qint16 TamanhoToucinho = 0;
    qint16 PosicaoInicialLombo = 0;
    qint16 TamanhoLombo = 0;
    qint16 PosicaoCarneMagra = 0;
    qint16 TamanhoCarneMagra = 0;
};

// Text of the parameter query: for one scale item, or (comItem false) for the
// terminal's default scale. Parameters NOME_ESTACAO, CODIGO_EMPRESA, ITEM_BALANCA.
QStringList SqlParametrosPeriferico(bool comItem);

// Loads the terminal's device parameters from the database "Data_Base".
// itemBalanca 0 selects the terminal's default scale. Without a row the record keeps
// its initial state (Parametrizado false).
TParametrizacaoPeriferico CarregaParametrosPeriferico(int codigoEmpresa, const QString& nomeEstacao,
                                                      qint64 itemBalanca,
                                                      const QString& databaseName = QStringLiteral("Data_Base"));

}  // namespace devices
