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

TEST(RotinaBalanca, GenericFrameSoonerThanTheWaitIsHeldAndReadWhenItEnds) {
    QDateTime agora(QDate(2024, 5, 2), QTime(8, 0));
    RotinaBalanca rotina([&] { return agora; });
    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Generico);
    cfg.TempoEspera = 100;
    rotina.configurar(cfg);
    rotina.estado().pesagemAtiva = true;
    rotina.estado().Nova_Pesagem = true;
    ContextoPesagem ctx = contextoProduto();
    ctx.pesagemAutomatica = true;

    // A scale that sends only on change: moving, then its final stable frame 10 ms later.
    ResultadoLeitura r = rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02M012000\r"), ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("12.000"));
    agora = agora.addMSecs(10);
    r = rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02M011990\r"), ctx);
    EXPECT_FALSE(r.exibePeso);
    EXPECT_EQ(r.esperaMs, 90);
    agora = agora.addMSecs(20);
    r = rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02S012000\r"), ctx);  // the newest wins
    EXPECT_EQ(r.esperaMs, 70);
    EXPECT_TRUE(rotina.temLeituraPendente());

    agora = agora.addMSecs(30);  // too early: still held
    r = rotina.LeituraPendente(ctx);
    EXPECT_FALSE(r.exibePeso);
    EXPECT_EQ(r.esperaMs, 40);
    agora = agora.addMSecs(40);
    r = rotina.LeituraPendente(ctx);
    EXPECT_EQ(r.textoBruto, QStringLiteral("12.000"));
    EXPECT_TRUE(r.confirmaPesagemEstavel);
    EXPECT_FALSE(rotina.temLeituraPendente());
    EXPECT_FALSE(rotina.LeituraPendente(ctx).exibePeso);

    // Another scale chosen: a frame held for the previous one is dropped.
    agora = agora.addMSecs(1);
    rotina.ComDataPacketBalancaPacket(QStringLiteral("\x02M001000\r"), ctx);
    ASSERT_TRUE(rotina.temLeituraPendente());
    rotina.configurar(cfg);
    EXPECT_FALSE(rotina.temLeituraPendente());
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
    const ProtocoloBalanca protocolos[] = {ProtocoloBalanca::Generico, ProtocoloBalanca::Pedido,
                                           ProtocoloBalanca::Lider,    ProtocoloBalanca::Toledo,
                                           ProtocoloBalanca::LibraTek, ProtocoloBalanca::Digitron};
    const ContextoPesagem ctx = contextoProduto();
    for (ProtocoloBalanca p : protocolos) {
        SCOPED_TRACE(QuadroBalanca::nomeDoProtocolo(p).toStdString());
        Rotina serial(p);
        ResultadoLeitura r;
        for (int i = 0; i < 4; ++i)
            r = serial.le(23.456, true, ctx);
        EXPECT_DOUBLE_EQ(r.pesoLiquido, 23.456);
        EXPECT_EQ(r.confirmacao, std::optional<bool>(true));

        // Over the network too, each frame split across two reads.
        Rotina rede(p);
        ResultadoLeitura rr;
        for (int i = 0; i < 4; ++i) {
            const QByteArray q = QuadroBalanca::rede(rede.cfg, p, 23.456, true);
            QList<ResultadoLeitura> partes = rede.rotina.ssClientBalancaRead(q.left(5), ctx);
            partes += rede.rotina.ssClientBalancaRead(q.mid(5), ctx);
            for (const ResultadoLeitura& parte : partes)
                if (parte.exibePeso)
                    rr = parte;
        }
        EXPECT_TRUE(rr.exibePeso);
        EXPECT_DOUBLE_EQ(rr.pesoLiquido, 23.456);
    }
}

namespace {

// One scale of each brand as the demo plant configures it, and its packet for
// 12.345 kg stable, written from the routines' frame layouts.
struct Marca {
    const char* nome;
    ConfiguracaoBalanca cfg;
    QByteArray estavel;     // 12.345 kg, stable
    QByteArray oscilando;   // 11.990 kg, moving
    int iguais;             // equal stable readings that enable confirmation
};

ConfiguracaoBalanca marca(const char* modelo, int inicio, int fim) {
    ConfiguracaoBalanca c;
    c.TipoRotinaBalanca = QStringLiteral("E");
    c.Balanca = QString::fromLatin1(modelo);
    c.CaracterInicio = inicio;
    c.CaracterFim = fim;
    c.CaracterEstab = QStringLiteral("S");
    c.CaracterOsc = QStringLiteral("M");
    c.NumeroDecimais = 3;
    return c;
}

QList<Marca> marcas() {
    ConfiguracaoBalanca digitron = marca("DIGITRON", 2, 13);
    digitron.PosicoesInicioEstab = 2;
    digitron.PosicoesInicioPeso = 3;
    digitron.TamanhoString = 6;
    return {
        {"TOLEDO", marca("TOLEDO", 2, 13), QByteArray("\x02PS 012345\r"), QByteArray("\x02PM 011990\r"), 2},
        {"LIDER", marca("LIDER", 2, 3), QByteArray("\x02  12.345S\x03"), QByteArray("\x02  11.990M\x03"), 4},
        {"LIBRATEK", marca("LIBRATEK", 2, 3), QByteArray("\x02S,                 12.345\x03"),
         QByteArray("\x02M,                 11.990\x03"), 2},
        {"DIGITRON", digitron, QByteArray("\x02S012345\r"), QByteArray("\x02M011990\r"), 2},
    };
}

RotinaBalanca rotinaDe(const ConfiguracaoBalanca& cfg) {
    RotinaBalanca r;
    r.configurar(cfg);
    r.estado().pesagemAtiva = true;
    r.estado().Nova_Pesagem = true;
    return r;
}

}  // namespace

TEST(RotinaBalanca, SimulatorSendsTheScalesOwnFrames) {
    // The simulator's frames are checked against the literal packets, so it cannot
    // share a misreading with the routines.
    const struct { ProtocoloBalanca p; QByteArray serial; } casos[] = {
        {ProtocoloBalanca::Generico, QByteArray("\x02S012345\r")},
        {ProtocoloBalanca::Toledo, QByteArray("\x02PS 012345\r")},
        {ProtocoloBalanca::Lider, QByteArray("\x02  12.345S\x03")},
        {ProtocoloBalanca::LibraTek, QByteArray("\x02S,                 12.345\x03")},
        {ProtocoloBalanca::Digitron, QByteArray("\x02S012345\r")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QuadroBalanca::nomeDoProtocolo(c.p).toStdString());
        const ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(c.p);
        EXPECT_EQ(QuadroBalanca::serial(cfg, c.p, 12.345, true), c.serial);
        if (c.p != ProtocoloBalanca::Generico) {  // a real scale sends the same bytes over TCP
            EXPECT_EQ(QuadroBalanca::rede(cfg, c.p, 12.345, true), c.serial);
        }
    }
    EXPECT_EQ(QByteArray("\x02S,                 12.345\x03").size(), 27);
    EXPECT_EQ(QuadroBalanca::serial(QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Digitron),
                                    ProtocoloBalanca::Digitron, -1.234, true),
              QByteArray("\x02S-01234\r"));

    // The demo network scale: STX, then its eight characters "E012345" CR.
    ConfiguracaoBalanca rede = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Generico);
    rede.CaracterEstab = QStringLiteral("E");
    rede.PosicoesInicioEstab = 1;
    rede.PosicoesInicioPeso = 2;
    rede.TamanhoBuffer = 8;
    EXPECT_EQ(QuadroBalanca::rede(rede, ProtocoloBalanca::Generico, 12.345, true), QByteArray("\x02" "E012345\r"));
}

TEST(RotinaBalanca, BrandPacketsOverTheNetworkWhateverTheReadBoundaries) {
    const ContextoPesagem ctx = contextoProduto();
    for (const Marca& m : marcas()) {
        SCOPED_TRACE(m.nome);
        // Whole, and cut in two at every position.
        for (qsizetype corte = 0; corte <= m.estavel.size(); ++corte) {
            RotinaBalanca r = rotinaDe(m.cfg);
            QList<ResultadoLeitura> lidas = r.ssClientBalancaRead(m.estavel.left(corte), ctx);
            lidas += r.ssClientBalancaRead(m.estavel.mid(corte), ctx);
            ASSERT_EQ(lidas.size(), 1) << corte;
            EXPECT_DOUBLE_EQ(lidas.first().leitura, 12.345) << corte;
        }
        // Noise, a moving packet and the stable ones in one read: each is read, in
        // order, so the equal stable readings enable confirmation at once.
        RotinaBalanca r = rotinaDe(m.cfg);
        QByteArray leitura = QByteArray("\x7f\x13junk") + m.oscilando;
        for (int i = 0; i < m.iguais; ++i)
            leitura += m.estavel;
        const QList<ResultadoLeitura> lidas = r.ssClientBalancaRead(leitura + m.estavel.left(4), ctx);
        ASSERT_EQ(lidas.size(), m.iguais + 1);
        if (lidas.first().exibePeso) {  // LibraTek shows nothing for a moving packet
            EXPECT_DOUBLE_EQ(lidas.first().leitura, 11.990);
        }
        EXPECT_DOUBLE_EQ(lidas.last().leitura, 12.345);
        EXPECT_EQ(lidas.last().confirmacao, std::optional<bool>(true));
        EXPECT_EQ(r.bufferRedeMarca(), QString::fromLatin1(m.estavel.left(4)));  // waits for the rest
        const QList<ResultadoLeitura> resto = r.ssClientBalancaRead(m.estavel.mid(4), ctx);
        ASSERT_EQ(resto.size(), 1);
        EXPECT_DOUBLE_EQ(resto.first().leitura, 12.345);
    }
}

TEST(RotinaBalanca, ChangingTheScaleLeavesNothingOfThePreviousLayout) {
    // The generic demo layout first, then a Toledo scale: its packet must read as
    // 12.345 on the serial line and over the network, and back again.
    ConfiguracaoBalanca generica = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Generico);
    const ConfiguracaoBalanca toledo = marcas().first().cfg;
    RotinaBalanca r = rotinaDe(generica);
    const ContextoPesagem ctx = contextoProduto();
    EXPECT_EQ(r.ComDataPacketBalancaPacket(QStringLiteral("\x02S001500\r"), ctx).textoBruto, QStringLiteral("1.500"));
    r.ssClientBalancaRead(QByteArray("\x02S00"), ctx);  // a partial generic frame

    r.configurar(toledo);
    EXPECT_EQ(r.ComDataPacketBalancaPacket(QStringLiteral("\x02PS 012345\r"), ctx).textoBruto, QStringLiteral("12.345"));
    const QList<ResultadoLeitura> rede = r.ssClientBalancaRead(QByteArray("\x02PS 012345\r"), ctx);
    ASSERT_EQ(rede.size(), 1);
    EXPECT_EQ(rede.first().textoBruto, QStringLiteral("12.345"));

    r.configurar(generica);
    EXPECT_EQ(r.ComDataPacketBalancaPacket(QStringLiteral("\x02S002500\r"), ctx).textoBruto, QStringLiteral("2.500"));
}

TEST(RotinaBalanca, UnreadableGenericFramesConfirmNothing) {
    ContextoPesagem ctx = contextoProduto();
    ctx.pesagemAutomatica = true;
    ConfiguracaoBalanca cfg = QuadroBalanca::configuracaoPadrao(ProtocoloBalanca::Generico);

    // The box is confirmed, lifted (moving 3 kg re-arms under the 5 kg limit), and a
    // frame the scale cannot weigh follows: nothing is shown, nothing confirmed.
    RotinaBalanca r = rotinaDe(cfg);
    EXPECT_TRUE(r.ComDataPacketBalancaPacket(QStringLiteral("\x02S003000\r"), ctx).confirmaPesagemEstavel);
    r.ComDataPacketBalancaPacket(QStringLiteral("\x02M003000\r"), ctx);
    ASSERT_TRUE(r.estado().Nova_Pesagem);
    for (const char* f : {"\x02S-00002\r", "\x02S^^^^^^\r", "\x02S\r", "\x02S0 3000\r"}) {
        const ResultadoLeitura l = r.ComDataPacketBalancaPacket(QString::fromLatin1(f), ctx);
        EXPECT_FALSE(l.confirmaPesagemEstavel) << f;
        EXPECT_FALSE(l.confirmacao.has_value()) << f;
        EXPECT_FALSE(l.exibePeso) << f;
    }

    // Stability by repetition: overload frames do not repeat the last weight.
    cfg.UtilizaEstabilizacaoBalanca = 0;
    cfg.QuantidadeVerificacaoPeso = 2;
    RotinaBalanca rep = rotinaDe(cfg);
    rep.ComDataPacketBalancaPacket(QStringLiteral("\x02M003000\r"), ctx);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(rep.ComDataPacketBalancaPacket(QStringLiteral("\x02S^^^^^^\r"), ctx).confirmaPesagemEstavel);
    EXPECT_FALSE(rep.ComDataPacketBalancaPacket(QStringLiteral("\x02M003000\r"), ctx).confirmaPesagemEstavel);
    EXPECT_TRUE(rep.ComDataPacketBalancaPacket(QStringLiteral("\x02M003000\r"), ctx).confirmaPesagemEstavel);
}

TEST(RotinaBalanca, DigitronMinusSignIsANegativeReadingNeverConfirmed) {
    ContextoPesagem ctx = contextoProduto();
    const ConfiguracaoBalanca cfg = marcas().last().cfg;
    RotinaBalanca r = rotinaDe(cfg);
    r.ComDataPacketBalancaPacket(QStringLiteral("\x02S012345\r"), ctx);
    ASSERT_EQ(r.ComDataPacketBalancaPacket(QStringLiteral("\x02S012345\r"), ctx).confirmacao, std::optional<bool>(true));

    ctx.pesagemAutomatica = true;
    for (int i = 0; i < 3; ++i) {
        const ResultadoLeitura l = r.ComDataPacketBalancaPacket(QStringLiteral("\x02S-01234\r"), ctx);
        EXPECT_EQ(l.textoBruto, QStringLiteral("-1.234"));
        EXPECT_EQ(l.confirmacao, std::optional<bool>(false));  // the button goes off
        EXPECT_FALSE(l.confirmaPesagemEstavel);
    }
    // Noise in the weight field is no weight at all.
    for (const char* f : {"\x02S01A234\r", "\x02S^^^^^^\r"}) {
        const ResultadoLeitura l = r.ComDataPacketBalancaPacket(QString::fromLatin1(f), ctx);
        EXPECT_FALSE(l.exibePeso) << f;
        EXPECT_FALSE(l.confirmaPesagemEstavel) << f;
    }
}
