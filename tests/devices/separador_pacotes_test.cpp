// The packet splitter shared by the serial scale port and the brand scales' network
// stream: packets come out whole whatever the read boundaries.
#include "devices/SeparadorPacotes.h"

#include <gtest/gtest.h>

using devices::SeparadorPacotes;

namespace {

const QString STX(QChar(2));
const QString ETX(QChar(3));
const QString CR(QChar(13));

QStringList alimentaEmPedacos(SeparadorPacotes& s, const QString& texto, qsizetype corte) {
    QStringList r = s.alimenta(texto.left(corte));
    r += s.alimenta(texto.mid(corte));
    return r;
}

}  // namespace

TEST(SeparadorPacotes, StartAndStopWhateverTheReadBoundaries) {
    const QString toledo = STX + QStringLiteral("PS 012345") + CR;
    // Cut at every position, the packet arrives once and whole.
    for (qsizetype corte = 0; corte <= toledo.size(); ++corte) {
        SeparadorPacotes s(STX, CR);
        EXPECT_EQ(alimentaEmPedacos(s, toledo, corte), QStringList{toledo}) << corte;
        EXPECT_TRUE(s.buffer().isEmpty());
    }

    SeparadorPacotes s(STX, CR);
    // Two in one read, garbage before, a partial third kept for the next read.
    const QString oscilando = STX + QStringLiteral("PM 011990") + CR;
    EXPECT_EQ(s.alimenta(QStringLiteral("\x7fnoise") + oscilando + toledo + STX + QStringLiteral("PS 0")),
              (QStringList{oscilando, toledo}));
    EXPECT_EQ(s.buffer(), STX + QStringLiteral("PS 0"));
    EXPECT_EQ(s.alimenta(QStringLiteral("12345") + CR), QStringList{toledo});
    // A packet cut short by a new start: the whole one that follows comes through.
    EXPECT_EQ(s.alimenta(STX + QStringLiteral("PS 01") + toledo), QStringList{toledo});
    // A stop without a start is dropped with the text before it.
    EXPECT_TRUE(s.alimenta(QStringLiteral("12345") + CR).isEmpty());
    EXPECT_EQ(s.alimenta(toledo), QStringList{toledo});
}

TEST(SeparadorPacotes, OtherDelimiterModesAndBound) {
    SeparadorPacotes soInicio(STX, QString());
    EXPECT_EQ(soInicio.alimenta(STX + QStringLiteral("a") + STX + QStringLiteral("b") + STX),
              (QStringList{STX + QStringLiteral("a"), STX + QStringLiteral("b")}));

    SeparadorPacotes soFim(QString(), ETX);
    EXPECT_EQ(soFim.alimenta(QStringLiteral("x") + ETX + QStringLiteral("y")), QStringList{QStringLiteral("x") + ETX});

    SeparadorPacotes nenhum;
    EXPECT_EQ(nenhum.alimenta(QStringLiteral("chunk")), QStringList{QStringLiteral("chunk")});

    SeparadorPacotes semDelimitadores(STX, ETX);
    semDelimitadores.setIncluiDelimitadores(false);
    EXPECT_EQ(semDelimitadores.alimenta(STX + QStringLiteral("  12.345S") + ETX), QStringList{QStringLiteral("  12.345S")});

    // A start never followed by its stop is held only up to the bound.
    SeparadorPacotes limitado(STX, ETX);
    limitado.setTamanhoMaximo(200);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(limitado.alimenta(STX + QString(97, QLatin1Char('x'))).isEmpty());
    EXPECT_LE(limitado.buffer().size(), 200);
    EXPECT_EQ(limitado.alimenta(STX + QStringLiteral("ok") + ETX), QStringList{STX + QStringLiteral("ok") + ETX});
}
