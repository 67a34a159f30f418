// printer-sim: a raw network label printer for the label station without hardware.
#include "ControleImpressora.h"
#include "SimuladorImpressora.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Shown by --help under the title that main puts before it. Output lines described here come in
// part from main and from saida in SimuladorImpressora.cpp, so a change of wording there has to be
// repeated here.
const char* kAjuda = R"(Accepts raw jobs on 127.0.0.1 like a network label printer (port 9100) and
keeps the bytes of each connection as one job file in the folder: job-000001.zpl,
job-000002.zpl, ..., with a line in index.txt (time, sender, size, file). The job
is stored before the printer closes its side of the connection, so a sender that
waits for that close knows its label arrived.

Standard output, one line each:
  listening on 127.0.0.1:<port>     always the first line
  jobs in <folder>
  job <n>: <size> bytes from <sender> -> <file>
  graphic R:<name>.GRF: <size> bytes, <width> x <height> dots (job <n>)
                                    for each graphic (~DG) a job stored
With --preview every label of a job (^XA ... ^XZ) that came out is drawn beside the job
file, with the graphics received so far (a job of graphics alone: each graphic),
(job-000001-1.png, job-000001-2.png, ...) by render-zpl.mjs and the npm package
zpl-renderer-js (installed by the project's scripts/install-deps.sh):
  picture <file>
  no picture for job <n> label <m>: <reason>   (the job file stays)
  previews of job <n> done

Like a Zebra printer it answers the host status query ~HS (paper out, pause, formats
in the receive buffer, head open, ribbon out, ...) and cancels the labels it holds on
~JA; neither is kept in the job file. Each complete label enters the receive buffer and
comes out at --drain-rate labels a second (default 4; --instant-drain: at once) while
the printer is ready; every label that came out is a line of printed.txt (time, job
file, label number) and, with --preview, a picture. Its state changes while it runs
through the control socket (--control PATH, or --control-default for the socket that
printer-sim-ctl uses when given none):
  printer-sim-ctl paper-out | pause | head-open | ribbon-out | ready | state
Paused it still answers the status query; out of paper, with the head open or the
ribbon out it does not (as Zebra printers do), unless --status-when-faulted.
--no-status makes an older printer that never answers.
State changes are printed as "state <name>", cancelled labels as
"cancelled job <n> label <m>".

Test modes: --refuse (connections are refused), --reset-after N (the connection
is cut with a reset after N bytes), --stop-reading (connections are accepted and
never read, nor closed), --keep-open (jobs are kept as usual but the printer never
closes a connection from its side, as some network printers do).)";

// Prefers the script lying beside the program and falls back to the source folder fixed at build
// time. Needs the QCoreApplication to exist, because applicationDirPath depends on it.
QString renderizadorPadrao() {
    const QString aqui = QCoreApplication::applicationDirPath() + QStringLiteral("/render-zpl.mjs");
    if (QFileInfo::exists(aqui))
        return aqui;
    return QStringLiteral(KALDO_PRINTER_SIM_SOURCE_DIR "/render-zpl.mjs");
}

// Accepts "100x150" or " 101.6 X 152.4 " and refuses a single number, a sign or a missing digit
// after the point. The outputs are written before the range is checked, so after a false return
// they may hold refused values; the caller exits in that case.
bool tamanho(const QString& texto, double& largura, double& altura) {
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*[xX]\\s*([0-9]+(?:\\.[0-9]+)?)\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return false;
    largura = m.captured(1).toDouble();
    altura = m.captured(2).toDouble();
    return largura > 0 && altura > 0 && largura <= 1000 && altura <= 1000;
}

}  // namespace

// Checks the options before the simulator opens anything, so a bad one leaves no folder or port
// behind. Returns 2 for a bad option and 1 when the control socket path or the start fails;
// otherwise the event loop gives the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("printer-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Virtual label printer for the label station.\n\n") + QString::fromUtf8(kAjuda));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1 (default 9100; 0: any free port)."), QStringLiteral("n"), QStringLiteral("9100")},
        {QStringLiteral("dir"), QStringLiteral("Folder of the job files (default ./printer-jobs)."), QStringLiteral("folder"), QStringLiteral("printer-jobs")},
        {QStringLiteral("preview"), QStringLiteral("Draw each label to a PNG beside its job.")},
        {QStringLiteral("label-size"), QStringLiteral("Label size in mm when the label does not give it (default 101.6x152.4)."), QStringLiteral("WxH")},
        {QStringLiteral("dpmm"), QStringLiteral("Print resolution in dots per mm (default 8)."), QStringLiteral("n"), QStringLiteral("8")},
        {QStringLiteral("node"), QStringLiteral("Node program for the previews (default node)."), QStringLiteral("path"), QStringLiteral("node")},
        {QStringLiteral("renderer"), QStringLiteral("Renderer script (default render-zpl.mjs of this app)."), QStringLiteral("path")},
        {QStringLiteral("refuse"), QStringLiteral("Test mode: refuse every connection.")},
        {QStringLiteral("reset-after"), QStringLiteral("Test mode: reset each connection after N bytes."), QStringLiteral("n")},
        {QStringLiteral("stop-reading"), QStringLiteral("Test mode: accept connections and never read them.")},
        {QStringLiteral("keep-open"), QStringLiteral("Never close a connection from the printer's side.")},
        {QStringLiteral("drain-rate"), QStringLiteral("Labels a second that come out of the buffer (default 4)."), QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("instant-drain"), QStringLiteral("Labels come out as soon as they are complete.")},
        {QStringLiteral("no-status"), QStringLiteral("Never answer the host status query (an older printer).")},
        {QStringLiteral("status-when-faulted"), QStringLiteral("Answer the status query in every state.")},
        {QStringLiteral("state"), QStringLiteral("State at start: ready, pause, paper-out, head-open, ribbon-out."), QStringLiteral("name"), QStringLiteral("ready")},
        {QStringLiteral("control"), QStringLiteral("Local socket for state commands."), QStringLiteral("path")},
        {QStringLiteral("control-default"), QStringLiteral("Listen for state commands on printer-sim-ctl's default socket.")},
    });
    // Ends the program by itself for --help or an option it does not know, so the code below sees
    // only known options.
    p.process(app);

    SimuladorImpressora::Opcoes o;
    bool ok = false;
    const int porta = p.value(QStringLiteral("port")).toInt(&ok);
    // Checked as an int before it is narrowed to 16 bits: 70000 would otherwise quietly become
    // port 4464. Port 0 is allowed and lets the system choose.
    if (!ok || porta < 0 || porta > 65535) {
        std::fprintf(stderr, "printer-sim: bad --port\n");
        return 2;
    }
    o.porta = quint16(porta);
    o.pasta = p.value(QStringLiteral("dir"));
    o.preview = p.isSet(QStringLiteral("preview"));
    o.mantemAberta = p.isSet(QStringLiteral("keep-open"));
    o.semStatus = p.isSet(QStringLiteral("no-status"));
    o.statusNasFalhas = p.isSet(QStringLiteral("status-when-faulted"));
    // Wins over --drain-rate, whose value is then not even read.
    if (p.isSet(QStringLiteral("instant-drain"))) {
        o.etiquetasPorSegundo = 0;
    } else {
        o.etiquetasPorSegundo = p.value(QStringLiteral("drain-rate")).toDouble(&ok);
        // Zero is refused because in Opcoes it means an instant drain, which has its own option.
        // At 1000 labels a second the timer is already at its shortest interval of 1 ms.
        if (!ok || o.etiquetasPorSegundo <= 0 || o.etiquetasPorSegundo > 1000) {
            std::fprintf(stderr, "printer-sim: --drain-rate needs labels a second, above 0 and up to 1000\n");
            return 2;
        }
    }
    // Resolved before the start, so a misspelt name ends the program before the port is taken. It
    // is applied only further down.
    const auto estado = SimuladorImpressora::estadoDoNome(p.value(QStringLiteral("state")));
    if (!estado) {
        std::fprintf(stderr, "printer-sim: unknown --state\n");
        return 2;
    }
    if (p.isSet(QStringLiteral("control"))) {
        o.controle = p.value(QStringLiteral("control"));
    } else if (p.isSet(QStringLiteral("control-default"))) {
        // Used only without --control. An empty path would mean "no control socket" to iniciar, so
        // here it is treated as an error instead of going on silently without one.
        QString erro;
        o.controle = socketControlePadrao(&erro);
        if (o.controle.isEmpty()) {
            std::fprintf(stderr, "printer-sim: %s\n", qPrintable(erro));
            return 1;
        }
    }
    o.node = p.value(QStringLiteral("node"));
    o.renderizador = p.isSet(QStringLiteral("renderer")) ? p.value(QStringLiteral("renderer")) : renderizadorPadrao();
    // Without the option the defaults in Opcoes stay, 101.6 by 152.4 mm.
    if (p.isSet(QStringLiteral("label-size")) && !tamanho(p.value(QStringLiteral("label-size")), o.larguraMm, o.alturaMm)) {
        std::fprintf(stderr, "printer-sim: --label-size needs WxH in millimetres, e.g. 100x150\n");
        return 2;
    }
    // Used for the pictures and also for the label length in the status answer; 8 dots a mm is
    // about 203 dpi.
    o.dpmm = p.value(QStringLiteral("dpmm")).toInt(&ok);
    if (!ok || o.dpmm < 1 || o.dpmm > 48) {
        std::fprintf(stderr, "printer-sim: bad --dpmm\n");
        return 2;
    }
    // modo holds a single value, so --refuse with --stop-reading would silently keep only the
    // second. Counting the options lets any such pair be refused, --reset-after included.
    int modos = 0;
    if (p.isSet(QStringLiteral("refuse"))) {
        o.modo = SimuladorImpressora::Modo::Recusa;
        ++modos;
    }
    if (p.isSet(QStringLiteral("stop-reading"))) {
        o.modo = SimuladorImpressora::Modo::ParaDeLer;
        ++modos;
    }
    if (p.isSet(QStringLiteral("reset-after"))) {
        // Zero is a valid limit and cuts the connection before anything is read; the default of -1
        // turns the reset off.
        o.resetApos = p.value(QStringLiteral("reset-after")).toLongLong(&ok);
        if (!ok || o.resetApos < 0) {
            std::fprintf(stderr, "printer-sim: bad --reset-after\n");
            return 2;
        }
        ++modos;
    }
    if (modos > 1) {
        std::fprintf(stderr, "printer-sim: choose one test mode\n");
        return 2;
    }

    // Declared after app, so it is destroyed first, while the application its timers and notifiers
    // rely on still exists.
    SimuladorImpressora sim(o);
    QString erro;
    if (!sim.iniciar(erro)) {
        std::fprintf(stderr, "printer-sim: %s\n", qPrintable(erro));
        return 1;
    }
    // iniciar prints nothing to stdout and no event is handled before exec, so this is the first
    // line a waiting program reads. The port comes from the simulator because --port 0 does not
    // name the real one.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(sim.porta()));
    std::printf("jobs in %s\n", qPrintable(QDir::toNativeSeparators(sim.pasta())));
    if (!o.controle.isEmpty())
        std::printf("control socket %s\n", qPrintable(o.controle));
    std::fflush(stdout);
    // Comes after the lines above because a change prints its own "state" line. Starting as ready
    // is no change and prints nothing. No connection is accepted before exec, so no label can come
    // out ahead of the chosen state.
    sim.mudaEstado(*estado);
    std::fflush(stdout);
    if (o.modo == SimuladorImpressora::Modo::Recusa)
        std::fprintf(stderr, "printer-sim: refusing every connection\n");
    return app.exec();
}
