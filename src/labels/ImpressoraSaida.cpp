/*
 * Sends label files and label texts to a printer chosen by the port's name: a spooler queue, the
 * current printer, or a network printer, device or file. Both entry points turn the name into a
 * RotaImpressora, get a PrinterOutput for it and hand it to envia(), which runs open, write,
 * finish and close in that order. A label file reports failure through a flag, a message callback
 * and an optional detail, a label text through ImpressoraErro. The current printer is shared by
 * the process: a raw job that selects a queue changes where later current-printer labels go.
 */
#include "labels/ImpressoraSaida.h"

#include "labels/CupsSpooler.h"
#include "labels/PrinterOutput.h"
#include "labels/PrinterReadiness.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <memory>

namespace labels {

namespace {

Q_LOGGING_CATEGORY(lcPrinter, "kaldo.printer")

constexpr int kFonteMensagem = 20;
// Ends what a port or the text device gets; jobs sent through EnviaRawImpressora go without it.
const QByteArray kFimLinha = QByteArrayLiteral("\r\n");

QString msgAcessarArquivo(const QString& arquivo) {
    return QStringLiteral("Problemas ao acessar o arquivo de impressão \"%1\"!").arg(arquivo);
}
QString msgLerArquivo(const QString& arquivo) {
    return QStringLiteral("Problemas ao ler o arquivo de impressão \"%1\"!").arg(arquivo);
}
QString msgAbrirPorta(const QString& porta) {
    return QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !");
}
const QString kMsgEnviar = QStringLiteral("Problemas ao enviar dados para a impressora !");
const QString kMsgFechar = QStringLiteral("Problemas ao fechar a conexão com a impressora !");
QString msgAbrirConexao(const QString& porta) {
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
}

// Which steps of one output went wrong.
struct Resultado {
    // Steps start as true, so one never reached counts as passed: after a failed open only abrir
    // is false, and the operator gets one message instead of three.
    bool abrir = true;
    bool enviar = true;
    bool fechar = true;
    FalhaImpressao falha;
    bool ok() const { return abrir && enviar && fechar; }
    bool naoPronta() const { return falha.tipo == PrinterFault::NotReady; }
};

// Open, write, finish and close one output. The output is closed whatever failed
// before; each failed step is reported (a failed write and a failed close both).
Resultado envia(PrinterOutput& saida, const QByteArray& dados, const QString& porta) {
    Resultado r;
    if (!saida.open()) {
        qCWarning(lcPrinter, "printer port %s: cannot open: %s", qPrintable(porta), qPrintable(saida.error()));
        r.abrir = false;
        r.falha = {saida.fault(), saida.printerState()};
        return r;
    }
    // finish() is not asked after a failed write(), so the fault read below belongs to the step
    // that failed.
    if (!saida.write(dados) || !saida.finish()) {
        qCWarning(lcPrinter, "printer port %s: cannot send: %s", qPrintable(porta), qPrintable(saida.error()));
        r.enviar = false;
        r.falha = {saida.fault(), saida.printerState()};
    }
    if (!saida.close()) {
        qCWarning(lcPrinter, "printer port %s: cannot close: %s", qPrintable(porta), qPrintable(saida.error()));
        r.fechar = false;
        // An earlier fault stays, so a label the send left Unconfirmed is still reported as one
        // that may come out when the close fails too. A close that fails without naming a fault is
        // entered as Failed, or the detail would say nothing went wrong.
        if (r.falha.tipo == PrinterFault::None)
            r.falha = {saida.fault() == PrinterFault::None ? PrinterFault::Failed : saida.fault(), saida.printerState()};
    }
    return r;
}

// For the two current-printer routes an empty queue name is only logged and still passed to
// jobOutput. A caller that must stop there looks the queue up itself first, as EnviaArquivoPorta
// does.
std::unique_ptr<PrinterOutput> saidaDaRota(RotaImpressora rota, const QString& porta, const PrinterTimeouts& prazos) {
    switch (rota) {
    case RotaImpressora::DispositivoTexto:
    case RotaImpressora::ImpressoraSistema: {
        QString erro;
        const QString fila = spooler::currentPrinter(prazos, erro);
        if (fila.isEmpty())
            qCWarning(lcPrinter, "printer port %s: %s", qPrintable(porta), qPrintable(erro));
        if (rota == RotaImpressora::DispositivoTexto)
            return spooler::jobOutput(fila, spooler::JobFormat::Text, spooler::kTextDocumentName, prazos);
        return spooler::jobOutput(fila, spooler::JobFormat::Raw, spooler::kRawDocumentName, prazos);
    }
    // Both callers branch off to EnviaRawImpressora before they would get here with Spooler.
    case RotaImpressora::Porta:
    case RotaImpressora::Spooler:
        break;
    }
    return portOutput(porta, prazos);
}

// Reads the whole label file; false with the operator's message when it could not
// be read whole.
bool leArquivo(const QString& arquivo, QByteArray& conteudo, QString& mensagem) {
    const QFileInfo info(arquivo);
    // A folder passes the caller's exists() test, so it is caught here.
    if (info.isDir()) {
        mensagem = msgAcessarArquivo(arquivo);
        qCWarning(lcPrinter, "label file %s is a folder", qPrintable(arquivo));
        return false;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        mensagem = msgLerArquivo(arquivo);
        qCWarning(lcPrinter, "label file %s: %s", qPrintable(arquivo), qPrintable(f.errorString()));
        return false;
    }
    char buf[16384];
    // read() gives 0 at the end and a negative number on an error; taking an error for the end
    // would pass a cut label as whole. A file of 40000 bytes comes as 16384, 16384 and 7232, then
    // 0. After an error conteudo still holds the blocks read so far, so the caller must go by the
    // answer.
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            mensagem = msgLerArquivo(arquivo);
            qCWarning(lcPrinter, "label file %s: %s", qPrintable(arquivo), qPrintable(f.errorString()));
            return false;
        }
        conteudo.append(buf, n);
    }
    return true;
}

// The file's lines joined with nothing between them, in the file's own bytes: the
// layout wrote them in the printer's code page (^CI27), which every route keeps.
QByteArray juntaLinhas(QByteArray conteudo) {
    // Removed wherever they stand, so CR LF, lone LF and lone CR all join alike: three lines ^XA,
    // ^FS and ^XZ become ^XA^FS^XZ. The array is a copy; the caller's keeps its line breaks.
    conteudo.replace('\r', QByteArray());
    conteudo.replace('\n', QByteArray());
    return conteudo;
}

}  // namespace

QString FalhaImpressao::motivo() const {
    // NotReady without a state text falls through to the plain motive, so the result is never a
    // bare "04-".
    if (tipo == PrinterFault::NotReady && !estado.isEmpty())
        return QStringLiteral("04-") + estado;
    if (podeSair())
        return QStringLiteral("04-Falha na impressão - a etiqueta ainda pode sair na impressora e deve ser descartada");
    return QStringLiteral("04-Falha na impressão");
}

QString textoEtiquetaPodeSair() {
    return QStringLiteral("A etiqueta ainda pode sair na impressora: descarte-a, a caixa não foi registrada.");
}

RotaImpressora rotaArquivo(const QString& porta) {
    if (porta.compare(QLatin1String("GENERIC"), Qt::CaseInsensitive) == 0)
        return RotaImpressora::Spooler;
    if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN"))
        return RotaImpressora::DispositivoTexto;
    return RotaImpressora::Porta;
}

RotaImpressora rotaTexto(const QString& porta) {
    // Tested first, because rotaArquivo would answer "PRN" with the text device.
    if (porta == QLatin1String("PRN"))
        return RotaImpressora::ImpressoraSistema;
    return rotaArquivo(porta);
}

bool EnviaArquivoPorta(const QString& arquivo, const QString& porta, bool& disparaSomErro,
                       const MensagemOperador& mostra, FalhaImpressao* detalhe) {
    disparaSomErro = false;
    if (detalhe)
        *detalhe = {};
    // The flag goes up even when no callback was given; the final answer is read from it.
    const auto falha = [&](const QString& mensagem) {
        disparaSomErro = true;
        if (mostra)
            mostra(mensagem, kFonteMensagem, true);
    };

    if (!QFileInfo::exists(arquivo)) {
        qCWarning(lcPrinter, "label file %s is missing", qPrintable(arquivo));
        disparaSomErro = true;
        return false;
    }
    QByteArray conteudo;
    QString mensagem;
    if (!leArquivo(arquivo, conteudo, mensagem)) {
        // Part of a label would print as a wrong label: nothing is sent.
        falha(mensagem);
        return false;
    }
    const QByteArray texto = juntaLinhas(conteudo);
    // A file of line breaks alone ends here too, as a success.
    if (texto.isEmpty())
        return true;

    const RotaImpressora rota = rotaArquivo(porta);
    if (rota == RotaImpressora::Spooler) {
        // texto is a QByteArray, so the byte overload is taken; going through QString would
        // re-encode the code-page bytes. The port name itself serves as the queue fragment.
        if (!EnviaRawImpressora(porta, texto)) {
            falha(msgAbrirConexao(porta));
            if (detalhe)
                detalhe->tipo = PrinterFault::Failed;
        }
        return !disparaSomErro;
    }
    const PrinterTimeouts prazos = PrinterTimeouts::fromSettings();
    std::unique_ptr<PrinterOutput> saida;
    if (rota == RotaImpressora::DispositivoTexto) {
        // No spooler or no current printer: the route itself failed, not a port.
        QString erro;
        const QString fila = spooler::currentPrinter(prazos, erro);
        if (fila.isEmpty()) {
            qCWarning(lcPrinter, "printer port %s: %s", qPrintable(porta), qPrintable(erro));
            falha(msgAbrirConexao(porta));
            if (detalhe)
                detalhe->tipo = PrinterFault::Failed;
            return false;
        }
        saida = spooler::jobOutput(fila, spooler::JobFormat::Text, spooler::kTextDocumentName, prazos);
    } else {
        saida = saidaDaRota(rota, porta, prazos);
    }
    // The file's bytes as they are, on every route: it is written in its code page.
    const Resultado r = envia(*saida, dadosArquivoPorta(conteudo), porta);
    if (detalhe)
        *detalhe = r.falha;
    // Comes before the step checks, since a printer that is not ready also leaves a step false and
    // would bring a second, vaguer message.
    if (r.naoPronta()) {
        falha(mensagemImpressoraNaoPronta(porta, r.falha.estado));
        return false;
    }
    if (!r.abrir)
        falha(msgAbrirPorta(porta));
    // The close is checked separately below, so a failed send and a failed close show two messages
    // in turn.
    if (!r.enviar)
        falha(r.falha.podeSair() ? kMsgEnviar + QLatin1Char('\r') + textoEtiquetaPodeSair() : kMsgEnviar);
    if (!r.fechar)
        falha(kMsgFechar);
    return !disparaSomErro;
}

void EnviaTextoImpressora(const QString& texto, const QString& porta) {
    // Trimming serves the test only; a text with content keeps its outer blanks when sent.
    if (texto.trimmed().isEmpty())
        return;
    const RotaImpressora rota = rotaTexto(porta);
    if (rota == RotaImpressora::Spooler) {
        if (!EnviaRawImpressora(QStringLiteral("Generic"), texto))
            throw ImpressoraErro(msgAbrirConexao(porta), {PrinterFault::Failed, {}});
        return;
    }
    const auto saida = saidaDaRota(rota, porta, PrinterTimeouts::fromSettings());
    const Resultado r = envia(*saida, dadosTextoPorta(texto), porta);
    if (r.naoPronta())
        throw ImpressoraErro(mensagemImpressoraNaoPronta(porta, r.falha.estado), r.falha);
    // Must precede the general test: ok() is false here too, and the notice to discard the label
    // would be lost.
    if (r.falha.podeSair())
        throw ImpressoraErro(msgAbrirConexao(porta) + QLatin1Char('\r') + textoEtiquetaPodeSair(), r.falha);
    if (!r.ok())
        throw ImpressoraErro(msgAbrirConexao(porta), r.falha);
}

QByteArray dadosArquivoPorta(const QByteArray& conteudoArquivo) {
    const QByteArray texto = juntaLinhas(conteudoArquivo);
    // Without this a file of blank lines would send a lone CR LF. Lines ^XA and ^XZ give 8 bytes:
    // six of text and two of ending.
    if (texto.isEmpty())
        return {};
    return texto + kFimLinha;
}

QByteArray dadosTextoPorta(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return {};
    // Line breaks inside the text are kept, unlike those of a label file.
    return texto.toUtf8() + kFimLinha;
}

bool EnviaRawImpressora(const QString& fragmento, const QString& texto) {
    return EnviaRawImpressora(fragmento, texto.toUtf8());
}

bool EnviaRawImpressora(const QString& fragmento, const QByteArray& dados) {
    const PrinterTimeouts prazos = PrinterTimeouts::fromSettings();
    QString erro;
    const QString fila = spooler::selectPrinter(fragmento, prazos, erro);
    if (fila.isEmpty()) {
        qCWarning(lcPrinter, "raw job for \"%s\": %s", qPrintable(fragmento), qPrintable(erro));
        return false;
    }
    const auto saida = spooler::jobOutput(fila, spooler::JobFormat::Raw, spooler::kRawDocumentName, prazos);
    // The queue name stands for the port in the log. The kind of fault is dropped here, so callers
    // report a plain Failed.
    return envia(*saida, dados, fila).ok();
}

}  // namespace labels
