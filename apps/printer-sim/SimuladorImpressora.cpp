#include "SimuladorImpressora.h"

#include "PreviewZpl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void saida(const QString& linha) {
    std::printf("%s\n", qPrintable(linha));
    std::fflush(stdout);
}

QString nomeTrabalho(int n) { return QStringLiteral("job-%1").arg(n, 6, 10, QLatin1Char('0')); }

// Small buffers make a printer that stops reading show up early for the sender.
constexpr int kBufferParado = 4096;

}  // namespace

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
        etiquetas << trabalho.mid(inicio, fim + 3 - inicio);
        de = fim + 3;
    }
    return etiquetas;
}

SimuladorImpressora::SimuladorImpressora(Opcoes opcoes, QObject* parent) : QObject(parent), opcoes_(std::move(opcoes)) {}

SimuladorImpressora::~SimuladorImpressora() {
    for (auto it = conexoes_.begin(); it != conexoes_.end(); ++it)
        ::close(it->fd);
    for (int fd : std::as_const(parados_))
        ::close(fd);
    if (escuta_ >= 0)
        ::close(escuta_);
}

bool SimuladorImpressora::iniciar(QString& erro) {
    QDir dir(opcoes_.pasta);
    if (!dir.mkpath(QStringLiteral("."))) {
        erro = QStringLiteral("cannot create the folder %1").arg(opcoes_.pasta);
        return false;
    }
    pasta_ = dir.absolutePath();
    // Numbers go on from the jobs already in the folder.
    static const QRegularExpression nome(QStringLiteral("^job-(\\d{6})\\.zpl$"));
    for (const QString& f : dir.entryList({QStringLiteral("job-*.zpl")}, QDir::Files)) {
        const auto m = nome.match(f);
        if (m.hasMatch())
            ultimo_ = qMax(ultimo_, m.captured(1).toInt());
    }

    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (escuta_ < 0) {
        erro = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int um = 1;
    ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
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
    return true;
}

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
            parados_ << fd;
            saida(QStringLiteral("connection from %1 is not read").arg(par));
            continue;
        }
        Conexao c;
        c.fd = fd;
        c.par = par;
        c.leitura = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c.leitura, &QSocketNotifier::activated, this, [this, fd] { le(fd); });
        conexoes_.insert(fd, c);
    }
}

void SimuladorImpressora::le(int fd) {
    auto it = conexoes_.find(fd);
    if (it == conexoes_.end())
        return;
    char buf[65536];
    for (;;) {
        size_t quer = sizeof buf;
        if (opcoes_.resetApos >= 0)
            quer = size_t(qMin<qint64>(qint64(quer), opcoes_.resetApos - it->dados.size()));
        if (quer == 0) {
            encerra(fd, true);
            return;
        }
        const ssize_t n = ::recv(fd, buf, quer, 0);
        if (n > 0) {
            it->dados.append(buf, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // End of the job (or the sender gave up with a reset).
        encerra(fd, false);
        return;
    }
}

void SimuladorImpressora::encerra(int fd, bool reset) {
    Conexao c = conexoes_.take(fd);
    c.leitura->setEnabled(false);
    c.leitura->deleteLater();
    int numero = 0;
    if (!c.dados.isEmpty() || reset)
        numero = guarda(c.dados, c.par, reset ? QStringLiteral("reset") : QString());
    else
        saida(QStringLiteral("connection from %1 closed without data").arg(c.par));
    if (reset) {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    // Stored first, closed after: the sender's end of job means the label is kept. A
    // printer that keeps its connections open holds them until it stops.
    if (opcoes_.mantemAberta && !reset)
        parados_ << fd;
    else
        ::close(fd);
    if (numero > 0 && preview_ && !reset)
        preview_->desenha(numero, pasta_ + QLatin1Char('/') + nomeTrabalho(numero), cortaEtiquetas(c.dados));
}

int SimuladorImpressora::guarda(const QByteArray& dados, const QString& par, const QString& nota) {
    const int numero = ++ultimo_;
    const QString nome = nomeTrabalho(numero) + QStringLiteral(".zpl");
    const QString caminho = pasta_ + QLatin1Char('/') + nome;
    // Written aside and renamed: whoever watches the folder never sees half a job. Not
    // synced to disk: a test printer needs no more, and a sync per job costs
    // milliseconds.
    QFile f(caminho + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush()) {
        std::fprintf(stderr, "printer-sim: cannot store %s: %s\n", qPrintable(caminho), qPrintable(f.errorString()));
        f.remove();
        return 0;
    }
    f.close();
    if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(caminho).constData()) != 0) {
        std::fprintf(stderr, "printer-sim: cannot store %s: %s\n", qPrintable(caminho), std::strerror(errno));
        return 0;
    }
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
    return numero;
}
