// The printer's answer to the host status query: three strings <STX>...<ETX><CR><LF>
// of 12, 11 and 2 fields (paper out, pause, label length, formats in the receive
// buffer, buffer full, partial format, under/over temperature; head up, ribbon out,
// labels remaining). Anything else is no answer.
#include "labels/HostStatus.h"

#include <gtest/gtest.h>

using labels::HostStatus;

namespace {

// Wraps each string in STX, ETX, CR and LF without checking what is inside, so the tests can pass
// faulty fields through otherwise correct framing. The default third string has the two fields the
// parser expects.
QByteArray resposta(const QByteArray& s1, const QByteArray& s2, const QByteArray& s3 = "1234,0") {
    return "\x02" + s1 + "\x03\r\n\x02" + s2 + "\x03\r\n\x02" + s3 + "\x03\r\n";
}

// Twelve fields, counted from one: paper out is 2, pause 3, label length 4, formats in the buffer
// 5, buffer full 6, partial format 8, under temperature 11 and over temperature 12.
const QByteArray kS1Pronta = "030,0,0,1218,000,0,0,0,000,0,0,0";
// Eleven fields: head up is 3, ribbon out 4 and labels remaining 9.
const QByteArray kS2Pronta = "001,0,0,0,0,2,6,0,00000000,1,000";

TEST(HostStatus, FieldsOfAReadyPrinter) {
    // Zero-padded numbers read as decimal: 003 gives 3 formats and 00000007 gives 7 labels.
    const auto h = HostStatus::parse(resposta("030,0,0,1218,003,1,0,1,000,0,1,0", "001,0,0,0,1,2,6,0,00000007,1,012"));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->labelLengthDots, 1218);
    EXPECT_EQ(h->formatsInBuffer, 3);
    EXPECT_TRUE(h->bufferFull);
    EXPECT_TRUE(h->partialFormat);
    EXPECT_TRUE(h->underTemperature);
    EXPECT_FALSE(h->overTemperature);
    EXPECT_EQ(h->labelsRemaining, 7);
    // Cold, with a full buffer, it still prints.
    EXPECT_TRUE(h->ready());
    EXPECT_TRUE(h->notReadyText().isEmpty());
    // The buffer holds exactly the 3 formats asked about, so matching the count is not enough to
    // be drained.
    EXPECT_FALSE(h->drainedTo(3)) << "a format half received is still ours";
    EXPECT_TRUE(HostStatus::complete(resposta(kS1Pronta, kS2Pronta)));
}

TEST(HostStatus, EachFaultHasItsText) {
    // Rows with two faults fix the precedence: paper out and an open head each come before pause.
    // Paper out against an open head is not pinned here.
    struct {
        QByteArray s1, s2;
        const char* texto;
    } casos[] = {
        {"030,1,0,1218,000,0,0,0,000,0,0,0", kS2Pronta, "Impressora sem etiquetas"},
        {"030,0,1,1218,000,0,0,0,000,0,0,0", kS2Pronta, "Impressora em pausa"},
        {kS1Pronta, "001,0,1,0,0,2,6,0,00000000,1,000", "Cabeça de impressão aberta"},
        {kS1Pronta, "001,0,0,1,0,2,6,0,00000000,1,000", "Ribbon esgotado"},
        {"030,0,0,1218,000,0,0,0,000,0,0,1", kS2Pronta, "Impressora superaquecida"},
        // Several at once: the one to mend first.
        {"030,1,1,1218,000,0,0,0,000,0,0,0", kS2Pronta, "Impressora sem etiquetas"},
        {"030,0,1,1218,000,0,0,0,000,0,0,0", "001,0,1,0,0,2,6,0,00000000,1,000", "Cabeça de impressão aberta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto h = HostStatus::parse(resposta(c.s1, c.s2));
        // A fault is still a well-formed answer. The assertion must come first because h is
        // dereferenced below.
        ASSERT_TRUE(h.has_value());
        EXPECT_FALSE(h->ready());
        EXPECT_EQ(h->notReadyText().toStdString(), c.texto);
    }
    // A silent printer leaves no parsed status to ask, so this text comes from outside HostStatus.
    EXPECT_EQ(labels::estadoimpressora::naoResponde().toStdString(), "Impressora não responde");
}

TEST(HostStatus, MalformedAnswersAreNoAnswer) {
    const QByteArray boa = resposta(kS1Pronta, kS2Pronta);
    // Literals such as "\x02" "001" stay split because a hex escape would otherwise swallow the
    // digits after it. Edits with replace work on a copy, since it changes the array in place.
    struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"empty", ""},
        {"cut short", boa.left(boa.size() - 1)},
        {"two strings", boa.left(boa.indexOf("\x02", 1)) + "\x02" + kS2Pronta + "\x03\r\n"},
        {"extra string", boa + "\x02" "1234,0\x03\r\n"},
        {"text after", boa + "x"},
        {"text before", "x" + boa},
        {"semicolons", resposta("030;0;0;1218;000;0;0;0;000;0;0;0", kS2Pronta)},
        {"field missing", resposta("030,0,0,1218,000,0,0,0,000,0,0", kS2Pronta)},
        {"field too many", resposta(kS1Pronta + ",0", kS2Pronta)},
        {"empty field", resposta("030,,0,1218,000,0,0,0,000,0,0,0", kS2Pronta)},
        {"letter", resposta("030,0,0,12A8,000,0,0,0,000,0,0,0", kS2Pronta)},
        {"sign", resposta("030,0,0,1218,-01,0,0,0,000,0,0,0", kS2Pronta)},
        {"blank", resposta("030,0,0,1218, 00,0,0,0,000,0,0,0", kS2Pronta)},
        {"huge number", resposta("030,0,0,1218,9999999999,0,0,0,000,0,0,0", kS2Pronta)},
        {"third string wrong", resposta(kS1Pronta, kS2Pronta, "1234")},
        {"LF only", QByteArray(boa).replace("\r\n", "\n")},
        {"ETX missing", QByteArray(boa).replace("\x03\r\n\x02" "001", "\r\n\x02" "001")},
        {"STX missing", QByteArray(boa).replace("\x02" "001", "001")},
        {"STX inside", resposta("030,0,0,\x02" "1218,000,0,0,0,000,0,0,0", kS2Pronta)},
        {"endless", QByteArray(4096, '0')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(HostStatus::parse(c.bytes).has_value());
    }
    // More than an answer can hold is judged (as nothing) without waiting for more.
    EXPECT_TRUE(HostStatus::complete(QByteArray(4096, '0')));
    // Without the final CR and LF the answer may still be arriving, so complete says to keep
    // reading. It tells when to stop, not whether the bytes are valid.
    EXPECT_FALSE(HostStatus::complete(boa.left(boa.size() - 2)));
}

}  // namespace
