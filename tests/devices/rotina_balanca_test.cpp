// The station's scale routines: frames in, what the screen shows and whether the
// weighing may (or must) be confirmed out.
#include "devices/ArquivoBalanca.h"
#include "devices/RotinaBalanca.h"
#include "devices/RotinaBalancaQuadro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace devices;

namespace {

// A product is loaded, its weight limit is 5 kg and limits are enforced.
ContextoPesagem contextoProduto() {
    ContextoPesagem c;
    c.produtoExibido = true;
    c.produtoAberto = true;
    c.produtoInformado = true;
    c.limite_peso = 5;
    c.validaPesoMinimoMaximo = true;
    return c;
}

struct Rotina {
    explicit Rotina(ProtocoloBalanca p) : protocolo(p) {
        cfg = QuadroBalanca::configuracaoPadrao(p);
        rotina.configurar(cfg);
        rotina.estado().pesagemAtiva = true;
        rotina.estado().Nova_Pesagem = true;
    }
    ResultadoLeitura le(double peso, bool estavel, const ContextoPesagem& ctx) {
        return rotina.ComDataPacketBalancaPacket(
            QString::fromLatin1(QuadroBalanca::serial(cfg, protocolo, peso, estavel)), ctx);
    }
    ProtocoloBalanca protocolo;
    ConfiguracaoBalanca cfg;
    RotinaBalanca rotina;
};

}  // namespace

TEST(RotinaBalanca, GenericArmsConfirmsAndRearms) {
    Rotina g(ProtocoloBalanca::Generico);
    ContextoPesagem ctx = contextoProduto();
    ctx.pesagemAutomatica = true;

    ResultadoLeitura r = g.le(12.345, true, ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("12.345"));
    EXPECT_EQ(r.textoLiquido, QStringLiteral("12.345"));
    EXPECT_EQ(r.confirmacao, std::optional<bool>(true));
    EXPECT_TRUE(r.confirmaPesagemEstavel);
    EXPECT_FALSE(g.rotina.estado().Nova_Pesagem);

    // The same box again: not armed, the button stays off.
    r = g.le(12.345, true, ctx);
    EXPECT_EQ(r.confirmacao, std::optional<bool>(false));
    EXPECT_FALSE(r.confirmaPesagemEstavel);

    // Stable zero is shown but does not re-arm; a moving reading under the limit does.
    r = g.le(0, true, ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("0.000"));
    EXPECT_FALSE(r.confirmacao.has_value());
    EXPECT_FALSE(g.rotina.estado().Nova_Pesagem);
    r = g.le(7, false, ctx);
    EXPECT_FALSE(g.rotina.estado().Nova_Pesagem);  // above the limit: still a box on the scale
    r = g.le(3, false, ctx);
    EXPECT_EQ(r.confirmacao, std::optional<bool>(false));
    EXPECT_TRUE(g.rotina.estado().Nova_Pesagem);

    // Suspended weighing reads nothing.
    g.rotina.estado().pesagemAtiva = false;
    r = g.le(9, true, ctx);
    EXPECT_FALSE(r.exibePeso);
}

TEST(RotinaBalanca, GenericNetWeightAndPlasticPackaging) {
    Rotina g(ProtocoloBalanca::Generico);
    ContextoPesagem ctx = contextoProduto();
    ctx.tara = {0.5, 0.4, 1};
    ResultadoLeitura r = g.le(12.345, true, ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("12.245"));  // reading - tare + aggregated tare
    EXPECT_EQ(r.textoLiquido, QStringLiteral("11.845"));
    EXPECT_DOUBLE_EQ(g.rotina.estado().Peso_Gravar, 12.345 - 0.5);

    // Any positive net weight may be confirmed; none at all only without limits.
    ctx.tara = {12.3, 0, 0};
    EXPECT_EQ(g.le(12.345, true, ctx).confirmacao, std::optional<bool>(true));
    ctx.tara = {13, 0, 0};
    EXPECT_EQ(g.le(12.345, true, ctx).confirmacao, std::optional<bool>(false));
    ctx.validaPesoMinimoMaximo = false;
    EXPECT_EQ(g.le(12.345, true, ctx).confirmacao, std::optional<bool>(true));
}

TEST(RotinaBalanca, GenericReadsAtMostOncePerWaitTime) {
    QDateTime agora(QDate(2024, 5, 2), QTime(8, 0));
    RotinaBalanca rotina([&] { return agora; });
    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Generico);
    cfg.TempoEspera = 100;
    rotina.configurar(cfg);
    rotina.estado().pesagemAtiva = true;
    const ContextoPesagem ctx = contextoProduto();
    auto quadro = [&](double p) {
        return QString::fromLatin1(QuadroBalanca::serial(cfg, ProtocoloBalanca::Generico, p, true));
    };
    EXPECT_TRUE(rotina.ComDataPacketBalancaPacket(quadro(1), ctx).exibePeso);
    agora = agora.addMSecs(50);
    EXPECT_FALSE(rotina.ComDataPacketBalancaPacket(quadro(2), ctx).exibePeso);
    EXPECT_DOUBLE_EQ(rotina.objBalanca().Peso(), 1);
    agora = agora.addMSecs(50);
    EXPECT_EQ(rotina.ComDataPacketBalancaPacket(quadro(3), ctx).textoBruto, QStringLiteral("3.000"));
}

TEST(RotinaBalanca, RequestDrivenAnswerIsConfirmedOnlyWhenItCarriesAWeight) {
    Rotina p(ProtocoloBalanca::Pedido);
    const ContextoPesagem ctx = contextoProduto();
    ResultadoLeitura r = p.le(8.5, false, ctx);  // every answer counts as stable
    EXPECT_TRUE(r.confirmarPedido);
    EXPECT_EQ(r.confirmacao, std::optional<bool>(true));
    EXPECT_DOUBLE_EQ(p.rotina.estado().Peso_Gravar, 8.5);

    // A garbled answer would leave the previous box's weight in place: no confirmation.
    r = p.rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02S0?x!!\r"), ctx);
    EXPECT_FALSE(r.confirmarPedido);

    // Standard weight or a scale file: packets are ignored altogether.
    ContextoPesagem padrao = ctx;
    padrao.pesoPadrao = true;
    EXPECT_FALSE(p.le(8.5, true, padrao).confirmarPedido);
    ContextoPesagem arquivo = ctx;
    arquivo.arquivoBalanca = true;
    EXPECT_FALSE(p.le(8.5, true, arquivo).exibePeso);
}

TEST(RotinaBalanca, LiderNeedsFourEqualReadingsAfterTheScaleWasEmptied) {
    Rotina l(ProtocoloBalanca::Lider);
    ContextoPesagem ctx = contextoProduto();
    l.rotina.estado().Nova_Pesagem = false;
    l.rotina.Liga(QString());

    // The previous box still on the scale counts as zero.
    for (int i = 0; i < 4; ++i) {
        const ResultadoLeitura r = l.le(12, true, ctx);
        EXPECT_EQ(r.textoBruto, QStringLiteral("012.000"));
        EXPECT_EQ(r.confirmacao, std::optional<bool>(false));
    }
    EXPECT_EQ(l.rotina.estado().ligou, 1);
    l.le(3, true, ctx);  // within the limit: the scale was emptied, armed again
    EXPECT_EQ(l.rotina.estado().ligou, 0);
    EXPECT_TRUE(l.rotina.estado().Nova_Pesagem);

    // Oscillating readings are shown but never enable the button.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.le(12, false, ctx).confirmacao, std::optional<bool>(false));
    const bool esperado[] = {false, false, false, true};
    for (bool e : esperado)
        EXPECT_EQ(l.le(12, true, ctx).confirmacao, std::optional<bool>(e));

    // Without a product nothing may be confirmed.
    ctx.produtoAberto = false;
    EXPECT_EQ(l.le(12, true, ctx).confirmacao, std::optional<bool>(false));
    // A frame without a number changes nothing.
    EXPECT_FALSE(l.rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02S\x03"), ctx).exibePeso);
}

TEST(RotinaBalanca, ToledoNetWeightMustExceedOneKilogram) {
    Rotina t(ProtocoloBalanca::Toledo);
    ContextoPesagem ctx = contextoProduto();
    ctx.limite_peso = 0.5;  // readings under the limit would keep re-arming
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(t.le(1.000, true, ctx).confirmacao, std::optional<bool>(false));
    t.le(1.001, true, ctx);
    ResultadoLeitura r = t.le(1.001, true, ctx);
    EXPECT_EQ(r.confirmacao, std::optional<bool>(true));
    EXPECT_EQ(r.textoLiquido, QStringLiteral("1.001"));

    // Oscillating: shown, button off, re-armed under the limit.
    ctx.limite_peso = 5;
    t.rotina.estado().Nova_Pesagem = false;
    r = t.le(2.5, false, ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("2.500"));
    EXPECT_EQ(r.confirmacao, std::optional<bool>(false));
    EXPECT_TRUE(t.rotina.estado().Nova_Pesagem);
}

TEST(RotinaBalanca, BrandRoutinesWithoutProductOnlyResetTheKeptReadings) {
    for (ProtocoloBalanca p : {ProtocoloBalanca::Toledo, ProtocoloBalanca::LibraTek, ProtocoloBalanca::Digitron}) {
        SCOPED_TRACE(QuadroBalanca::nomeDoProtocolo(p).toStdString());
        Rotina r(p);
        ContextoPesagem ctx = contextoProduto();
        ctx.produtoExibido = false;
        r.rotina.estado().nPeso1 = 7;
        r.rotina.estado().nPeso2 = 7;
        const ResultadoLeitura res = r.le(7, true, ctx);
        EXPECT_FALSE(res.exibePeso);
        EXPECT_FALSE(res.confirmacao.has_value());
        EXPECT_EQ(r.rotina.estado().nPeso1, 0);
        EXPECT_EQ(r.rotina.estado().nPeso2, 0);
    }
}

TEST(RotinaBalanca, LibraTekReadsOnlyStableFramesOfTwentyFiveCharacters) {
    Rotina l(ProtocoloBalanca::LibraTek);
    const ContextoPesagem ctx = contextoProduto();
    EXPECT_FALSE(l.le(9, false, ctx).exibePeso);  // no stability character: nothing changes
    const QString curto = QStringLiteral("\x02S,              12.345\x03");  // 24 characters inside
    EXPECT_FALSE(l.rotina.ComDataPacketBalancaPacket(curto, ctx).exibePeso);
    l.le(9, true, ctx);
    const ResultadoLeitura r = l.le(9, true, ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("9.000"));
    EXPECT_EQ(r.confirmacao, std::optional<bool>(true));
}

TEST(RotinaBalanca, DigitronRepeatsTheLastFrameWhenAPacketHasNoDelimiters) {
    Rotina d(ProtocoloBalanca::Digitron);
    const ContextoPesagem ctx = contextoProduto();
    EXPECT_EQ(d.le(6.2, false, ctx).textoBruto, QStringLiteral("6.200"));
    EXPECT_EQ(d.le(6.2, true, ctx).confirmacao, std::optional<bool>(false));  // first of two
    const ResultadoLeitura r = d.rotina.ComDataPacketBalancaPacket(QStringLiteral("noise"), ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("6.200"));
    EXPECT_EQ(r.confirmacao, std::optional<bool>(true));
}

TEST(RotinaBalanca, ScaleFileLinesByModel) {
    RotinaBalanca rotina;
    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Arquivo);
    ContextoPesagem ctx = contextoProduto();
    ctx.limite_peso = 10000;
    struct Caso { const char* modelo; const char* origem; const char* linha; double peso; bool le; };
    const Caso casos[] = {
        {"TOLEDO", "D", "   012345", 123.45, true},
        {"TOLEDO", "T", "   012345", 1234.5, true},
        {"LIDER", "D", "  12.345xyz", 12.345, true},
        {"DIGITRON", "D", "0007.500", 7.5, true},
        {"TOLEDO", "D", "   01x345", 0, false},
        {"LIDER", "D", "", 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        cfg.Balanca = QString::fromLatin1(c.modelo);
        rotina.configurar(cfg);
        ctx.v_origem = QString::fromLatin1(c.origem);
        ResultadoLeitura r;
        bool apagar = false;
        EXPECT_EQ(rotina.leituraArquivo(QString::fromLatin1(c.linha), ctx, r, apagar), c.le);
        if (c.le) {
            EXPECT_DOUBLE_EQ(rotina.estado().nPeso, c.peso);
            EXPECT_TRUE(apagar);
        }
    }
}

TEST(RotinaBalanca, ScaleFileConfirmsWhenFirstAndThirdKeptReadingsAgree) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString caminho = dir.filePath(QStringLiteral("balanca.txt"));
    const ArquivoBalanca arquivo(caminho);
    RotinaBalanca rotina;
    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Arquivo);
    cfg.Balanca = QStringLiteral("LIDER");
    rotina.configurar(cfg);
    ContextoPesagem ctx = contextoProduto();  // limit 5, below 10
    int tarasLidas = 0;
    ctx.Atualiza_Tara = [&] { ++tarasLidas; return TaraPesagem{0.2004, 0, 0}; };

    ASSERT_TRUE(arquivo.escreve(QStringLiteral("stale")));
    EXPECT_EQ(rotina.Liga(caminho).confirmacao, std::optional<bool>(false));
    EXPECT_FALSE(arquivo.existe());  // switching on drops an old reading

    const struct { double peso; bool confirma; } leituras[] = {{0, false}, {10, false}, {10.05, false}, {10, true}};
    for (const auto& l : leituras) {
        ASSERT_TRUE(arquivo.escreve(QuadroBalanca::linhaArquivo(cfg.Balanca, l.peso)));
        const ResultadoLeitura r = rotina.Timer2Timer(caminho, ctx);
        EXPECT_EQ(r.confirmacao, std::optional<bool>(l.confirma)) << l.peso;
        EXPECT_EQ(r.confirmaPesagemEstavel, l.confirma);
        EXPECT_FALSE(arquivo.existe());
    }
    EXPECT_EQ(tarasLidas, 4);
    EXPECT_DOUBLE_EQ(rotina.estado().Peso_Gravar, 10 - 0.2);  // net uses the tare as shown

    // No product code: the file is left alone. Unreadable line or a failing tare:
    // the file is dropped and nothing is shown.
    ContextoPesagem semProduto = ctx;
    semProduto.produtoInformado = false;
    ASSERT_TRUE(arquivo.escreve(QStringLiteral("  10.000")));
    EXPECT_FALSE(rotina.Timer2Timer(caminho, semProduto).exibePeso);
    EXPECT_TRUE(arquivo.existe());
    ASSERT_TRUE(arquivo.escreve(QStringLiteral("\xff\x01garbage")));
    EXPECT_FALSE(rotina.Timer2Timer(caminho, ctx).exibePeso);
    EXPECT_FALSE(arquivo.existe());
    ctx.Atualiza_Tara = []() -> TaraPesagem { throw std::runtime_error("negative tare"); };
    ASSERT_TRUE(arquivo.escreve(QStringLiteral("  10.000")));
    EXPECT_FALSE(rotina.Timer2Timer(caminho, ctx).exibePeso);
    EXPECT_FALSE(arquivo.existe());
}

TEST(RotinaBalanca, SimulatorFramesDecodeForEveryProtocol) {
    const struct {
        ProtocoloBalanca p;
        bool rede;  // decodes through the network framing too
    } casos[] = {
        {ProtocoloBalanca::Generico, true}, {ProtocoloBalanca::Pedido, true},   {ProtocoloBalanca::Lider, true},
        {ProtocoloBalanca::Toledo, true},   {ProtocoloBalanca::LibraTek, false}, {ProtocoloBalanca::Digitron, true},
    };
    const ContextoPesagem ctx = contextoProduto();
    for (const auto& c : casos) {
        SCOPED_TRACE(QuadroBalanca::nomeDoProtocolo(c.p).toStdString());
        Rotina serial(c.p);
        ResultadoLeitura r;
        for (int i = 0; i < 4; ++i)
            r = serial.le(23.456, true, ctx);
        EXPECT_DOUBLE_EQ(r.pesoLiquido, 23.456);
        EXPECT_EQ(r.confirmacao, std::optional<bool>(true));

        Rotina rede(c.p);
        ResultadoLeitura rr;
        for (int i = 0; i < 4; ++i) {
            const QByteArray q = QuadroBalanca::rede(rede.cfg, c.p, 23.456, true);
            // split across two reads, as a socket may deliver it
            rede.rotina.ssClientBalancaRead(q.left(5), ctx);
            const ResultadoLeitura parte = rede.rotina.ssClientBalancaRead(q.mid(5), ctx);
            if (parte.exibePeso)
                rr = parte;
        }
        EXPECT_EQ(rr.exibePeso, c.rede);
        if (c.rede) {
            EXPECT_DOUBLE_EQ(rr.pesoLiquido, 23.456);
        }
    }
}
