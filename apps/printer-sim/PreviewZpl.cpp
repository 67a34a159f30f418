/*
 * Turns ZPL labels into PNG files through a renderer child process, exchanging one JSON line per
 * request and answer. desenhaEtiqueta and fechaTrabalho append to fila_, and proximo sends its
 * head once the renderer has said it is ready and no request is open. The head stays queued until
 * lidas reads its answer or terminou sees the process end; conclui then prints the outcome.
 * terminou starts the renderer again until kMaxReinicios is passed. Once desligado_ is set,
 * waiting labels are answered at once with motivo_, so each job still gets its closing line.
 */
#include "PreviewZpl.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <cstdio>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Flushed per line because stdout into a pipe is block-buffered and a reader would otherwise wait.
void saida(const QString& linha) {
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

// Counts stops in a row: an answer sets reinicios_ back to 0. Five stops are each followed by a
// new start, the sixth turns previews off.
constexpr int kMaxReinicios = 5;

}  // namespace

PreviewZpl::PreviewZpl(QString node, QString script, double larguraMm, double alturaMm, int dpmm, QObject* parent)
    : QObject(parent), node_(std::move(node)), script_(std::move(script)), largura_(larguraMm), altura_(alturaMm),
      dpmm_(dpmm) {
    inicia();
}

PreviewZpl::~PreviewZpl() {
    if (processo_) {
        // Disconnected first, or finished would call terminou and start a new renderer during
        // destruction. Closing its input lets a renderer that reads to the end stop by itself;
        // after 2 seconds it is killed.
        processo_->disconnect(this);
        processo_->closeWriteChannel();
        if (!processo_->waitForFinished(2000))
            processo_->kill();
        processo_->waitForFinished(2000);
    }
}

void PreviewZpl::inicia() {
    if (!QFileInfo::exists(script_)) {
        desligado_ = true;
        motivo_ = QStringLiteral("no renderer script %1").arg(script_);
        std::fprintf(stderr, "printer-sim: previews off: %s\n", qPrintable(motivo_));
        return;
    }
    // fila_ is kept, so labels still waiting go to the new process. The old one gets deleteLater
    // because this can run inside one of its signals.
    pronto_ = false;
    emCurso_ = false;
    buffer_.clear();
    if (processo_)
        processo_->deleteLater();
    processo_ = new QProcess(this);
    processo_->setProcessChannelMode(QProcess::SeparateChannels);
    processo_->setReadChannel(QProcess::StandardOutput);
    processo_->setWorkingDirectory(QFileInfo(script_).absolutePath());
    connect(processo_, &QProcess::readyReadStandardOutput, this, &PreviewZpl::lidas);
    connect(processo_, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray e = processo_->readAllStandardError().trimmed();
        if (!e.isEmpty())
            std::fprintf(stderr, "printer-sim: renderer: %s\n", e.constData());
    });
    connect(processo_, &QProcess::finished, this, &PreviewZpl::terminou);
    connect(processo_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            terminou();
    });
    // The renderer goes with the printer, however the printer ends (a killed printer
    // runs no destructor that could stop it).
    const pid_t pai = getpid();
    // Runs in the child between fork and exec. The getppid test catches a parent that died before
    // prctl took effect, for which no signal would come.
    processo_->setChildProcessModifier([pai] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != pai)
            _exit(1);
    });
    // The renderer makes no TLS connection: extra CA certificates would only slow its start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("NODE_EXTRA_CA_CERTS"));
    processo_->setProcessEnvironment(env);
    processo_->start(node_, {script_});
}

void PreviewZpl::desenhaEtiqueta(int trabalho, int etiqueta, const QString& base, const QByteArray& zpl) {
    fila_.append({trabalho, etiqueta, QStringLiteral("%1-%2.png").arg(base).arg(etiqueta), zpl});
    proximo();
}

// Label number 0 marks the end of a job; queued behind its labels, it is printed only after they
// are settled.
void PreviewZpl::fechaTrabalho(int trabalho) {
    fila_.append({trabalho, 0, {}, {}});
    proximo();
}

void PreviewZpl::proximo() {
    while (!fila_.isEmpty() && !emCurso_) {
        const Pedido& p = fila_.first();
        if (p.etiqueta == 0) {
            saida(QStringLiteral("previews of job %1 done").arg(p.trabalho));
            fila_.removeFirst();
            continue;
        }
        if (desligado_) {
            conclui(fila_.takeFirst(), false, motivo_);
            continue;
        }
        if (!pronto_)
            return;  // sent once the renderer says it is ready
        QJsonObject pedido{{QStringLiteral("id"), p.etiqueta},
                           {QStringLiteral("zpl"), QString::fromLatin1(p.zpl.toBase64())},
                           {QStringLiteral("out"), p.saida},
                           {QStringLiteral("width"), largura_},
                           {QStringLiteral("height"), altura_},
                           {QStringLiteral("dpmm"), dpmm_}};
        processo_->write(QJsonDocument(pedido).toJson(QJsonDocument::Compact) + '\n');
        emCurso_ = true;
    }
}

// A read may end inside a line, so the rest stays in buffer_ for the next one. A line that is no
// JSON gives an empty object, which counts as a failure of the open label.
void PreviewZpl::lidas() {
    buffer_ += processo_->readAllStandardOutput();
    qsizetype fim;
    while ((fim = buffer_.indexOf('\n')) >= 0) {
        const QJsonObject r = QJsonDocument::fromJson(buffer_.left(fim)).object();
        buffer_.remove(0, fim + 1);
        if (r.contains(QStringLiteral("ready"))) {
            pronto_ = r.value(QStringLiteral("ready")).toBool();
            if (!pronto_) {
                motivo_ = r.value(QStringLiteral("error")).toString();
                desligado_ = true;
                std::fprintf(stderr, "printer-sim: previews off: %s\n", qPrintable(motivo_));
            }
            proximo();
            continue;
        }
        if (!emCurso_ || fila_.isEmpty())
            continue;
        emCurso_ = false;
        reinicios_ = 0;
        conclui(fila_.takeFirst(), r.value(QStringLiteral("ok")).toBool(), r.value(QStringLiteral("error")).toString());
        proximo();
    }
}

void PreviewZpl::terminou() {
    // The label in progress may be what killed the renderer: it gets no picture.
    if (emCurso_ && !fila_.isEmpty())
        conclui(fila_.takeFirst(), false, QStringLiteral("the renderer stopped"));
    emCurso_ = false;
    pronto_ = false;
    // FailedToStart is not tried again; it comes through errorOccurred because QProcess emits no
    // finished for it.
    if (!desligado_ && processo_->error() == QProcess::FailedToStart) {
        desligado_ = true;
        motivo_ = QStringLiteral("cannot run %1: %2").arg(node_, processo_->errorString());
        std::fprintf(stderr, "printer-sim: previews off: %s\n", qPrintable(motivo_));
    } else if (!desligado_ && ++reinicios_ > kMaxReinicios) {
        desligado_ = true;
        motivo_ = QStringLiteral("the renderer keeps stopping");
        std::fprintf(stderr, "printer-sim: previews off: %s\n", qPrintable(motivo_));
    }
    if (!desligado_)
        inicia();
    proximo();
}

void PreviewZpl::conclui(const Pedido& p, bool ok, const QString& erro) {
    if (ok)
        saida(QStringLiteral("picture %1").arg(p.saida));
    else
        saida(QStringLiteral("no picture for job %1 label %2: %3").arg(p.trabalho).arg(p.etiqueta).arg(erro));
}
