/*
 * Plays weight readings as scale frames on a pseudo-terminal, on TCP connections or into a file. A
 * timer, or a request byte under the request protocol, makes proxima pick the reading that is due;
 * quadro turns it into bytes and envia sends them, while the file transport goes through
 * escreveArquivo. The script, the position in it and the current reading are shared: proxima steps
 * through them and entradaAoVivo replaces them. iniciar has to come first, and an event loop must
 * run, since frames go out from signal handlers.
 */
#include "SimuladorBalanca.h"

#include "devices/ArquivoBalanca.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace devices;

// Returns nothing both for a blank line and for a bad one; erro tells them apart, as it stays
// empty for the blank. "12.345 s x5 # full" loses its comment and gives 12.345, stable, 5 frames.
// Words may come in any order after the weight, and the last one of a kind wins. The decimal mark
// is a point, so "12,3" is refused.
std::optional<LeituraSimulada> interpretaLinha(const QString& linha, QString& erro) {
    erro.clear();
    QString t = linha;
    const qsizetype comentario = t.indexOf(QLatin1Char('#'));
    if (comentario >= 0)
        t.truncate(comentario);
    const QStringList partes = t.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return std::nullopt;
    LeituraSimulada l;
    bool ok = false;
    l.peso = partes.at(0).toDouble(&ok);
    if (!ok) {
        erro = QStringLiteral("not a weight: \"%1\"").arg(partes.at(0));
        return std::nullopt;
    }
    for (int i = 1; i < partes.size(); ++i) {
        const QString p = partes.at(i).toLower();
        if (p == QLatin1String("s") || p == QLatin1String("stable")) {
            l.estavel = true;
        } else if (p == QLatin1String("m") || p == QLatin1String("osc") || p == QLatin1String("oscillating")) {
            l.estavel = false;
        } else if (p.startsWith(QLatin1Char('x'))) {
            const int n = p.mid(1).toInt(&ok);
            // Zero is refused because a count of 0 inside the program means "held until another
            // reading".
            if (!ok || n < 1 || n > 1000000) {
                erro = QStringLiteral("bad repeat count: \"%1\"").arg(partes.at(i));
                return std::nullopt;
            }
            l.vezes = n;
        } else {
            erro = QStringLiteral("unknown word: \"%1\"").arg(partes.at(i));
            return std::nullopt;
        }
    }
    return l;
}

// A line that doesn't start with the word "box" gives nothing and leaves erro empty; a malformed
// box fills erro. Only two words, or four with "hold" third, are accepted, so "box 10 hold" is an
// error.
std::optional<QList<LeituraSimulada>> interpretaCaixa(const QString& linha, int numero, QString& erro) {
    erro.clear();
    const QStringList partes = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (partes.isEmpty() || partes.first().toLower() != QLatin1String("box"))
        return std::nullopt;
    bool ok = false;
    const double peso = partes.size() > 1 ? partes.at(1).toDouble(&ok) : 0;
    if (!ok || peso <= 0) {
        erro = QStringLiteral("box needs a weight above 0: \"%1\"").arg(linha.trimmed());
        return std::nullopt;
    }
    int espera = 15;
    if (partes.size() == 4 && partes.at(2).toLower() == QLatin1String("hold")) {
        espera = partes.at(3).toInt(&ok);
        if (!ok || espera < 0 || espera > 1000000) {
            erro = QStringLiteral("bad hold: \"%1\"").arg(partes.at(3));
            return std::nullopt;
        }
    } else if (partes.size() != 2) {
        erro = QStringLiteral("box <kg> [hold N]: \"%1\"").arg(linha.trimmed());
        return std::nullopt;
    }
    // Traced for "box 10": moving frames of 3.5, 8, 10.4 and 9.9, then 10.000 stable for 15
    // frames, then a stable zero. The zero has a count of 0, so the empty scale stays until the
    // next line. With "hold 0" the loaded weight itself is the held last entry and no "off"
    // follows.
    const QString kg = QString::number(peso, 'f', 3);
    // The needle swings past the weight before it settles.
    QList<LeituraSimulada> l{{peso * 0.35, false, 1, {}}, {peso * 0.8, false, 1, {}}, {peso * 1.04, false, 1, {}},
                             {peso * 0.99, false, 1, {}}};
    l.append({peso, true, espera, QStringLiteral("box %1 stable %2").arg(numero).arg(kg)});
    if (espera > 0)
        l.append({0, true, 0, QStringLiteral("box %1 off").arg(numero)});
    else
        l.last().vezes = 0;
    return l;
}

SimuladorBalanca::SimuladorBalanca(Opcoes opcoes, QList<LeituraSimulada> roteiro, QObject* parent)
    : QObject(parent), opcoes_(std::move(opcoes)), roteiro_(std::move(roteiro)) {
    // restantes_ starts at the full count of the first line, which is how proxima knows that
    // line's first frame.
    if (!roteiro_.isEmpty())
        restantes_ = roteiro_.first().vezes;
    else
        atual_ = LeituraSimulada{0, true, 0};  // an empty scale until something is typed
}

SimuladorBalanca::~SimuladorBalanca() {
    if (mestre_ >= 0)
        ::close(mestre_);
    if (escravo_ >= 0)
        ::close(escravo_);
}

bool SimuladorBalanca::iniciar(QString& erro, QString& endereco) {
    switch (opcoes_.transporte) {
    case Transporte::Pty: {
        char nome[256] = {};
        if (::openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0) {
            erro = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // Raw line, so the frames arrive byte for byte; the slave stays open here so
        // the line survives the station closing and reopening its port.
        termios tio{};
        if (::tcgetattr(escravo_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(escravo_, TCSANOW, &tio);
        }
        ::fcntl(mestre_, F_SETFL, ::fcntl(mestre_, F_GETFL) | O_NONBLOCK);
        // Input is read under each protocol, even where recebido ignores it; unread bytes would
        // keep the notifier firing.
        notificador_ = new QSocketNotifier(mestre_, QSocketNotifier::Read, this);
        connect(notificador_, &QSocketNotifier::activated, this, [this] {
            char buf[512];
            const ssize_t n = ::read(mestre_, buf, sizeof buf);
            if (n > 0)
                recebido(QByteArray(buf, int(n)), nullptr);
        });
        endereco = QStringLiteral("PTY %1").arg(QString::fromLocal8Bit(nome));
        break;
    }
    case Transporte::Tcp: {
        servidor_ = new QTcpServer(this);
        if (!servidor_->listen(QHostAddress::LocalHost, opcoes_.porta)) {
            erro = QStringLiteral("cannot listen on port %1: %2").arg(opcoes_.porta).arg(servidor_->errorString());
            return false;
        }
        connect(servidor_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting clients, hence the loop.
            while (QTcpSocket* s = servidor_->nextPendingConnection()) {
                clientes_.append(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { recebido(s->readAll(), s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    // The socket leaves the list first, so envia can't write to it once it is
                    // gone. deleteLater is needed because this runs inside the socket's own
                    // signal.
                    clientes_.removeAll(s);
                    s->deleteLater();
                });
            }
        });
        // Asks the server for its port, since with porta 0 the system has chosen one.
        endereco = QStringLiteral("TCP 127.0.0.1:%1").arg(servidor_->serverPort());
        break;
    }
    case Transporte::Arquivo:
        if (opcoes_.arquivo.isEmpty()) {
            erro = QStringLiteral("the file protocol needs --file PATH");
            return false;
        }
        endereco = QStringLiteral("FILE %1").arg(opcoes_.arquivo);
        break;
    }
    // A request scale gets no timer: it speaks only when recebido finds the request character. For
    // the others an interval of 0 or less becomes 1 ms.
    if (opcoes_.protocolo != ProtocoloBalanca::Pedido) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &SimuladorBalanca::tique);
        timer_->start(qMax(1, opcoes_.intervaloMs));
    }
    return true;
}

// Gives the reading for the next frame and uses up one of its repeats, so call it once per frame
// sent. With "5 x2" then "7 x1" the calls give 5, 5, 7, and after that 7 again. It returns nothing
// only when the script has ended and the program is to quit.
std::optional<LeituraSimulada> SimuladorBalanca::proxima() {
    if (indice_ < roteiro_.size()) {
        atual_ = roteiro_.at(indice_);
        // The count is still full only at an entry's first frame: an entry of 15 is announced at
        // 15 and not at 14.
        if (!atual_->aviso.isEmpty() && restantes_ == qMax(1, atual_->vezes)) {
            std::printf("%s %s\n", qPrintable(atual_->aviso),
                        qPrintable(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)));
            std::fflush(stdout);
        }
        if (atual_->vezes == 0) {
            // Held until the next line.
            atual_->aviso.clear();
            // A held entry never counts down, so its notice must be wiped from the script too, or
            // it would be printed at each frame.
            roteiro_[indice_].aviso.clear();
            return atual_;
        }
        if (--restantes_ <= 0) {
            ++indice_;
            if (indice_ < roteiro_.size())
                restantes_ = qMax(1, roteiro_.at(indice_).vezes);
        }
        return atual_;
    }
    // A count of 0 marks a typed reading, which stays on the scale even with sairNoFim. Otherwise
    // the quit waits one interval after this call, and no further frame is made.
    if (opcoes_.sairNoFim && !roteiro_.isEmpty() && atual_ && atual_->vezes != 0) {
        QTimer::singleShot(opcoes_.intervaloMs, this, &SimuladorBalanca::terminou);
        return std::nullopt;
    }
    return atual_;  // the last reading stays on the scale
}

QByteArray SimuladorBalanca::quadro(const LeituraSimulada& l) {
    double peso = l.peso;
    // The remainder runs through -1, 0 and +1: an oscillating 12.3 with 0.005 goes out as 12.295,
    // 12.300, 12.305 or in a later turn of that cycle, as quadros_ counts stable frames as well.
    if (!l.estavel && opcoes_.oscilacao != 0)
        peso += opcoes_.oscilacao * double(int(quadros_ % 3) - 1);  // a needle that will not settle
    ++quadros_;
    if (opcoes_.transporte == Transporte::Tcp)
        return QuadroBalanca::rede(opcoes_.cfg, opcoes_.protocolo, peso, l.estavel);
    return QuadroBalanca::serial(opcoes_.cfg, opcoes_.protocolo, peso, l.estavel);
}

void SimuladorBalanca::tique() {
    if (opcoes_.transporte == Transporte::Arquivo) {
        escreveArquivo();
        return;
    }
    if (const auto l = proxima())
        envia(quadro(*l));
}

void SimuladorBalanca::escreveArquivo() {
    // The station deletes the file once it took the reading; write the next one then.
    ArquivoBalanca arquivo(opcoes_.arquivo);
    // Leaving before proxima is called keeps the script in place, so in file mode "x5" means five
    // files taken, not five timer ticks.
    if (arquivo.existe())
        return;
    if (const auto l = proxima()) {
        const QString linha = QuadroBalanca::linhaArquivo(opcoes_.cfg.Balanca, l->peso, opcoes_.origem);
        if (!arquivo.escreve(linha))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(opcoes_.arquivo));
        else if (opcoes_.verboso)
            std::fprintf(stderr, "file: %s\n", qPrintable(linha));
    }
}

void SimuladorBalanca::envia(const QByteArray& bytes, QTcpSocket* so) {
    if (opcoes_.verboso)
        std::fprintf(stderr, "frame: %s\n", bytes.toPercentEncoding(" .,:-[]").constData());
    if (mestre_ >= 0) {
        // Nobody reading: drop the frame rather than block (a real scale does too).
        const ssize_t n = ::write(mestre_, bytes.constData(), size_t(bytes.size()));
        (void)n;
    }
    // Without so the frame goes to all clients; with it, only to the one that asked. On a
    // pseudo-terminal the list is empty, and on TCP mestre_ stays -1, so one function serves both.
    for (QTcpSocket* c : std::as_const(clientes_))
        if (!so || c == so)
            c->write(bytes);
}

void SimuladorBalanca::recebido(const QByteArray& bytes, QTcpSocket* de) {
    if (opcoes_.protocolo != ProtocoloBalanca::Pedido)
        return;
    const char pedido = char(opcoes_.cfg.ComandoLeituraPrix);
    // Each request character takes one reading from the script, so two of them in one read give
    // two frames. Other bytes are skipped.
    for (char c : bytes) {
        if (c != pedido)
            continue;
        if (const auto l = proxima())
            envia(quadro(*l), de);
    }
}

void SimuladorBalanca::entradaAoVivo(const QString& linha) {
    const QString t = linha.trimmed().toLower();
    if (t == QLatin1String("q") || t == QLatin1String("quit")) {
        emit terminou();
        return;
    }
    // Keeps the weight and changes only its state. Before a script's first frame there is no
    // current reading, so the default of 0 kg is used. Moving indice_ to the end drops what is
    // left of the script.
    if (t == QLatin1String("s") || t == QLatin1String("m")) {
        LeituraSimulada l = atual_.value_or(LeituraSimulada{});
        l.estavel = t == QLatin1String("s");
        l.vezes = 0;
        atual_ = l;
        indice_ = int(roteiro_.size());
        return;
    }
    QString erro;
    if (t.startsWith(QLatin1String("box"))) {
        // The box gets the next number, but caixas_ goes up only once the line is accepted, so a
        // mistyped box leaves no gap. The box then takes the place of the whole script and starts
        // at its first entry.
        const auto caixa = interpretaCaixa(linha, caixas_ + 1, erro);
        if (!caixa) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return;
        }
        ++caixas_;
        roteiro_ = *caixa;
        indice_ = 0;
        restantes_ = qMax(1, roteiro_.first().vezes);
        return;
    }
    auto l = interpretaLinha(linha, erro);
    if (!l) {
        if (!erro.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(erro));
        return;
    }
    // Typed readings stay on the scale until the next one; the script is over.
    l->vezes = 0;
    atual_ = l;
    indice_ = int(roteiro_.size());
}
