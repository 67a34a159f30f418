// scale-sim: a scale for the label station without hardware.
#include "LeitorSimulado.h"
#include "SimuladorBalanca.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace devices;

namespace {

// Only --help prints this text; the syntax itself lives in interpretaLinha and interpretaCaixa. A
// change there, such as another default hold than 15, has to be repeated here.
const char* kAjuda = R"(Weights come from --script (one reading a line, see below) and/or are typed
on stdin while it runs. Line format: "<weight> [s|stable|m|osc] [xN]", e.g.
"12.345 s x5" sends five stable frames of 12.345 kg; "12.3 m" an oscillating one.
Typed lines stay on the scale until the next; "s" / "m" alone change the state of
the current weight; "q" quits. After the script the last reading stays.
"box <kg> [hold N]" typed plays a whole box: the load coming on (a moving reading),
the weight settling and held stable for N frames (default 15; 0: until the next
line), then the load taken off (a stable zero). Box n is said on stdout as
"box <n> stable <kg> <time>" at its first stable frame and "box <n> off <time>"
(ISO local time with milliseconds).

The first line printed on stdout tells where the scale is:
  PTY /dev/pts/N      serial scale on a pseudo-terminal (default)
  TCP 127.0.0.1:PORT  network scale (--tcp)
  FILE <path>         scale file (--protocol file)
With --also PROTOCOL (repeatable) further scales of those protocols, with their
default layouts, run in the same program on their own pseudo-terminals (or TCP
ports); one more line each, in the order given. Every scale gets the same script
and the same typed readings.

Protocols and their frames (defaults; STX = 2, ETX = 3, CR = 13):
  generic   STX, status at --stab-pos, digits at --weight-pos (--weight-len,
            --decimals implied), CR; over TCP: STX + a frame of --frame-len (25)
  request   generic frames, one per request character (--request, default 5 ENQ)
  lider     STX, weight "%8.3f", status, ETX
  toledo    STX, "P", status, blank, six digits (3 decimals), CR
  libratek  STX, 25 characters (status, ",", 16 blanks, weight "%7.3f"), ETX
  digitron  STX, status, six digits (3 decimals, "-" and five for a negative), CR
  file      writes the scale file's first line whenever the station deleted it
            (--model TOLEDO: three blanks + six digits in hundredths, tenths
            with --origin T; LIDER/DIGITRON: "%8.3f")
Status characters: stable --stable-char (S), oscillating --osc-char (M).
Over TCP every scale sends the same frames as on a serial line; a generic frame's
positions then count after STX.)";

// Gives the option's number, or atual when the option wasn't given or can't be read. Base 0
// accepts C notation, so "13", "0x0D" and "015" all mean 13. ok is only ever lowered here, never
// raised, so a row of calls can share one flag.
int numero(const QCommandLineParser& p, const QString& nome, int atual, bool& ok) {
    if (!p.isSet(nome))
        return atual;
    bool bom = false;
    const int v = p.value(nome).toInt(&bom, 0);
    if (!bom) {
        std::fprintf(stderr, "scale-sim: --%s needs a number\n", qPrintable(nome));
        ok = false;
    }
    return bom ? v : atual;
}

// The reader mode: one pseudo-terminal, one scan a line.
int leitor(QCoreApplication& app, const QString& roteiro) {
    LeitorSimulado leitor;
    QString erro, endereco;
    if (!leitor.iniciar(erro, endereco)) {
        std::fprintf(stderr, "scale-sim: %s\n", qPrintable(erro));
        return 1;
    }
    // The address has to leave at once: stdout to a pipe is buffered in blocks, and a program
    // waiting for this line would otherwise not see it.
    std::printf("%s\n", qPrintable(endereco));
    std::fflush(stdout);
    if (!roteiro.isEmpty()) {
        QFile f(roteiro);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "scale-sim: cannot read %s\n", qPrintable(roteiro));
            return 2;
        }
        // The whole script goes out back to back before the event loop starts; --interval has no
        // effect here. envia trims the line ends and skips blank lines, but "#" means nothing to
        // it, so a comment line would be sent as a scan.
        while (!f.atEnd())
            leitor.envia(QString::fromUtf8(f.readLine()));
    }
    QByteArray pendente;
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    // The handler uses this function's locals by reference, which holds because exec() below runs
    // inside their lifetime.
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // A closed stdin stays readable, so the notifier must be switched off or it would fire
        // without end. The loop goes on, which keeps the pseudo-terminal open.
        if (n <= 0) {
            entrada.setEnabled(false);
            return;
        }
        pendente.append(buf, int(n));
        qsizetype fim;
        while ((fim = pendente.indexOf('\n')) >= 0) {
            const QString linha = QString::fromUtf8(pendente.left(fim));
            // Only a lone lower-case "q" quits; "quit" or "Q" would go out as a code, unlike in
            // scale mode.
            if (linha.trimmed() == QLatin1String("q")) {
                app.quit();
                return;
            }
            leitor.envia(linha);
            pendente.remove(0, fim + 1);
        }
        // What is left here is a line still without its end; dropping it above 4096 bytes keeps
        // the buffer from growing without limit.
        if (pendente.size() > 4096)
            pendente.clear();
    });
    return app.exec();
}

}  // namespace

// Reads the options into one set of settings, loads the script, starts the main scale and any
// --also scales, then hands stdin lines to all of them from the event loop. A bad value or script
// ends with 2, a transport that can't be opened with 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scale-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated scale for the label station.\n\n") + QString::fromUtf8(kAjuda));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("protocol"), QStringLiteral("generic, lider, toledo, libratek, digitron, request or file."), QStringLiteral("name"), QStringLiteral("generic")},
        {QStringLiteral("tcp"), QStringLiteral("Be a network scale listening on 127.0.0.1:<port> (0: any free port).")},
        {QStringLiteral("port"), QStringLiteral("TCP port for --tcp."), QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("file"), QStringLiteral("Scale file path (protocol file)."), QStringLiteral("path")},
        {QStringLiteral("script"), QStringLiteral("Readings to send, one a line."), QStringLiteral("path")},
        {QStringLiteral("interval"), QStringLiteral("Milliseconds between frames (default 200)."), QStringLiteral("ms")},
        {QStringLiteral("exit-at-end"), QStringLiteral("Quit once the script has been sent.")},
        {QStringLiteral("wobble"), QStringLiteral("Kilograms an oscillating reading moves (default 0.005)."), QStringLiteral("kg")},
        {QStringLiteral("start"), QStringLiteral("Start character code."), QStringLiteral("code")},
        {QStringLiteral("end"), QStringLiteral("End character code."), QStringLiteral("code")},
        {QStringLiteral("stable-char"), QStringLiteral("Status character of a stable reading."), QStringLiteral("c")},
        {QStringLiteral("osc-char"), QStringLiteral("Status character of an oscillating reading."), QStringLiteral("c")},
        {QStringLiteral("stab-pos"), QStringLiteral("Generic: 1-based position of the status character."), QStringLiteral("n")},
        {QStringLiteral("weight-pos"), QStringLiteral("Generic/digitron: 1-based position of the weight."), QStringLiteral("n")},
        {QStringLiteral("weight-len"), QStringLiteral("Generic/digitron: length of the weight field."), QStringLiteral("n")},
        {QStringLiteral("decimals"), QStringLiteral("Implied decimals of the weight digits."), QStringLiteral("n")},
        {QStringLiteral("frame-len"), QStringLiteral("Generic: frame length (TamanhoBuffer)."), QStringLiteral("n")},
        {QStringLiteral("request"), QStringLiteral("Request character code (protocol request)."), QStringLiteral("code")},
        {QStringLiteral("model"), QStringLiteral("Scale file model: TOLEDO, LIDER or DIGITRON."), QStringLiteral("name"), QStringLiteral("TOLEDO")},
        {QStringLiteral("origin"), QStringLiteral("Line origin for the Toledo scale file (T: tenths)."), QStringLiteral("o")},
        {QStringLiteral("verbose"), QStringLiteral("Echo every frame on stderr.")},
        {QStringLiteral("also"), QStringLiteral("One more scale of this protocol (default layout), repeatable."), QStringLiteral("protocol")},
        {QStringLiteral("reader"), QStringLiteral("Be a serial barcode reader instead: each line of --script and of stdin is one scan, sent with CR.")},
    });
    p.process(app);
    // Reader mode branches off before any scale option is looked at, so of the others it uses only
    // --script.
    if (p.isSet(QStringLiteral("reader")))
        return leitor(app, p.value(QStringLiteral("script")));

    const auto protocolo = QuadroBalanca::protocoloDoNome(p.value(QStringLiteral("protocol")));
    if (!protocolo) {
        std::fprintf(stderr, "scale-sim: unknown protocol \"%s\"\n", qPrintable(p.value(QStringLiteral("protocol"))));
        return 2;
    }
    SimuladorBalanca::Opcoes o;
    o.protocolo = *protocolo;
    // The protocol's own layout has to be loaded first: each option below replaces one field of
    // it, and fields without an option keep the protocol's value.
    o.cfg = QuadroBalanca::configuracaoPadrao(*protocolo);
    bool ok = true;
    o.cfg.CaracterInicio = numero(p, QStringLiteral("start"), o.cfg.CaracterInicio, ok);
    o.cfg.CaracterFim = numero(p, QStringLiteral("end"), o.cfg.CaracterFim, ok);
    o.cfg.PosicoesInicioEstab = numero(p, QStringLiteral("stab-pos"), o.cfg.PosicoesInicioEstab, ok);
    o.cfg.PosicoesInicioPeso = numero(p, QStringLiteral("weight-pos"), o.cfg.PosicoesInicioPeso, ok);
    o.cfg.TamanhoString = numero(p, QStringLiteral("weight-len"), o.cfg.TamanhoString, ok);
    o.cfg.NumeroDecimais = numero(p, QStringLiteral("decimals"), o.cfg.NumeroDecimais, ok);
    o.cfg.TamanhoBuffer = numero(p, QStringLiteral("frame-len"), o.cfg.TamanhoBuffer, ok);
    o.cfg.ComandoLeituraPrix = numero(p, QStringLiteral("request"), o.cfg.ComandoLeituraPrix, ok);
    o.intervaloMs = numero(p, QStringLiteral("interval"), o.intervaloMs, ok);
    if (p.isSet(QStringLiteral("stable-char")))
        o.cfg.CaracterEstab = p.value(QStringLiteral("stable-char")).left(1);
    if (p.isSet(QStringLiteral("osc-char")))
        o.cfg.CaracterOsc = p.value(QStringLiteral("osc-char")).left(1);
    if (p.isSet(QStringLiteral("wobble")))
        o.oscilacao = p.value(QStringLiteral("wobble")).toDouble(&ok);
    // Caps the field sizes and positions before any frame is built from them: a --frame-len of
    // 5000 ends the program here instead of reaching QuadroBalanca.
    if (o.cfg.TamanhoString > 64 || o.cfg.TamanhoBuffer > 4096 || o.cfg.PosicoesInicioPeso > 4096
        || o.cfg.PosicoesInicioEstab > 4096) {
        std::fprintf(stderr, "scale-sim: frame layout too large\n");
        ok = false;
    }
    if (!ok)
        return 2;
    // The file protocol settles the transport, so --tcp has no effect beside it. The path isn't
    // checked here; iniciar refuses an empty one. The model is upper-cased, so "lider" and "LIDER"
    // are the same.
    if (*protocolo == ProtocoloBalanca::Arquivo) {
        o.transporte = SimuladorBalanca::Transporte::Arquivo;
        o.arquivo = p.value(QStringLiteral("file"));
        o.cfg.Balanca = p.value(QStringLiteral("model")).trimmed().toUpper();
        o.origem = p.value(QStringLiteral("origin"));
    } else if (p.isSet(QStringLiteral("tcp"))) {
        o.transporte = SimuladorBalanca::Transporte::Tcp;
        const int porta = p.value(QStringLiteral("port")).toInt(&ok);
        // The range is checked before the cast, as quint16 would quietly turn 70000 into 4464.
        // Port 0, the default, lets the system choose, and iniciar reports the port it got.
        if (!ok || porta < 0 || porta > 65535) {
            std::fprintf(stderr, "scale-sim: bad --port\n");
            return 2;
        }
        o.porta = quint16(porta);
    }
    o.sairNoFim = p.isSet(QStringLiteral("exit-at-end"));
    o.verboso = p.isSet(QStringLiteral("verbose"));

    QList<LeituraSimulada> roteiro;
    if (p.isSet(QStringLiteral("script"))) {
        QFile f(p.value(QStringLiteral("script")));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "scale-sim: cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        // Blank and comment lines are counted too, so the number in an error message matches the
        // line in the file.
        int numeroLinha = 0;
        while (!f.atEnd()) {
            ++numeroLinha;
            QString erro;
            // Three outcomes: a reading is added, a line with nothing in it is skipped, and a bad
            // one stops the program before any scale starts. Boxes are for typed lines only: "box
            // 5" in a script fails here, as "box" is not a weight. A repeat count stays inside its
            // entry, so "12.3 x5" adds one entry and not five.
            const auto l = interpretaLinha(QString::fromUtf8(f.readLine(4096)), erro);
            if (l)
                roteiro.append(*l);
            else if (!erro.isEmpty()) {
                std::fprintf(stderr, "scale-sim: %s line %d: %s\n", qPrintable(f.fileName()), numeroLinha, qPrintable(erro));
                return 2;
            }
        }
    }

    // The main scale is put first, and sims.front() below relies on that.
    QList<SimuladorBalanca::Opcoes> balancas{o};
    for (const QString& nome : p.values(QStringLiteral("also"))) {
        const auto outro = QuadroBalanca::protocoloDoNome(nome);
        // Extra scales copy the main one's transport, so the file protocol is refused on either
        // side: as an extra, or as the main scale with extras beside it.
        if (!outro || *outro == ProtocoloBalanca::Arquivo || o.transporte == SimuladorBalanca::Transporte::Arquivo) {
            std::fprintf(stderr, "scale-sim: --also needs a serial or network protocol, not \"%s\"\n", qPrintable(nome));
            return 2;
        }
        // Interval, wobble, verbose and transport carry over from the main scale. Its layout
        // doesn't: options such as --stab-pos or --stable-char were meant for one protocol, and
        // the extra starts from the defaults of its own.
        SimuladorBalanca::Opcoes extra = o;
        extra.protocolo = *outro;
        extra.cfg = QuadroBalanca::configuracaoPadrao(*outro);
        // Two servers can't listen on the same port, so each extra takes a free one, told by its
        // address line.
        extra.porta = 0;
        // The end of the script then quits the program through the main scale alone, whose pace
        // may differ from that of the extras.
        extra.sairNoFim = false;
        balancas << extra;
    }
    // Held by pointer because a QObject can't be copied or moved; the vector may grow while each
    // scale keeps its address. Declared after app, they are also destroyed before it.
    std::vector<std::unique_ptr<SimuladorBalanca>> sims;
    for (const SimuladorBalanca::Opcoes& opcoes : balancas) {
        // Each scale gets its own copy of the script and its own place in it. A timed scale moves
        // on with its ticks and a request scale with the requests it receives, so they can be at
        // different lines.
        sims.push_back(std::make_unique<SimuladorBalanca>(opcoes, roteiro));
        QString erro, endereco;
        // One failure ends the whole program; returning destroys the scales already started, which
        // closes their transports.
        if (!sims.back()->iniciar(erro, endereco)) {
            std::fprintf(stderr, "scale-sim: %s\n", qPrintable(erro));
            return 1;
        }
        std::printf("%s\n", qPrintable(endereco));
    }
    // No timer fires before exec(), so the address lines always come ahead of the "box" notices on
    // stdout. The flush sends them off even when stdout is a pipe.
    std::fflush(stdout);
    SimuladorBalanca& sim = *sims.front();
    // Queued, so the quit runs from the event loop after the current handler is done, and a typed
    // "q" still reaches every scale in the loop below.
    QObject::connect(&sim, &SimuladorBalanca::terminou, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // With sairNoFim off, the extras give this signal only for a typed "q" or "quit".
    for (const auto& outro : sims)
        if (outro.get() != &sim)
            QObject::connect(outro.get(), &SimuladorBalanca::terminou, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);

    // Live readings typed on stdin.
    QByteArray pendente;
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            entrada.setEnabled(false);  // stdin closed: keep running on the script
            return;
        }
        pendente.append(buf, int(n));
        qsizetype fim;
        // A read may bring several lines or part of one: "12.3 m", a newline and "7." hands over
        // the first line and leaves "7." waiting for the rest.
        while ((fim = pendente.indexOf('\n')) >= 0) {
            const QString linha = QString::fromUtf8(pendente.left(fim));
            // All scales get the same line, but each numbers and announces boxes by itself, so
            // with --also a box can be reported on stdout once for each scale that plays it.
            for (const auto& s : sims)
                s->entradaAoVivo(linha);
            pendente.remove(0, fim + 1);
        }
        // Complete lines are gone by now, so this only limits an unfinished line, to 4096 bytes.
        if (pendente.size() > 4096)
            pendente.clear();
    });
    return app.exec();
}
