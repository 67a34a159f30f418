#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace devices {

// The characters "0" to "9" of the text, in order.
QString SomenteDigitos(const QString& texto);

// Substring by 1-based position, forgiving like the frame layouts expect: a start
// before the text counts from its first character, anything past its end is empty.
QString copia(const QString& s, qint64 indice, qint64 quantidade);

// Content of the last complete pair abre...fecha in the text; empty when there is
// none. A closing character before an opening one is skipped.
QString RetornaValor(QChar abre, QChar fecha, const QString& texto);

// Number conversion of the scale frames: "." is the decimal separator, blanks
// around the number are allowed, no thousands separator, no "inf"/"nan".
bool TextoParaReal(const QString& texto, double& valor);
// True when the text converts to a real.
bool TestaReal(const QString& texto);

// Weight text as the station shows it: "###0.000", or with minInteiros 3 the Lider
// routine's "#000.000". Rounds half away from zero on the decimal value.
QString FormataPeso(double valor, int minInteiros = 1);

// Generic scale frame decoder, configured field by field from the device
// parameters. Pure: it is fed frames and never touches a port.
class TBalanca {
public:
    TBalanca() = default;

    // Decodes one frame; updates Peso, PesoEstavel and StringProcessada. A frame that
    // cannot be read (too short, an unreadable weight field) keeps the previous
    // weight and stability, is not processed and counts as no repetition.
    void processarString(const QVariant& frame);
    // Appends received network text and returns the next complete frame (without
    // its start character), or empty. After a call the buffer holds at most 200
    // characters, or less than one frame length while a frame is incomplete.
    QString geraStringLeitura(const QString& recebido);
    // Appends received network text and returns every complete frame in it, oldest
    // first; the incomplete tail stays for the next read (bounded as above).
    QStringList quadrosRede(const QString& recebido);

    // configuration
    int PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(int v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString& v) { FCaracterPesoEstavel = v; }
    int PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(int v) { FPosicaoInicioPeso = v; }
    int TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(int v) { FTamanhoPeso = v; }
    int CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(int v) { FCasasDecimaisPeso = v; }
    int UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(int v) { FUtilizaEstabilizacaoBalanca = v; }
    int QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(int v) { FQuantidadeVerificacoesPeso = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    int ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(int v) { FProtocoloCapturaPeso = v; }
    int CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(int v) { FCaracterInicioString = v; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime& v) { FUltimaLeituraBalanca = v; }
    int TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(int v) { FTamanhoBuffer = v; }
    int FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(int v) { FFormaEnvioPeso = v; }
    int PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(int v) { FPosicaoInicioIndicadorPesagem = v; }
    int TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(int v) { FTamanhoIndicadorPesagem = v; }

    // readings
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    // The last frame gave a reading: its weight field converted (or, with weighing
    // sequence numbers, a new weighing began).
    bool PesoLido() const { return FPesoLido; }
    // Network text held while waiting for a complete frame.
    const QString& bufferRede() const { return FStringSerial; }

    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;

    // Largest network buffer kept between calls.
    static constexpr int TamanhoMaximoBufferRede = 200;

private:
    QString ExtraiCaracterEstab(const QString& s) const;
    double FatorDecimal() const;
    double ExtraiPeso(const QString& s) const;
    double ExtraiSequenciaPesagem(const QString& s);
    double ExtraiPesoProtocolo2(const QString& s);
    void manter();
    std::optional<QString> proximoQuadro();
    void limitaBufferRede();

    int FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    int FPosicaoInicioPeso = 0;
    int FTamanhoPeso = 0;
    int FCasasDecimaisPeso = 0;
    int FUtilizaEstabilizacaoBalanca = 0;
    int FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    mutable bool FPesoLido = false;
    bool FUtilizaProtocoloPrt1 = false;
    int FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    int FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    int FTamanhoBuffer = 0;
    int FFormaEnvioPeso = 0;
    int FPosicaoInicioIndicadorPesagem = 0;
    int FTamanhoIndicadorPesagem = 0;
};

}  // namespace devices
