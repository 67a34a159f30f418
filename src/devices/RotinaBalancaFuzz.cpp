#include "devices/RotinaBalancaFuzz.h"

#include "devices/RotinaBalanca.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstdlib>

namespace devices {

namespace {

void exige(bool condicao) {
    if (!condicao)
        std::abort();
}

void confereResultado(const ResultadoLeitura& r) {
    if (r.exibePeso) {
        exige(std::isfinite(r.pesoBruto) && std::isfinite(r.pesoLiquido) && std::isfinite(r.leitura));
        exige(!r.textoBruto.isEmpty() && r.textoBruto.size() < 400);
    }
}

// A frame routine enables or runs a confirmation only for a weight it has just read
// from the frame, and runs it only for a positive one.
void confereConfirmacao(const ResultadoLeitura& r) {
    confereResultado(r);
    if (r.confirmacao == std::optional<bool>(true))
        exige(r.lida && r.exibePeso);
    if (r.confirmaPesagemEstavel)
        exige(r.lida && r.leitura > 0);
    exige(r.esperaMs >= 0);
}

}  // namespace

int exercitaDecodificadores(const uint8_t* dados, size_t tamanho) {
    // The first eight bytes choose the scale's parameters, the rest are frames
    // separated by line feeds.
    uint8_t cab[8] = {0, 2, 3, 6, 3, 0, 2, 0};
    const size_t n = tamanho < 8 ? tamanho : 8;
    for (size_t i = 0; i < n; ++i)
        cab[i] = dados[i];
    const QByteArray corpo = QByteArray(reinterpret_cast<const char*>(dados + n), qsizetype(tamanho - n));

    static const char* const modelos[] = {"GENERICA", "LIDER", "TOLEDO", "LIBRATEK", "DIGITRON", "OUTRA"};
    ConfiguracaoBalanca cfg;
    cfg.TipoRotinaBalanca = cab[0] % 6 == 0 ? QStringLiteral("G") : QStringLiteral("E");
    cfg.Balanca = QString::fromLatin1(modelos[cab[0] % 6]);
    cfg.PosicoesInicioEstab = int(cab[1] % 40) - 2;
    cfg.PosicoesInicioPeso = int(cab[2] % 40) - 2;
    cfg.TamanhoString = int(cab[3] % 24) - 2;
    cfg.NumeroDecimais = int(cab[4] % 12) - 2;
    cfg.TamanhoBuffer = cab[5] % 4 == 0 ? int(cab[5] % 250) - 2 : 0;
    cfg.CaracterInicio = cab[6] % 5;
    cfg.CaracterFim = cab[6] / 5 % 14;
    cfg.UtilizaEstabilizacaoBalanca = cab[7] & 3;
    cfg.TempoEspera = cab[5] % 8 == 1 ? 50 : 0;
    cfg.protocoloBalancaPrix = (cab[7] >> 2) & 1;
    cfg.QuantidadeVerificacaoPeso = cab[7] >> 5;
    cfg.CaracterEstab = QStringLiteral("S");
    cfg.CaracterOsc = cab[7] & 0x10 ? QString() : QStringLiteral("M");

    ContextoPesagem ctx;
    ctx.produtoExibido = cab[7] & 0x40;
    ctx.produtoAberto = cab[7] & 0x80;
    ctx.produtoInformado = true;
    ctx.limite_peso = cab[4];
    ctx.validaPesoMinimoMaximo = cab[3] & 1;
    ctx.pesagemAutomatica = cab[2] & 1;
    ctx.tara = {cab[1] / 100.0, cab[5] / 1000.0, cab[6] & 1};
    ctx.v_origem = cab[1] & 1 ? QStringLiteral("T") : QStringLiteral("D");

    qint64 ms = 0;
    // A UTC clock: a local one reads the zone's rules again for every input.
    static const QDateTime base(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    RotinaBalanca rotina([&] { return base.addMSecs(ms += 37); });
    rotina.configurar(cfg);
    rotina.estado().pesagemAtiva = true;
    rotina.estado().Nova_Pesagem = true;

    // The decoder's other modes, which the station does not configure.
    TBalanca protocolo2;
    protocolo2.setProtocoloCapturaPeso(2);
    protocolo2.setUtilizaEstabilizacaoBalanca(cfg.UtilizaEstabilizacaoBalanca);
    protocolo2.setQuantidadeVerificacoesPeso(cfg.QuantidadeVerificacaoPeso);
    TBalanca sequencia;
    sequencia.setFormaEnvioPeso(1);
    sequencia.setPosicaoInicioIndicadorPesagem(cfg.PosicoesInicioEstab);
    sequencia.setTamanhoPeso(cfg.TamanhoString);
    sequencia.setCasasDecimaisPeso(cfg.NumeroDecimais);
    sequencia.setTamanhoBuffer(cfg.TamanhoBuffer);

    const qsizetype quadroRede = cfg.TipoRotinaBalanca == QLatin1String("G") && cfg.TamanhoBuffer > 0 ? cfg.TamanhoBuffer : 25;
    auto confereRede = [&] {
        exige(rotina.objBalanca().bufferRede().size() <= qMax<qsizetype>(TBalanca::TamanhoMaximoBufferRede, quadroRede - 1));
        exige(rotina.bufferRedeMarca().size() <= TBalanca::TamanhoMaximoBufferRede);
    };

    // Each input takes one path, which the header chooses: a fuzzer finds more per
    // second on one path than on all of them at once.
    const int caminho = (cab[0] / 6 + cab[5] / 4) % 3;

    // The whole body as a network stream cut at points the header chooses: every
    // routine's framing (the generic frame length, the brand packets) must cope with
    // any read boundaries.
    for (qsizetype inicio = 0, k = 0; caminho == 0 && inicio < corpo.size(); ++k) {
        const qsizetype n = 1 + cab[k % 8] % 37;
        for (const ResultadoLeitura& r : rotina.ssClientBalancaRead(corpo.mid(inicio, n), ctx))
            confereConfirmacao(r);
        confereRede();
        inicio += n;
    }
    if (caminho == 0 && rotina.temLeituraPendente())
        confereConfirmacao(rotina.LeituraPendente(ctx));
    if (caminho == 0)
        return 0;

    for (const QByteArray& pedaco : corpo.split('\n')) {
        const QString quadro = QString::fromLatin1(pedaco);
        if (caminho == 1) {
            confereConfirmacao(rotina.ComDataPacketBalancaPacket(quadro, ctx));
            for (const ResultadoLeitura& r : rotina.ssClientBalancaRead(pedaco, ctx))
                confereConfirmacao(r);
            confereRede();
            exige(std::isfinite(rotina.objBalanca().Peso()));
            ResultadoLeitura r;
            bool apagar = false;
            if (rotina.leituraArquivo(quadro, ctx, r, apagar))
                confereResultado(r);
            continue;
        }

        protocolo2.processarString(quadro);
        exige(std::isfinite(protocolo2.Peso()));
        sequencia.processarString(quadro);
        exige(std::isfinite(sequencia.Peso()) && std::isfinite(sequencia.vSeqPesagemAnterior));

        const QString valor = RetornaValor(QChar(2), QChar(3), quadro);
        exige(valor.size() <= quadro.size());
        exige(SomenteDigitos(quadro).size() <= quadro.size());
        double v;
        if (TextoParaReal(quadro, v))
            exige(std::isfinite(v) && !FormataPeso(v).isEmpty());
    }
    return 0;
}

}  // namespace devices
