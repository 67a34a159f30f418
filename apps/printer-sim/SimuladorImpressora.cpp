/*
 * Takes raw print jobs over TCP on the loopback address, stores each connection's bytes as a
 * numbered file and lets the labels found in them out through one queue shared by the connections.
 * Bytes pass from le to processa, which takes the host commands out, and on to dadosDoTrabalho,
 * which cuts complete labels into buffer_. saiEtiqueta takes them off again, from a timer or
 * directly from esvazia. A job is over once its connection has ended and naFila_ counts none of
 * its labels. The work is driven by Qt notifiers and timers, so iniciar has to succeed and the
 * event loop has to run.
 */
#include "SimuladorImpressora.h"

#include "PreviewZpl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <utility>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Flushed line by line because stdout to a pipe is buffered in blocks, and a program waiting for
// one of these lines would not see it in time.
void saida(const QString& linha) {
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

// Job 7 becomes job-000007. The scan in iniciar looks for this same six-digit form.
QString nomeTrabalho(int n) { return QStringLiteral("job-%1").arg(n, 6, 10, QLatin1Char('0')); }

// Small buffers make a printer that stops reading show up early for the sender.
constexpr int kBufferParado = 4096;

}  // namespace

// The marks are searched in an upper-case copy, but the label is cut from the original, so its
// field data keeps its letter case. Both have the same length, so offsets found in one hold in the
// other.
QList<QByteArray> cortaEtiquetas(const QByteArray& trabalho) {
    QList<QByteArray> etiquetas;
    const QByteArray maiusculas = trabalho.toUpper();
    qsizetype de = 0;
    for (;;) {
        const qsizetype inicio = maiusculas.indexOf("^XA", de);
        if (inicio < 0)
            break;
        const qsizetype fim = maiusculas.indexOf("^XZ", inicio + 3);
        if (fim < 0)
            break;
        // For "x^XAabc^XZ" inicio is 1 and fim is 7, so nine bytes are taken and the search goes
        // on at 10, after the end mark.
        etiquetas << trabalho.mid(inicio, fim + 3 - inicio);
        de = fim + 3;
    }
    return etiquetas;
}

// Rebuilds each download in one uniform form: "~DGlogo,80,4,FF" gives the name R:LOGO.GRF, 80
// bytes, 4 a row, and the command "~DGR:LOGO,80,4,FF". Without a device letter, R is taken.
QList<GraficoRecebido> graficosRecebidos(const QByteArray& trabalho) {
    // ~DG<device:>name,<total bytes>,<bytes a row>,<hex data>; the data runs up to the
    // next command.
    static const QRegularExpression dg(QStringLiteral("~DG(?:([A-Za-z]):)?([^,~^]+),(\\d+),(\\d+),([0-9A-Fa-f\\r\\n]*)"));
    QList<GraficoRecebido> graficos;
    // Latin-1 turns each byte into exactly one character, so arbitrary job bytes cannot upset the
    // positions or the match.
    const QString texto = QString::fromLatin1(trabalho);
    for (auto it = dg.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        GraficoRecebido g;
        QString nome = m.captured(2).trimmed().toUpper();
        if (!nome.contains(QLatin1Char('.')))
            nome += QStringLiteral(".GRF");
        g.nome = (m.captured(1).isEmpty() ? QStringLiteral("R") : m.captured(1).toUpper()) + QLatin1Char(':') + nome;
        // toInt gives 0 for a number too large for an int; a row width of 0 is caught where
        // guardaGraficos divides by it.
        g.bytes = m.captured(3).toInt();
        g.bytesLinha = m.captured(4).toInt();
        // Kept with its device and without the extension, the form the picture renderer reads.
        g.comando = QStringLiteral("~DG%1,%2,%3,%4")
                        .arg(g.nome.left(g.nome.size() - (g.nome.endsWith(QLatin1String(".GRF")) ? 4 : 0)))
                        .arg(g.bytes)
                        .arg(g.bytesLinha)
                        .arg(m.captured(5))
                        .toLatin1();
        graficos << g;
    }
    return graficos;
}

// Only keeps the options. The folder and the sockets are opened in iniciar, which can report why
// it failed.
SimuladorImpressora::SimuladorImpressora(Opcoes opcoes, QObject* parent) : QObject(parent), opcoes_(std::move(opcoes)) {}

// A descriptor is either in conexoes_ or in parados_, never in both, so each is closed once.
SimuladorImpressora::~SimuladorImpressora() {
    if (controle_)
        controle_->close();
    for (auto it = conexoes_.begin(); it != conexoes_.end(); ++it)
        ::close(it->fd);
    for (int fd : std::as_const(parados_))
        ::close(fd);
    if (escuta_ >= 0)
        ::close(escuta_);
}

// After a false return the printer is not usable; a listening socket already opened stays in
// escuta_ until the destructor closes it.
bool SimuladorImpressora::iniciar(QString& erro) {
    QDir dir(opcoes_.pasta);
    if (!dir.mkpath(QStringLiteral("."))) {
        erro = QStringLiteral("cannot create the folder %1").arg(opcoes_.pasta);
        return false;
    }
    pasta_ = dir.absolutePath();
    // Numbers go on from the jobs already in the folder.
    static const QRegularExpression nome(QStringLiteral("^job-(\\d{6})\\.zpl$"));
    // The wildcard lets names such as job-12.zpl through and the expression drops them. The
    // highest number counts, not the first gap: with jobs 2 and 7 in the folder the next one is 8.
    for (const QString& f : dir.entryList({QStringLiteral("job-*.zpl")}, QDir::Files)) {
        const auto m = nome.match(f);
        if (m.hasMatch())
            ultimo_ = qMax(ultimo_, m.captured(1).toInt());
    }

    // Non-blocking, because aceita calls accept4 until it fails; a blocking socket would stop the
    // event loop there.
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (escuta_ < 0) {
        erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Lets a restarted printer bind again while connections of the previous run are still in
    // TIME_WAIT.
    const int um = 1;
    ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // Set on the listening socket before listen, because accepted connections inherit its receive
    // buffer size.
    if (opcoes_.modo == Modo::ParaDeLer) {
        const int pequeno = kBufferParado;
        ::setsockopt(escuta_, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(opcoes_.porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        erro = errno == EADDRINUSE ? QStringLiteral("port %1 is taken").arg(opcoes_.porta)
                                   : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // With port 0 the system picks a free port, so the real number is read back for porta().
    socklen_t len = sizeof a;
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &len);
    porta_ = ntohs(a.sin_port);
    // Bound without listening, the port answers every connection with a refusal.
    if (opcoes_.modo == Modo::Recusa)
        return true;
    if (::listen(escuta_, 16) != 0) {
        erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    aceitacao_ = new QSocketNotifier(escuta_, QSocketNotifier::Read, this);
    connect(aceitacao_, &QSocketNotifier::activated, this, &SimuladorImpressora::aceita);
    if (opcoes_.preview)
        preview_ = new PreviewZpl(opcoes_.node, opcoes_.renderizador, opcoes_.larguraMm, opcoes_.alturaMm, opcoes_.dpmm, this);
    // With a rate of 0 dreno_ stays null, which esvazia takes as the order to empty the buffer at
    // once.
    if (opcoes_.etiquetasPorSegundo > 0) {
        dreno_ = new QTimer(this);
        // Four labels a second make an interval of 250 ms. A rate above 1000 would round down to
        // 0, so 1 ms is the floor.
        dreno_->setInterval(qMax(1, int(1000.0 / opcoes_.etiquetasPorSegundo)));
        connect(dreno_, &QTimer::timeout, this, &SimuladorImpressora::saiEtiqueta);
    }
    if (!opcoes_.controle.isEmpty()) {
        controle_ = new QLocalServer(this);
        // Only this user may change the printer's state.
        controle_->setSocketOptions(QLocalServer::UserAccessOption);
        {
            // A socket another running printer answers on is never taken over.
            QLocalSocket outro;
            outro.connectToServer(opcoes_.controle);
            if (outro.waitForConnected(500)) {
                erro = QStringLiteral("control socket %1 is in use by another virtual printer").arg(opcoes_.controle);
                return false;
            }
        }
        // A socket file left by a process that was killed would make listen fail. It may be
        // removed only after the attempt above found nobody answering.
        QLocalServer::removeServer(opcoes_.controle);
        if (!controle_->listen(opcoes_.controle)) {
            erro = QStringLiteral("control socket %1: %2").arg(opcoes_.controle, controle_->errorString());
            return false;
        }
        connect(controle_, &QLocalServer::newConnection, this, &SimuladorImpressora::comandoControle);
    }
    return true;
}

// One activation may stand for several waiting connections, so they are accepted until accept4 has
// no more to give.
void SimuladorImpressora::aceita() {
    for (;;) {
        sockaddr_in de{};
        socklen_t len = sizeof de;
        const int fd = ::accept4(escuta_, reinterpret_cast<sockaddr*>(&de), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &de.sin_addr, ip, sizeof ip);
        const QString par = QStringLiteral("%1:%2").arg(QLatin1String(ip)).arg(ntohs(de.sin_port));
        if (opcoes_.modo == Modo::ParaDeLer) {
            // Without a notifier nothing ever reads this descriptor: the system's receive buffer
            // fills and the sender's writes stall. It is kept open until the destructor.
            parados_ << fd;
            saida(QStringLiteral("connection from %1 is not read").arg(par));
            continue;
        }
        // Status answers go out at once, as a printer's do.
        const int um = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
        Conexao c;
        c.fd = fd;
        c.par = par;
        c.leitura = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The lambda holds the descriptor and not a reference to the Conexao, because encerra
        // takes the entry out of the map; le looks it up anew each time.
        connect(c.leitura, &QSocketNotifier::activated, this, [this, fd] { le(fd); });
        conexoes_.insert(fd, c);
    }
}

// Reads until the socket is empty, the sender has finished or the reset limit is reached. Without
// an entry in conexoes_ there is nothing left to do for this descriptor.
void SimuladorImpressora::le(int fd) {
    auto it = conexoes_.find(fd);
    if (it == conexoes_.end())
        return;
    char buf[65536];
    for (;;) {
        size_t quer = sizeof buf;
        // Never asks for more than is left before the reset. With a limit of 100000 the first read
        // takes at most 65536 bytes and, if it gets them all, the next at most 34464; then quer is
        // 0 and the connection is cut. Host commands count too, as lidos counts raw bytes. A limit
        // of 0 cuts before anything is read.
        if (opcoes_.resetApos >= 0)
            quer = size_t(qMin<qint64>(qint64(quer), opcoes_.resetApos - it->lidos));
        if (quer == 0) {
            encerra(fd, true);
            return;
        }
        const ssize_t n = ::recv(fd, buf, quer, 0);
        if (n > 0) {
            it->lidos += n;
            // No method of this class reached from here adds to or removes from conexoes_, so the
            // iterator stays good for the next round. encerra does remove the entry, which is why
            // its calls are followed by a return.
            processa(*it, buf, n);
            continue;
        }
        // Nothing more for now. The notifier fires again as long as there is something to read, so
        // an interrupted call loses nothing.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // End of the job (or the sender gave up with a reset).
        encerra(fd, false);
        return;
    }
}

// Host commands are acted on in the order they come among the job's bytes: a status
// query after a label sees that label in the buffer (or already out).
void SimuladorImpressora::processa(Conexao& c, const char* dados, qsizetype n) {
    // What the last read held back goes first: "~H" followed by a read starting with "S" is seen
    // as one "~HS".
    QByteArray bytes = c.pendente + QByteArray(dados, n);
    c.pendente.clear();
    qsizetype de = 0;
    for (;;) {
        const qsizetype til = bytes.indexOf('~', de);
        if (til < 0) {
            dadosDoTrabalho(c, bytes.mid(de));
            return;
        }
        dadosDoTrabalho(c, bytes.mid(de, til - de));
        // Fewer than three bytes cannot tell a host command from data, so they wait in pendente
        // for the next read, or for encerra if none comes.
        if (bytes.size() - til < 3) {
            c.pendente = bytes.mid(til);
            return;
        }
        const QByteArray comando = bytes.mid(til, 3).toUpper();
        if (comando == "~HS") {
            c.comandos = true;
            respondeStatus(c);
        } else if (comando == "~JA") {
            c.comandos = true;
            cancelaTudo();
        } else {
            // Some other command, such as ~DG, belongs to the job. Only the tilde is passed on and
            // the search resumes right after it, so in "~~HS" the second tilde still starts a
            // status query.
            dadosDoTrabalho(c, bytes.mid(til, 1));
            de = til + 1;
            continue;
        }
        de = til + 3;
    }
}

// Scans with two positions that outlast the call: inicio is the open label's start or -1, varrido
// is where the search resumes. After "^XAab" they are 0 and 3; when "^XZ" follows, the end mark is
// found at 5, fim is 8 and bytes 0 to 7 become the label.
void SimuladorImpressora::dadosDoTrabalho(Conexao& c, const QByteArray& bytes) {
    // processa passes empty pieces when a command starts or ends a read. They must not use up a
    // job number, so a connection with only host commands never gets one.
    if (bytes.isEmpty())
        return;
    if (c.numero == 0)
        c.numero = ++ultimo_;
    c.dados += bytes;
    bool novas = false;
    for (;;) {
        // Only the part not yet searched is copied, so a long job is not scanned from its start at
        // every read.
        const QByteArray resto = c.dados.mid(c.varrido).toUpper();
        if (c.inicio < 0) {
            const qsizetype i = resto.indexOf("^XA");
            if (i < 0)
                break;
            c.inicio = c.varrido + i;
            c.varrido = c.inicio + 3;
            continue;
        }
        const qsizetype f = resto.indexOf("^XZ");
        if (f < 0)
            break;
        const qsizetype fim = c.varrido + f + 3;
        buffer_.append({c.numero, ++c.etiquetas, c.dados.mid(c.inicio, fim - c.inicio)});
        naFila_[c.numero] += 1;
        c.inicio = -1;
        c.varrido = fim;
        novas = true;
    }
    // A mark cut by the read is looked for again with the next bytes.
    c.varrido = qMax(c.varrido, c.dados.size() - 2);
    if (c.inicio >= 0)
        c.varrido = qMax(c.varrido, c.inicio + 3);
    if (novas)
        esvazia();
}

// Silence is the answer of an older printer and, unless statusNasFalhas is set, of the three fault
// states; a paused printer does reply.
void SimuladorImpressora::respondeStatus(const Conexao& c) {
    if (opcoes_.semStatus)
        return;
    const bool emFalha = estado_ == Estado::SemEtiquetas || estado_ == Estado::CabecaAberta || estado_ == Estado::RibbonEsgotado;
    if (emFalha && !opcoes_.statusNasFalhas)
        return;
    // Looks at every connection, not only the asking one: the flag says that some label is half
    // received in the printer as a whole.
    bool parcial = false;
    for (const Conexao& outra : std::as_const(conexoes_))
        parcial = parcial || outra.inicio >= 0;
    const int formatos = int(buffer_.size());
    // The label length is in dots, 152.4 mm at 8 a mm giving 1219. The buffer count has three
    // digits here: 1200 labels are sent as 999 with the flag after it set, while the second string
    // carries 00001200.
    const QByteArray s1 = QStringLiteral("030,%1,%2,%3,%4,%5,0,%6,000,0,0,0")
                              .arg(estado_ == Estado::SemEtiquetas ? 1 : 0)
                              .arg(estado_ == Estado::Pausa ? 1 : 0)
                              .arg(int(opcoes_.alturaMm * opcoes_.dpmm), 4, 10, QLatin1Char('0'))
                              .arg(qMin(formatos, 999), 3, 10, QLatin1Char('0'))
                              .arg(formatos >= 999 ? 1 : 0)
                              .arg(parcial ? 1 : 0)
                              .toLatin1();
    const QByteArray s2 = QStringLiteral("001,0,%1,%2,0,2,6,0,%3,1,000")
                              .arg(estado_ == Estado::CabecaAberta ? 1 : 0)
                              .arg(estado_ == Estado::RibbonEsgotado ? 1 : 0)
                              .arg(formatos, 8, 10, QLatin1Char('0'))
                              .toLatin1();
    // Each of the three strings is framed by STX and ETX and ends in CR LF. The last literal is
    // split before "1234" because a hex escape swallows all hex digits that follow it.
    const QByteArray resposta = "\x02" + s1 + "\x03\r\n\x02" + s2 + "\x03\r\n\x02" + "1234,0\x03\r\n";
    // A few dozen bytes: the socket's buffer takes them.
    ::send(c.fd, resposta.constData(), size_t(resposta.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Empties the buffer for the jobs of every connection, not only the one that sent the command. A
// label still being received is not in buffer_ yet and is left alone.
void SimuladorImpressora::cancelaTudo() {
    const QList<Formato> cancelados = buffer_;
    buffer_.clear();
    for (const Formato& f : cancelados) {
        saida(QStringLiteral("cancelled job %1 label %2").arg(f.trabalho).arg(f.etiqueta));
        if (--naFila_[f.trabalho] == 0)
            trabalhoConcluido(f.trabalho);
    }
}

// Labels come out while the printer is ready: all at once without a drain speed.
void SimuladorImpressora::esvazia() {
    if (estado_ != Estado::Pronta || buffer_.isEmpty())
        return;
    if (!dreno_) {
        while (!buffer_.isEmpty())
            saiEtiqueta();
    } else if (!dreno_->isActive()) {
        // Starting a running timer begins its interval anew, so labels arriving faster than the
        // interval would keep the drain from ever firing.
        dreno_->start();
    }
}

// Takes out the oldest label. When nothing may come out it stops the timer, which esvazia starts
// again after a new label or a change of state.
void SimuladorImpressora::saiEtiqueta() {
    if (estado_ != Estado::Pronta || buffer_.isEmpty()) {
        if (dreno_)
            dreno_->stop();
        return;
    }
    const Formato f = buffer_.takeFirst();
    QFile lista(pasta_ + QStringLiteral("/printed.txt"));
    if (lista.open(QIODevice::WriteOnly | QIODevice::Append))
        lista.write(QStringLiteral("%1\t%2.zpl\t%3\n")
                        .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), nomeTrabalho(f.trabalho))
                        .arg(f.etiqueta)
                        .toUtf8());
    // The graphics memory as it stands now is put before the label, so that a ^XG in it finds what
    // it recalls.
    if (preview_)
        preview_->desenhaEtiqueta(f.trabalho, f.etiqueta, baseTrabalho(f.trabalho), memoriaGraficos() + f.zpl);
    if (--naFila_[f.trabalho] == 0)
        trabalhoConcluido(f.trabalho);
}

// A job whose connection ended and whose labels all came out or were cancelled.
void SimuladorImpressora::trabalhoConcluido(int numero) {
    // The two conditions can come true in either order. With an instant drain naFila_ drops to 0
    // after each batch while the sender is still writing, and only encerrados_ keeps the job open.
    if (!encerrados_.contains(numero) || naFila_.value(numero) > 0)
        return;
    // Both records go before the end is told, so a later call for the same number returns above
    // and the job is closed once.
    encerrados_.remove(numero);
    naFila_.remove(numero);
    if (preview_)
        preview_->fechaTrabalho(numero);
}

void SimuladorImpressora::encerra(int fd, bool reset) {
    Conexao c = conexoes_.take(fd);
    // Switched off before the descriptor is closed, since its number can be given to a new
    // connection. Deletion is deferred because this runs inside the notifier's own signal.
    c.leitura->setEnabled(false);
    c.leitura->deleteLater();
    // A tilde at the very end was no command.
    if (!c.pendente.isEmpty())
        dadosDoTrabalho(c, std::exchange(c.pendente, {}));
    // A connection cut before its first data byte still gets a number, and with it an empty job
    // file and an index line marked "reset".
    if (reset && c.numero == 0)
        c.numero = ++ultimo_;
    bool guardado = false;
    if (c.numero > 0)
        guardado = guarda(c.numero, c.dados, c.par, reset ? QStringLiteral("reset") : QString());
    else if (!c.comandos)
        saida(QStringLiteral("connection from %1 closed without data").arg(c.par));
    if (reset) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    // Stored first, closed after: the sender's end of job means the label is kept. A
    // printer that keeps its connections open holds them until it stops.
    if (opcoes_.mantemAberta && !reset)
        parados_ << fd;
    else
        ::close(fd);
    // Graphics of a job that was cut may be incomplete, so they are not taken. This comes before
    // trabalhoConcluido, because a graphics-only job has to queue its pictures before
    // fechaTrabalho is called.
    if (guardado && !reset)
        guardaGraficos(c.numero, c.dados);
    if (guardado) {
        encerrados_.insert(c.numero);
        trabalhoConcluido(c.numero);
    }
}

// Graphics (~DG) stay in the printer's memory for the labels that recall them (^XG);
// a job of graphics alone gets a picture of each.
void SimuladorImpressora::guardaGraficos(int numero, const QByteArray& dados) {
    const QList<GraficoRecebido> graficos = graficosRecebidos(dados);
    for (const GraficoRecebido& g : graficos) {
        // A later graphic of the same name replaces the earlier one, whichever job sent it.
        graficos_.insert(g.nome, g.comando);
        saida(QStringLiteral("graphic %1: %2 bytes, %3 x %4 dots (job %5)")
                  .arg(g.nome)
                  .arg(g.bytes)
                  .arg(g.bytesLinha * 8)
                  .arg(g.bytesLinha > 0 ? g.bytes / g.bytesLinha : 0)
                  .arg(numero));
    }
    // Jobs with labels get their pictures from saiEtiqueta as the labels come out.
    if (!preview_ || graficos.isEmpty() || !cortaEtiquetas(dados).isEmpty())
        return;
    int k = 0;
    for (const GraficoRecebido& g : graficos) {
        // Leaves 20 dots on each side, matching the ^FO20,20 below: 10 bytes a row are 80 dots, so
        // the picture is 120 wide.
        const int largura = g.bytesLinha * 8 + 40;
        const int altura = (g.bytesLinha > 0 ? g.bytes / g.bytesLinha : 0) + 40;
        const QByteArray zpl = QStringLiteral("^XA^PW%1^LL%2^FO20,20^XG%3,1,1^FS^XZ").arg(largura).arg(altura).arg(g.nome).toLatin1();
        // Numbering starts at 1, since a PreviewZpl request with label 0 closes the job.
        preview_->desenhaEtiqueta(numero, ++k, baseTrabalho(numero), memoriaGraficos() + zpl);
    }
}

QByteArray SimuladorImpressora::memoriaGraficos() const {
    QByteArray memoria;
    for (const QByteArray& comando : std::as_const(graficos_))
        memoria += comando;
    return memoria;
}

QString SimuladorImpressora::baseTrabalho(int numero) const { return pasta_ + QLatin1Char('/') + nomeTrabalho(numero); }

// A false return means that no index line was written, and encerra then neither takes the graphics
// nor marks the job as ended.
bool SimuladorImpressora::guarda(int numero, const QByteArray& dados, const QString& par, const QString& nota) {
    const QString nome = nomeTrabalho(numero) + QStringLiteral(".zpl");
    const QString caminho = pasta_ + QLatin1Char('/') + nome;
    // Written aside and renamed: whoever watches the folder never sees half a job. Not
    // synced to disk: a test printer needs no more, and a sync per job costs
    // milliseconds.
    QFile f(caminho + QStringLiteral(".part"));
    // QFile buffers its writes, so a full disk may show only at the flush; all three results have
    // to be good before the rename.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush()) {
        std::fprintf(stderr, "printer-sim: cannot store %s: %s\n", qPrintable(caminho), qPrintable(f.errorString()));
        f.remove();
        return false;
    }
    f.close();
    // rename replaces an existing file in one step, where QFile::rename would refuse to.
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(caminho).constData()) != 0) {
        std::fprintf(stderr, "printer-sim: cannot store %s: %s\n", qPrintable(caminho), std::strerror(errno));
        return false;
    }
    // Written after the rename, so a job listed here already has its file. Failing to open the
    // index does not fail the job.
    QFile indice(pasta_ + QStringLiteral("/index.txt"));
    if (indice.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString linha = QStringLiteral("%1\t%2\t%3\t%4").arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), par)
                            .arg(dados.size())
                            .arg(nome);
        if (!nota.isEmpty())
            linha += QLatin1Char('\t') + nota;
        indice.write(linha.toUtf8() + '\n');
    }
    saida(QStringLiteral("job %1: %2 bytes from %3 -> %4%5")
              .arg(numero)
              .arg(dados.size())
              .arg(par, caminho, nota.isEmpty() ? QString() : QStringLiteral(" (") + nota + QLatin1Char(')')));
    return true;
}

void SimuladorImpressora::mudaEstado(Estado estado) {
    if (estado_ != estado) {
        estado_ = estado;
        saida(QStringLiteral("state %1").arg(nomeDoEstado(estado)));
    }
    // Called even without a change of state. Leaving the ready state needs no call to stop the
    // timer: its next tick finds the state and stops it.
    esvazia();
}

namespace {
// One table serves both directions, so a name accepted as a command is also the name reported. A
// new Estado needs a row here, or nomeDoEstado gives an empty string for it.
const QList<QPair<QString, SimuladorImpressora::Estado>>& nomesDosEstados() {
    using E = SimuladorImpressora::Estado;
    static const QList<QPair<QString, E>> nomes = {
        {QStringLiteral("ready"), E::Pronta},         {QStringLiteral("paper-out"), E::SemEtiquetas},
        {QStringLiteral("pause"), E::Pausa},          {QStringLiteral("head-open"), E::CabecaAberta},
        {QStringLiteral("ribbon-out"), E::RibbonEsgotado},
    };
    return nomes;
}
}  // namespace

std::optional<SimuladorImpressora::Estado> SimuladorImpressora::estadoDoNome(const QString& nome) {
    for (const auto& [n, e] : nomesDosEstados())
        if (n == nome)
            return e;
    return std::nullopt;
}

QString SimuladorImpressora::nomeDoEstado(Estado estado) {
    for (const auto& [n, e] : nomesDosEstados())
        if (e == estado)
            return n;
    return {};
}

// One command a line: a state name, or "state" to ask; the answer is "state <name>"
// or "error: ...".
void SimuladorImpressora::comandoControle() {
    while (QLocalSocket* s = controle_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // An incomplete line stays in the socket until its end arrives, and several lines that
            // came together each get their own answer.
            while (s->canReadLine()) {
                const QString linha = QString::fromUtf8(s->readLine()).trimmed();
                if (linha != QLatin1String("state")) {
                    const auto e = estadoDoNome(linha);
                    if (!e) {
                        s->write("error: unknown command " + linha.left(40).toUtf8() + "\n");
                        continue;
                    }
                    // Applied before the answer, so the reply below tells the new state.
                    mudaEstado(*e);
                }
                s->write("state " + nomeDoEstado(estado_).toUtf8() + "\n");
            }
        });
    }
}
