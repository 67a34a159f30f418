// The request of a copy: one label of an existing box under its own number and
// layouts, marked as a second copy, neither checked nor recorded; the label language.
#include "station/PedidoEtiqueta.h"

#include <gtest/gtest.h>

namespace {

TEST(PedidoCopia, OneLabelOfTheBoxMarkedAsACopyAndNothingRecorded) {
    station::DadosCopia d;
    d.numeroCaixa = QStringLiteral("000991000002");
    d.idLoteEntrada = 991000002;
    d.idMotivoSegundaVia = 2;
    d.limiteSegundaVia = 2;
    d.imprimeTesteira = true;
    d.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
    d.portaImpressora = QStringLiteral("  tcp://127.0.0.1:9100 ");
    d.idLayout = 7;
    d.idLayoutSecundario = 9;
    const labels::TEtiqueta e = station::PedidoEtiqueta::copia(d);
    EXPECT_TRUE(e.seta2ViaImpressa);
    EXPECT_TRUE(e.imprimeTesteira);
    EXPECT_FALSE(e.geraLoteEntrada);
    EXPECT_FALSE(e.validaTesteira);
    EXPECT_FALSE(e.atualizaPrateleira);
    EXPECT_FALSE(e.usaSpoolImpressora);
    EXPECT_FALSE(e.BarraProgressao);
    EXPECT_FALSE(e.BarraStatus);
    EXPECT_EQ(e.qtdEtiquetas, 1);
    EXPECT_EQ(e.numeroCaixa, QStringLiteral("000991000002"));
    EXPECT_EQ(e.idLoteEntrada, 991000002);
    EXPECT_EQ(e.idMotivoSegundaVia, 2);
    EXPECT_EQ(e.limiteSegundaVia, 2) << "the worker counts the copies again";
    EXPECT_EQ(e.nomeTerminal, QStringLiteral("ESTACAO-SERIAL"));
    EXPECT_EQ(e.portaImpressora, QStringLiteral("tcp://127.0.0.1:9100"));
    EXPECT_EQ(e.idLayoutImpressao, 7);
    EXPECT_EQ(e.idLayoutImpressaoSecundaria, 9);
    EXPECT_FALSE(e.listaLoteAbate);
    EXPECT_FALSE(e.idPallet);

    d.idMotivoSegundaVia.reset();  // a reprint
    d.limiteSegundaVia.reset();
    EXPECT_FALSE(station::PedidoEtiqueta::copia(d).idMotivoSegundaVia);
    EXPECT_FALSE(station::PedidoEtiqueta::copia(d).limiteSegundaVia);
}

// The station's language when it has one, else the item's, else the station's 0.
TEST(PedidoCopia, LanguageOfTheCopy) {
    const struct {
        double tela;
        QVariant caixa;
        double esperado;
    } casos[] = {
        {2, QVariant(3.0), 2}, {0, QVariant(3.0), 3}, {0, QVariant(), 0}, {0, QVariant(QStringLiteral(" ")), 0},
        {1, QVariant(), 1},
    };
    for (const auto& c : casos) {
        station::DadosCopia d;
        d.idiomaTela = c.tela;
        d.idiomaCaixa = c.caixa;
        EXPECT_EQ(station::PedidoEtiqueta::copia(d).idIdioma, c.esperado) << c.tela << " " << c.caixa.toString().toStdString();
    }
}

}  // namespace
