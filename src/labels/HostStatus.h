#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace labels {

// A ZPL printer's answer to the host status query (~HS): three strings, each
// <STX>...<ETX><CR><LF>, of comma-separated decimal fields. Only what decides whether
// the printer prints is kept.
struct HostStatus {
    // String 1: aaa,b,c,dddd,eee,f,g,h,iii,j,k,l
    bool paperOut = false;
    bool paused = false;
    int labelLengthDots = 0;
    int formatsInBuffer = 0;
    bool bufferFull = false;
    bool partialFormat = false;
    bool underTemperature = false;
    bool overTemperature = false;
    // String 2: mmm,n,o,p,q,r,s,t,uuuuuuuu,v,www
    bool headUp = false;
    bool ribbonOut = false;
    int labelsRemaining = 0;

    // The query as the printer takes it.
    static const QByteArray kQuery;
    // Cancels every format the printer holds (~JA).
    static const QByteArray kCancelAll;

    // The whole answer, exactly three strings and nothing else; none for anything cut
    // short, with other separators, extra strings or fields that are not digits.
    static std::optional<HostStatus> parse(const QByteArray& reply);
    // Enough bytes have come for an answer to be judged (three string ends, or more
    // than an answer can hold).
    static bool complete(const QByteArray& received);

    // The printer prints: no paper, ribbon, head, temperature or pause fault.
    bool ready() const { return notReadyText().isEmpty(); }
    // The operator's text of the first fault; empty when ready.
    QString notReadyText() const;
    // The printer holds no more formats than `before`, and none half received.
    bool drainedTo(int before) const { return formatsInBuffer <= before && !partialFormat; }
};

// The operator's texts of the printer's states.
namespace estadoimpressora {
QString semEtiquetas();
QString emPausa();
QString cabecaAberta();
QString ribbonEsgotado();
QString superaquecida();
QString naoResponde();
}  // namespace estadoimpressora

}  // namespace labels
