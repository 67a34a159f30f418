/*
 * Turns the raw answer to a printer status query into flags and counters, and those into one
 * message for the operator. A reader collects bytes until complete says to stop, then parse checks
 * the framing and fields strictly and gives either a whole status or none. notReadyText then picks
 * a single fault from the flags.
 */
#include "labels/HostStatus.h"

#include <QList>

namespace labels {

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
const QByteArray kFimString = QByteArrayLiteral("\x03\r\n");
// Three strings of at most a few dozen characters: a reply longer than this is no
// status answer.
constexpr qsizetype kMaxResposta = 512;

// One string's fields, each 1 to 8 decimal digits; none when the string is malformed.
std::optional<QList<int>> campos(const QByteArray& s, qsizetype n) {
    // split keeps empty pieces, so "1,,2" counts as three fields and then fails on the empty one.
    const QList<QByteArray> partes = s.split(',');
    if (partes.size() != n)
        return std::nullopt;
    QList<int> valores;
    for (const QByteArray& p : partes) {
        // Eight digits reach at most 99999999, which keeps the sum below within an int.
        if (p.isEmpty() || p.size() > 8)
            return std::nullopt;
        int v = 0;
        for (char c : p) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        valores << v;
    }
    return valores;
}

}  // namespace

const QByteArray HostStatus::kQuery = QByteArrayLiteral("~HS");
const QByteArray HostStatus::kCancelAll = QByteArrayLiteral("~JA");

// An overlong reply also counts as complete, so that a device sending something else ends the
// wait; parse then rejects it.
bool HostStatus::complete(const QByteArray& received) {
    return received.count(kFimString) >= 3 || received.size() > kMaxResposta;
}

std::optional<HostStatus> HostStatus::parse(const QByteArray& reply) {
    if (reply.size() > kMaxResposta)
        return std::nullopt;
    QList<QByteArray> strings;
    qsizetype de = 0;
    while (de < reply.size()) {
        // Each string must begin exactly where the last one ended, so stray bytes before, between
        // or after the strings reject the reply.
        if (reply.at(de) != kStx)
            return std::nullopt;
        const qsizetype fim = reply.indexOf(kFimString, de + 1);
        if (fim < 0)
            return std::nullopt;
        // With a start byte at 0 and a 6-byte body, fim is 7, the body is bytes 1 to 6 and the
        // next string starts at 10.
        const QByteArray corpo = reply.mid(de + 1, fim - de - 1);
        if (corpo.contains(kStx) || corpo.contains(kEtx))
            return std::nullopt;
        strings << corpo;
        de = fim + kFimString.size();
    }
    if (strings.size() != 3)
        return std::nullopt;
    // The third string is checked for its shape only; none of its values are kept.
    const auto s1 = campos(strings[0], 12);
    const auto s2 = campos(strings[1], 11);
    const auto s3 = campos(strings[2], 2);
    if (!s1 || !s2 || !s3)
        return std::nullopt;
    HostStatus h;
    // Flags are set by exactly 1; another number reads as not set.
    h.paperOut = s1->at(1) == 1;
    h.paused = s1->at(2) == 1;
    h.labelLengthDots = s1->at(3);
    h.formatsInBuffer = s1->at(4);
    h.bufferFull = s1->at(5) == 1;
    h.partialFormat = s1->at(7) == 1;
    h.underTemperature = s1->at(10) == 1;
    h.overTemperature = s1->at(11) == 1;
    h.headUp = s2->at(2) == 1;
    h.ribbonOut = s2->at(3) == 1;
    h.labelsRemaining = s2->at(8);
    return h;
}

// Empty when none of the five faults is set. A full buffer, a partial format or a low temperature
// gives no text. With the head open and the printer paused, the open head is reported.
QString HostStatus::notReadyText() const {
    // The fault the operator has to mend first.
    if (headUp)
        return estadoimpressora::cabecaAberta();
    if (paperOut)
        return estadoimpressora::semEtiquetas();
    if (ribbonOut)
        return estadoimpressora::ribbonEsgotado();
    if (overTemperature)
        return estadoimpressora::superaquecida();
    if (paused)
        return estadoimpressora::emPausa();
    return {};
}

namespace estadoimpressora {
QString semEtiquetas() { return QStringLiteral("Impressora sem etiquetas"); }
QString emPausa() { return QStringLiteral("Impressora em pausa"); }
QString cabecaAberta() { return QStringLiteral("Cabeça de impressão aberta"); }
QString ribbonEsgotado() { return QStringLiteral("Ribbon esgotado"); }
QString superaquecida() { return QStringLiteral("Impressora superaquecida"); }
QString naoResponde() { return QStringLiteral("Impressora não responde"); }
}  // namespace estadoimpressora

}  // namespace labels
