/*
 * Writes barcode scans to the master side of a pseudo-terminal whose slave path a station opens
 * like a serial port. iniciar opens both ends and must succeed before envia has anywhere to write;
 * until then envia drops the code and still returns true. The destructor closes the ends that were
 * opened.
 */
#include "LeitorSimulado.h"

#include <cerrno>
#include <cstring>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

LeitorSimulado::~LeitorSimulado() {
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool LeitorSimulado::iniciar(QString& erro, QString& endereco) {
    char nome[128] = {};
    if (::openpty(&m_master, &m_slave, nome, nullptr, nullptr) != 0) {
        erro = QStringLiteral("no pseudo-terminal for the reader: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios t{};
    // Raw mode matters for the end character: a terminal's usual input settings would turn the CR
    // into LF.
    if (::tcgetattr(m_slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
    }
    endereco = QStringLiteral("PTY ") + QString::fromLocal8Bit(nome);
    return true;
}

bool LeitorSimulado::envia(const QString& codigo) {
    const QString limpo = codigo.trimmed();
    if (limpo.isEmpty() || m_master < 0)
        return true;
    const QByteArray pacote = limpo.toLatin1() + '\r';
    qsizetype feito = 0;
    // write may take only part of the packet, so feito marks where the next try goes on.
    while (feito < pacote.size()) {
        const ssize_t n = ::write(m_master, pacote.constData() + feito, size_t(pacote.size() - feito));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        feito += n;
    }
    return true;
}
