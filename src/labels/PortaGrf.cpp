/*
 * Keeps the chosen printer port as one line of text in a per-user configuration folder. Each call
 * works out the path afresh, so no state is shared between calls except the file itself. grava()
 * secures the folder before it replaces the file, and le() reads the first line back and hands it
 * to portaDaLinha(). A missing file makes le() raise like an unreadable one, so existe() tells the
 * two apart.
 */
#include "labels/PortaGrf.h"

#include "labels/ImpressoraSaida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace labels {

namespace {

const QString kNomeArquivo = QStringLiteral("PORT.INI");
const QString kCabecalho = QStringLiteral("[PORTA] ");

QString erroArquivo(const QString& motivo) {
    return QStringLiteral("Não foi possível gravar a porta de impressão em \"%1\": %2").arg(PortaGrf::caminho(), motivo);
}

// Made when missing; a folder of someone else is not used, one open to others is closed.
void preparaPasta(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        throw ImpressoraErro(erroArquivo(QStringLiteral("a pasta não pôde ser criada.")));
    const QByteArray p = QFile::encodeName(pasta);
    struct stat st {};
    // lstat does not follow a symbolic link in the last path component, so a link fails the
    // directory test below instead of passing on its target's owner.
    if (::lstat(p.constData(), &st) != 0)
        throw ImpressoraErro(erroArquivo(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw ImpressoraErro(erroArquivo(QStringLiteral("a pasta pertence a outro usuário.")));
    // Any group or other bit counts: 0755 & 077 is 055, so the folder becomes 0700; one already at
    // 0700 is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        throw ImpressoraErro(erroArquivo(QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

QString PortaGrf::pasta() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("kaldo-station/grf"));
}

QString PortaGrf::caminho() { return QDir(pasta()).filePath(kNomeArquivo); }

bool PortaGrf::existe() { return QFileInfo(caminho()).isFile(); }

// Cuts the seven characters of "[PORTA]" without checking them, and trimming takes the space:
// "[PORTA] LPT1" gives "LPT1". A shorter line gives an empty port.
QString PortaGrf::portaDaLinha(const QString& linha) { return linha.mid(7).trimmed(); }

QString PortaGrf::le() {
    QFile f(caminho());
    if (!f.open(QIODevice::ReadOnly))
        throw ImpressoraErro(
            QStringLiteral("Não foi possível ler a porta de impressão de \"%1\": %2").arg(caminho(), f.errorString()));
    QString linha = QString::fromUtf8(f.readLine());
    while (linha.endsWith(QLatin1Char('\n')) || linha.endsWith(QLatin1Char('\r')))
        linha.chop(1);
    return portaDaLinha(linha);
}

void PortaGrf::grava(const QString& porta) {
    preparaPasta(pasta());
    // Written aside and renamed over the old file: a failed write leaves the port that
    // was chosen before, never half a line.
    QSaveFile f(caminho());
    if (!f.open(QIODevice::WriteOnly))
        throw ImpressoraErro(erroArquivo(f.errorString()));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray linha = (kCabecalho + porta).toUtf8() + '\n';
    // A short write skips commit(), so the temporary file is discarded and the old one stays.
    if (f.write(linha) != linha.size() || !f.commit())
        throw ImpressoraErro(erroArquivo(f.errorString()));
}

}  // namespace labels
