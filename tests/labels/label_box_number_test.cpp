// Box-number pictures and the box number built from a sequence value.
#include "labels/BoxNumber.h"
#include "labels/NumberText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using labels::formatPicture;
using labels::montaNumeroCaixa;

TEST(BoxNumberPicture, DigitsZerosHashesAndLiterals) {
    struct Case {
        qint64 value;
        const char* picture;
        const char* expected;
    } cases[] = {
        {4512, "00000000000", "00000004512"},  // eleven zeros
        {4512, "000000000", "000004512"},
        {4512, "00000000", "00004512"},
        {7, "000", "007"},
        {4512, "#########", "4512"},
        {4512, "###000000", "004512"},
        {0, "###", ""},
        {0, "##0", "0"},
        {45, "00-000", "00-045"},
        {12345, "00-000", "12-345"},
        {1234567, "00-000", "1234-567"},  // digits beyond the picture go in front
        {4567, "000", "4567"},
        {123456, "CX0000", "CX123456"},
        {-5, "000", "-005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPicture(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
}

TEST(BoxNumberPicture, BoxNumberFallbacksAndPlantCode) {
    struct Case {
        const char* formato;
        bool imprimeEmpresa;
        const char* codigoFabrica;
        int digitos;
        const char* expected;
    } cases[] = {
        // the station's first label: nine digits, then the plant code in three
        {"", true, "7", 9, "000004512007"},
        {"", false, "7", 9, "000004512"},
        // the worker's own numbers: eight digits
        {"", true, "7", 8, "00004512007"},
        {"", false, "", 8, "00004512"},
        {"   ", false, "", 8, "00004512"},
        {"00000000000", false, "", 9, "00000004512"},
        {"00000000000", true, "12", 8, "00000004512012"},
        {"000000000", true, "4567", 8, "0000045124567"},
        {"000000000", true, " 45 ", 8, "000004512045"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(montaNumeroCaixa(4512, QString::fromUtf8(c.formato), c.imprimeEmpresa,
                                   QString::fromUtf8(c.codigoFabrica), c.digitos),
                  QString::fromUtf8(c.expected))
            << "picture '" << c.formato << "' plant '" << c.codigoFabrica << "'";
}

TEST(BoxNumberPicture, PlantCodeThatIsNoNumberMakesNoBoxNumber) {
    for (const char* code : {"", "  ", "A7", "4.5"})
        EXPECT_THROW(montaNumeroCaixa(4512, QString(), true, QString::fromUtf8(code), 8), std::invalid_argument)
            << "'" << code << "'";
    // Without the plant code on the label its value does not matter.
    EXPECT_EQ(montaNumeroCaixa(4512, QString(), false, QStringLiteral("A7"), 8), QStringLiteral("00004512"));
}

// Three-decimal rounding with halves away from zero on the decimal value: every half
// thousandth between 0 and 2 kg rounds up, though 24 of them lie just below the half
// as binary values; negative values round away from zero too.
TEST(ArredondaDecimal, HalvesRoundAwayFromZero) {
    for (int k = 0; k < 2000; ++k) {
        const double metade = (2 * k + 1) / 2000.0;
        EXPECT_EQ(labels::arredondaDecimal(metade, 3), (k + 1) / 1000.0) << metade;
        EXPECT_EQ(labels::arredondaDecimal(-metade, 3), -(k + 1) / 1000.0) << metade;
    }
    EXPECT_EQ(labels::arredondaDecimal(0.5005, 3), 0.501);
    EXPECT_EQ(labels::arredondaDecimal(1.2346, 3), 1.235);
    EXPECT_EQ(labels::arredondaDecimal(0.0004, 3), 0.0);
    EXPECT_EQ(labels::arredondaDecimal(9.9995, 3), 10.0);
    EXPECT_EQ(labels::arredondaDecimal(12.345, 3), 12.345);
    EXPECT_EQ(labels::arredondaDecimal(7, 3), 7.0);
}
