// Generic scale frame decoder, network framing and the text helpers of the scale
// routines: golden tables of frames and the readings they must give.
#include "devices/Balanca.h"

#include <gtest/gtest.h>

#include <vector>

using namespace devices;

namespace {

struct Leitura {
    const char* quadro;
    double peso;
    bool estavel;
    bool processada;
};

// Weight at 2..7, three decimals, stability character "S" at 1.
TBalanca decodificadorCampo() {
    TBalanca b;
    b.setPosicaoInicioPeso(2);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    b.setPosicaoCaracterEstabilizacao(1);
    b.setCaracterPesoEstavel(QStringLiteral("S"));
    b.setUtilizaEstabilizacaoBalanca(1);
    return b;
}

void confere(TBalanca& b, const std::vector<Leitura>& transcricao) {
    int n = 0;
    for (const Leitura& l : transcricao) {
        SCOPED_TRACE(testing::Message() << "frame " << n++ << " \"" << l.quadro << "\"");
        b.processarString(QString::fromLatin1(l.quadro));
        EXPECT_DOUBLE_EQ(b.Peso(), l.peso);
        EXPECT_EQ(b.PesoEstavel(), l.estavel);
        EXPECT_EQ(b.StringProcessada(), l.processada);
    }
}

}  // namespace

TEST(BalancaDecoder, WeightFieldAndBadFieldsKeepThePreviousReading) {
    // An unreadable field keeps the previous weight and the previous stability,
    // whatever the frame's own stability character says.
    TBalanca b = decodificadorCampo();
    confere(b, {
        {"S012345", 12.345, true, true},
        {"S01,234", 1.234, true, true},       // the comma goes
        {"M01.234", 1.234, false, true},      // the point goes; "M" is not stable
        {"S-01234", 1.234, false, false},     // minus sign: invalid field, previous reading
        {"S01A234", 1.234, false, false},     // letter: invalid
        {"S^^^^^^", 1.234, false, false},     // overload
        {"S 12345", 12.345, true, true},      // leading blank converts
        {"S12 345", 12.345, true, false},     // inner blank does not convert: previous
        {"S1.2.34", 0.01234, true, true},     // first point goes, "12.34" / 1000
        {"", 0.01234, true, false},           // empty frame: previous reading
        {"M\xff\x01\x02\x7f", 0.01234, true, false},  // binary field
    });
}

TEST(BalancaDecoder, UnreadableFramesAreNoRepetition) {
    // A box taken off: moving 3 kg, then frames the scale cannot weigh. They must
    // neither make the old 3 kg stable nor count towards its repetitions.
    TBalanca b = decodificadorCampo();
    confere(b, {
        {"S003000", 3.0, true, true},
        {"M003000", 3.0, false, true},
        {"S-00002", 3.0, false, false},
    });

    TBalanca r = decodificadorCampo();
    r.setUtilizaEstabilizacaoBalanca(0);
    r.setQuantidadeVerificacoesPeso(2);
    confere(r, {
        {"S003000", 3.0, false, true},
        {"S^^^^^^", 3.0, false, false},
        {"S^^^^^^", 3.0, false, false},
        {"S^^^^^^", 3.0, false, false},
        {"S003000", 3.0, false, true},  // the first repetition
        {"S003000", 3.0, true, true},   // the second: stable
    });
    EXPECT_EQ(r.QuantidadeVezesPesoVerificado, 2);
}

TEST(BalancaDecoder, StabilityByRepetition) {
    TBalanca b = decodificadorCampo();
    b.setUtilizaEstabilizacaoBalanca(0);
    b.setQuantidadeVerificacoesPeso(3);
    confere(b, {
        {"S005000", 5.0, false, true},
        {"S005000", 5.0, false, true},
        {"S005000", 5.0, false, true},
        {"S005000", 5.0, true, true},   // fourth identical reading: first stable one
        {"S005010", 5.01, false, true},
        {"S005010", 5.01, false, true},
    });
}

TEST(BalancaDecoder, StabilityRulesTable) {
    struct Caso {
        int utilizaEstab;
        int verificacoes;
        bool prt1;
        bool estavelNaQuinta;
    };
    const Caso casos[] = {
        {0, 0, false, false},  // no repetition count: never stable
        {0, 0, true, true},    // request-driven: every reading
        {2, 1, false, false},  // neither character nor repetition
        {1, 0, false, true},   // the character decides
        {0, 1, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.utilizaEstab << "/" << c.verificacoes << "/" << c.prt1);
        TBalanca b = decodificadorCampo();
        b.setUtilizaEstabilizacaoBalanca(c.utilizaEstab);
        b.setQuantidadeVerificacoesPeso(c.verificacoes);
        b.setUtilizaProtocoloPrt1(c.prt1);
        for (int i = 0; i < 5; ++i)
            b.processarString(QStringLiteral("S001000"));
        EXPECT_EQ(b.PesoEstavel(), c.estavelNaQuinta);
    }
}

TEST(BalancaDecoder, LineFeedShiftsWeightButNotTheStabilityCharacter) {
    TBalanca b = decodificadorCampo();
    b.setPosicaoCaracterEstabilizacao(2);
    // The weight field is read after line breaks are removed; the stability
    // character is read in the frame as received.
    b.processarString(QStringLiteral("\nS012345"));
    EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
    EXPECT_TRUE(b.PesoEstavel());
    b.processarString(QStringLiteral("XS012345"));
    EXPECT_DOUBLE_EQ(b.Peso(), 12.345);
    EXPECT_TRUE(b.PesoEstavel());
    b.processarString(QStringLiteral("S012345"));
    EXPECT_FALSE(b.PesoEstavel());  // position 2 now holds a digit
}

TEST(BalancaDecoder, FrameLengthCutsLongAndRejectsShortFrames) {
    TBalanca b = decodificadorCampo();
    b.setTamanhoBuffer(7);
    confere(b, {
        {"S012345", 12.345, true, true},
        {"S0100009999", 10.0, true, true},  // cut to seven characters
        {"S01", 10.0, true, false},         // too short: previous reading, not processed
    });
}

TEST(BalancaDecoder, BracketProtocol) {
    TBalanca b;
    b.setProtocoloCapturaPeso(2);
    b.setUtilizaEstabilizacaoBalanca(1);
    confere(b, {
        {"[12.345]", 0, true, false},
        {"[12.345]", 0, true, false},
        {"[12.345]", 12.345, true, true},  // third identical reading in a row
        {"[12.345]", 12.345, true, true},
        {"[12.345U]", 12.345, true, false},  // "U" after the number: rejected, previous weight
        {"[1.2.3]", 12.345, true, false},    // two points
        {"[[1]", 12.345, true, false},       // a second bracket
    });
    TBalanca u;
    u.setProtocoloCapturaPeso(2);
    u.setUtilizaEstabilizacaoBalanca(1);
    for (int i = 0; i < 3; ++i)
        u.processarString(QStringLiteral("[U7.5]\r\n"));
    EXPECT_DOUBLE_EQ(u.Peso(), 7.5);
    EXPECT_FALSE(u.PesoEstavel());  // a leading "U" marks an unstable reading
    EXPECT_TRUE(u.StringProcessada());
}

TEST(BalancaDecoder, WeighingSequenceNumber) {
    TBalanca b;
    b.setFormaEnvioPeso(1);
    b.setPosicaoInicioIndicadorPesagem(1);
    b.setTamanhoPeso(6);
    b.setCasasDecimaisPeso(3);
    // A new weighing number zeroes the weight and reports stable; the same number
    // again reads the weight that follows the blank.
    b.processarString(QStringLiteral("17 012500"));
    EXPECT_DOUBLE_EQ(b.Peso(), 0);
    EXPECT_TRUE(b.PesoEstavel());
    EXPECT_DOUBLE_EQ(b.vSeqPesagemAnterior, 17);
    b.processarString(QStringLiteral("17 012500"));
    EXPECT_DOUBLE_EQ(b.Peso(), 12.5);
    EXPECT_EQ(b.PosicaoInicioPeso(), 4);
    EXPECT_EQ(b.TamanhoIndicadorPesagem(), 3);
    b.processarString(QStringLiteral("1x 012500"));  // unreadable number: same weighing
    EXPECT_DOUBLE_EQ(b.vSeqPesagemAnterior, 17);
}

TEST(BalancaDecoder, NetworkFraming) {
    TBalanca b;
    b.setCaracterInicioString(2);
    const QString trinta = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("xy") + QChar(2) + trinta), trinta.left(25));
    EXPECT_EQ(b.bufferRede(), QStringLiteral("Z1234"));

    // An incomplete frame is kept from its start character on.
    TBalanca c;
    c.setCaracterInicioString(2);
    EXPECT_EQ(c.geraStringLeitura(QStringLiteral("garbage-garbage-garbage-") + QChar(2) + QStringLiteral("0123")), QString());
    EXPECT_EQ(c.bufferRede(), QString(QChar(2)) + QStringLiteral("0123"));
    EXPECT_EQ(c.geraStringLeitura(QStringLiteral("456789012345678901234Z")), QStringLiteral("0123456789012345678901234"));
    EXPECT_EQ(c.bufferRede(), QStringLiteral("Z"));
}

TEST(BalancaDecoder, NetworkBacklogGivesEveryFrameInOrder) {
    // Demo network scale: STX, then eight characters "E012345" CR.
    TBalanca b;
    b.setCaracterInicioString(2);
    b.setTamanhoBuffer(8);
    QString backlog;
    for (int i = 0; i < 30; ++i)  // 270 characters in one read, more than the buffer keeps
        backlog += QStringLiteral("\x02" "E0") + QString::number(10 + i) + QStringLiteral("000\r");
    const QStringList quadros = b.quadrosRede(backlog + QStringLiteral("\x02" "E01"));
    ASSERT_EQ(quadros.size(), 30);
    EXPECT_EQ(quadros.first(), QStringLiteral("E010000\r"));
    EXPECT_EQ(quadros.last(), QStringLiteral("E039000\r"));
    EXPECT_EQ(b.bufferRede(), QStringLiteral("\x02" "E01"));  // the partial tail waits
    EXPECT_EQ(b.quadrosRede(QStringLiteral("2345\r")), QStringList{QStringLiteral("E012345\r")});
}

TEST(BalancaDecoder, NetworkBufferStaysBoundedWithoutStartCharacters) {
    TBalanca b;
    b.setCaracterInicioString(2);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(b.geraStringLeitura(QString(97, QLatin1Char('x'))), QString());
        ASSERT_LE(b.bufferRede().size(), TBalanca::TamanhoMaximoBufferRede);
    }
    // a huge single read is cut back too
    b.geraStringLeitura(QString(1 << 20, QLatin1Char('y')));
    EXPECT_EQ(b.bufferRede().size(), TBalanca::TamanhoMaximoBufferRede);
    // and a frame after the junk still comes through
    EXPECT_EQ(b.geraStringLeitura(QString(QChar(2)) + QString(25, QLatin1Char('7'))), QString(25, QLatin1Char('7')));
}

TEST(BalancaDecoder, TextHelpers) {
    EXPECT_EQ(SomenteDigitos(QStringLiteral(" 1a2.3-4 ")), QStringLiteral("1234"));
    EXPECT_EQ(SomenteDigitos(QString()), QString());

    const QChar stx(2), etx(3);
    struct { QString texto; QString valor; } retorna[] = {
        {QString(stx) + "12" + etx + stx + "34" + etx, QStringLiteral("34")},  // last complete pair
        {QString(etx) + stx + "56" + etx, QStringLiteral("56")},               // closing first is skipped
        {QString(stx) + "78", QString()},                                      // no closing
        {QStringLiteral("plain"), QString()},
        {QString(stx) + etx, QString()},
    };
    for (const auto& c : retorna)
        EXPECT_EQ(RetornaValor(stx, etx, c.texto), c.valor) << c.texto.toStdString();
    EXPECT_EQ(RetornaValor(QLatin1Char('|'), QLatin1Char('|'), QStringLiteral("|1|x|2|")), QStringLiteral("2"));

    for (const char* t : {"12.5", " 12.5 ", "-3", "+.5", "1e3", "7."})
        EXPECT_TRUE(TestaReal(QString::fromLatin1(t))) << t;
    for (const char* t : {"", " ", "1,5", "12 5", "inf", "nan", "1e999", "0x10", "-", "."})
        EXPECT_FALSE(TestaReal(QString::fromLatin1(t))) << t;

    struct { double v; int inteiros; const char* texto; } formatos[] = {
        {12.345, 1, "12.345"}, {0, 1, "0.000"}, {-0.0001, 1, "0.000"}, {1.0005, 1, "1.001"},
        {-2.5, 1, "-2.500"}, {5.2, 3, "005.200"}, {1234.5, 3, "1234.500"}, {0.0005, 1, "0.001"},
        {999.9996, 1, "1000.000"},
    };
    for (const auto& f : formatos)
        EXPECT_EQ(FormataPeso(f.v, f.inteiros), QString::fromLatin1(f.texto)) << f.v;
}
