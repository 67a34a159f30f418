#pragma once

#include "devices/Balanca.h"
#include "devices/SeparadorPacotes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace devices {

struct TParametrizacaoPeriferico;

// Routine that reads the frames of the selected scale.
enum class TipoLeitura { Nenhuma, Generica, Lider, Toledo, LibraTek, Digitron };

// The device parameters the scale routines need (names as in the parameter record).
struct ConfiguracaoBalanca {
    QString TipoRotinaBalanca;  // "G": generic decoder; anything else: brand routine by model
    QString Balanca;            // model name: "LIDER", "TOLEDO", "LIBRATEK", "DIGITRON", ...
    int TempoEspera = 0;        // ms between two generic readings
    QString CaracterEstab;      // marks a stable reading
    QString CaracterOsc;        // marks an oscillating reading
    int UtilizaEstabilizacaoBalanca = 1;
    int QuantidadeVerificacaoPeso = 0;
    int TamanhoBuffer = 0;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int CaracterInicio = 0;  // character codes; 0 = none
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;  // 1-based
    int PosicoesInicioEstab = 0;
    int protocoloBalancaPrix = 0;  // 1: request-driven scale
    int ComandoLeituraPrix = 0;    // character that asks such a scale for a weight

    TipoLeitura leitura() const;
    static ConfiguracaoBalanca de(const TParametrizacaoPeriferico& p);
};

// Tare figures of the current box (kept by the screen's tare computation).
struct TaraPesagem {
    double p_tara = 0;
    double taraAgregada = 0;
    int vUtilizaEmbalagemPlastica = 0;
};

// What the station screen knows when a reading arrives.
struct ContextoPesagem {
    bool produtoExibido = false;   // the product description is neither empty nor "-"
    bool produtoAberto = false;    // the product details are loaded
    bool produtoInformado = false; // the product field holds a code
    double limite_peso = 0;        // the product's weight limit
    bool validaPesoMinimoMaximo = false;
    TaraPesagem tara;
    bool pesagemAutomatica = false;  // "&Pesagem Automática" ticked
    bool pesoPadrao = false;         // "Peso Padrão" ticked: the scale is ignored
    bool arquivoBalanca = false;     // the login holds a scale file name
    QString v_origem;                // process type of the line
    // Scale-file reading refreshes the tare through this (may throw, e.g. a silent
    // stop after a negative tare); without it `tara` is used.
    std::function<TaraPesagem()> Atualiza_Tara;
};

// Weighing state of the station; the confirmation and product code change it too.
struct EstadoPesagem {
    bool pesagemAtiva = false;
    bool Nova_Pesagem = false;
    int ligou = 0;
    int contador = 0;   // scale file
    int contador1 = 0;  // Lider
    int contador2 = 0;  // Toledo, LibraTek, Digitron
    double nPeso = 0;
    double nPeso1 = 0, nPeso2 = 0, nPeso3 = 0, npeso4 = 0;
    QString Linha;
    double Peso_Gravar = 0;
};

// What the screen shows after a reading. Peso_Gravar is in the state.
struct ResultadoLeitura {
    bool lida = false;       // a weight was read from this frame
    bool exibePeso = false;  // show the two texts below
    double leitura = 0;      // the scale's reading behind the texts
    double pesoBruto = 0;
    double pesoLiquido = 0;
    QString textoBruto;   // for lblPesoBruto
    QString textoLiquido; // for lblPesoLiq
    // true: LedConfirma on and BitBtn3 enabled; false: off and disabled; empty: unchanged
    std::optional<bool> confirmacao;
    bool confirmaPesagemEstavel = false;  // run ConfirmaPesagemEstavel
    bool confirmarPedido = false;         // request-driven answer: run the confirm handler
    QString erro;                         // for the error dialog
    // A generic frame came sooner than the wait time: it is held (the newest wins)
    // and LeituraPendente decodes it after this many milliseconds.
    int esperaMs = 0;
};

// The weighing engine of the station: fed frames, network bytes or the scale file
// and a clock; tells the screen what to show and whether to confirm. No port, no
// window, no wait.
class RotinaBalanca {
public:
    using Relogio = std::function<QDateTime()>;
    explicit RotinaBalanca(Relogio relogio = {});

    // The selected scale's parameters, for every routine: the decoder's settings,
    // the network packet delimiters and the routine all come from the new scale;
    // a frame held for the wait time or a partial network packet of the previous
    // scale is dropped. The reading history carries over from scale to scale.
    void configurar(const ConfiguracaoBalanca& cfg);
    void ConfiguraObjBalanca();
    const ConfiguracaoBalanca& configuracao() const { return cfg_; }

    TBalanca& objBalanca() { return balanca_; }
    EstadoPesagem& estado() { return estado_; }
    const EstadoPesagem& estado() const { return estado_; }

    // A packet of the scale's serial port, start and stop characters included.
    ResultadoLeitura ComDataPacketBalancaPacket(const QString& pacote, const ContextoPesagem& ctx);
    // Bytes read from a network scale: every complete frame in them, oldest first,
    // each read by the scale's routine (the screen reads them one by one with
    // quadrosRede and LeituraRede, acting on each result before the next).
    QList<ResultadoLeitura> ssClientBalancaRead(const QByteArray& dados, const ContextoPesagem& ctx);
    // The complete frames of a network read (none while standard weights or a scale
    // file are in use). Generic routine: frames of the decoder's length after its
    // start character. Brand routines: packets from the scale's start character to
    // its end character, both included, as the serial splitter cuts them.
    QStringList quadrosRede(const QByteArray& dados, const ContextoPesagem& ctx);
    ResultadoLeitura LeituraRede(const QString& quadro, const ContextoPesagem& ctx);
    // Decodes the generic frame held for the wait time, when its time has come
    // (otherwise esperaMs says how long is left).
    ResultadoLeitura LeituraPendente(const ContextoPesagem& ctx);
    bool temLeituraPendente() const { return pendente_.has_value(); }
    // Network text of a brand scale held while its packet is incomplete.
    const QString& bufferRedeMarca() const { return separadorRede_.buffer(); }
    // One tick of the scale-file timer (the screen runs it every 500 ms while the
    // switch is on).
    ResultadoLeitura Timer2Timer(const QString& caminhoArquivo, const ContextoPesagem& ctx);
    // The scale switch turned on (the screen starts its timer).
    ResultadoLeitura Liga(const QString& caminhoArquivo);

    ResultadoLeitura LeituraGenerica(const QString& f, const ContextoPesagem& ctx);
    ResultadoLeitura LeituraLider(const QString& f, const ContextoPesagem& ctx);
    ResultadoLeitura LeituraToledo(const QString& f, const ContextoPesagem& ctx);
    ResultadoLeitura LeituraLibraTek(const QString& f, const ContextoPesagem& ctx);
    ResultadoLeitura LeituraDigitron(const QString& f, const ContextoPesagem& ctx);
    // Steps of the scale file after its first line was read; false when the line
    // cannot be read (the file is then deleted). apagar: the reading was taken.
    bool leituraArquivo(const QString& primeiraLinha, const ContextoPesagem& ctx, ResultadoLeitura& r,
                        bool& apagar);

private:
    ResultadoLeitura despacha(const QString& quadro, const ContextoPesagem& ctx);
    void exibe(ResultadoLeitura& r, double leitura, const ContextoPesagem& ctx, int minInteiros = 1) const;
    void rearma(double leitura, const ContextoPesagem& ctx);
    void zeraLeituras(double v1, double v2, double v3);
    bool prontaParaLer(const ContextoPesagem& ctx);
    void reiniciaSeVazia(double leitura, const ContextoPesagem& ctx);
    void confirmacaoToledo(ResultadoLeitura& r, double leitura, const ContextoPesagem& ctx);
    QDateTime agora() const;

    Relogio relogio_;
    ConfiguracaoBalanca cfg_;
    TBalanca balanca_;
    EstadoPesagem estado_;
    QDateTime ultimaGenerica_;
    std::optional<QString> pendente_;
    SeparadorPacotes separadorRede_;
};

}  // namespace devices
