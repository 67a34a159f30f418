// printer-sim-ctl: changes the state of a running virtual printer (printer-sim).
#include "ControleImpressora.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>

// Returns 0 when the printer answers with a state, 1 when there is no socket path, no connection
// or no answer, and 2 for a wrong number of commands or an answer that is not a state.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("printer-sim-ctl"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Puts a running virtual label printer in a state, as an operator would:\n"
        "  ready       prints (labels held meanwhile come out)\n"
        "  pause       paused: answers status, prints nothing\n"
        "  paper-out   out of labels: prints nothing, answers no status\n"
        "  head-open   print head open: the same\n"
        "  ribbon-out  ribbon used up: the same\n"
        "  state       only tells the state\n"
        "Prints the state the printer is in afterwards."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("socket"), QStringLiteral("The printer's control socket (default: the one scripts/run.sh starts it with)."),
         QStringLiteral("path")},
        {QStringLiteral("socket-path"), QStringLiteral("Print the default control socket and exit.")},
    });
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("ready | pause | paper-out | head-open | ribbon-out | state"));
    p.process(app);

    QString erro;
    // An explicit path wins. An empty default means that none could be worked out, with the reason
    // in erro.
    const QString padrao = p.isSet(QStringLiteral("socket")) ? p.value(QStringLiteral("socket")) : socketControlePadrao(&erro);
    // Handled before the commands are counted, so it works without one and needs no running
    // printer.
    if (p.isSet(QStringLiteral("socket-path"))) {
        if (padrao.isEmpty()) {
            std::fprintf(stderr, "printer-sim-ctl: %s\n", qPrintable(erro));
            return 1;
        }
        std::printf("%s\n", qPrintable(padrao));
        return 0;
    }
    if (p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "printer-sim-ctl: give one command (--help)\n");
        return 2;
    }
    if (padrao.isEmpty()) {
        std::fprintf(stderr, "printer-sim-ctl: %s\n", qPrintable(erro));
        return 1;
    }
    QLocalSocket s;
    s.connectToServer(padrao);
    if (!s.waitForConnected(3000)) {
        std::fprintf(stderr, "printer-sim-ctl: no printer at %s: %s\n", qPrintable(padrao), qPrintable(s.errorString()));
        return 1;
    }
    // The printer acts only on complete lines, so without the newline it would never answer.
    s.write(p.positionalArguments().first().toUtf8() + '\n');
    s.flush();
    // The answer may arrive in pieces. Each wait has three seconds of its own, so the limit runs
    // from the last bytes received and not from the start.
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(3000)) {
            std::fprintf(stderr, "printer-sim-ctl: the printer did not answer\n");
            return 1;
        }
    }
    const QString resposta = QString::fromUtf8(s.readLine()).trimmed();
    std::printf("%s\n", qPrintable(resposta));
    return resposta.startsWith(QLatin1String("state ")) ? 0 : 2;
}
