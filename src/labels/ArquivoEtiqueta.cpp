/*
 * Turns label lines into a Windows-1252 file in a folder private to the current user. reserva()
 * prepares the folder and picks a free name, grava() writes the file, and remove() deletes it only
 * after grava() was called on the same object. Trouble with the folder, the name or the writing is
 * raised as ErroLayout.
 */
#include "labels/ArquivoEtiqueta.h"

#include "labels/ParametrosEtiqueta.h"
#include "labels/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace labels {

namespace {

constexpr int kMaxTrocasNome = 11;
const QString kAbortado = QStringLiteral("Operation aborted");

QString erroPasta(const QString& pasta, const QString& motivo) {
    return QStringLiteral("Não foi possível usar a pasta de etiquetas \"%1\": %2").arg(pasta, motivo);
}

// The folder holds labels about to be printed: nobody else may read or swap them.
// It is made with mode 0700 at once; one that exists must be this user's own folder.
void preparaPasta(const QString& pasta) {
    const QByteArray p = QFile::encodeName(pasta);
    // EEXIST is let through because the folder stays behind from earlier labels; the checks below
    // then decide whether it may be used.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        throw ErroLayout(erroPasta(pasta, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link under this name fails S_ISDIR even when
    // it points to a folder.
    if (::lstat(p.constData(), &st) != 0)
        throw ErroLayout(erroPasta(pasta, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw ErroLayout(erroPasta(pasta, QStringLiteral("ela pertence a outro usuário.")));
    // 077 covers the group and other bits: an own folder found at 0755 is narrowed to 0700, one
    // already at 0700 is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        throw ErroLayout(erroPasta(pasta, QString::fromLocal8Bit(std::strerror(errno))));
}

// A folder that belongs to this user alone: its runtime folder when it has one.
bool pastaPropria(const QString& pasta) {
    struct stat st {};
    return !pasta.isEmpty() && ::stat(QFile::encodeName(pasta).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString nomeSeguro(const QString& numeroCaixa) {
    QString nome = numeroCaixa;
    for (QChar& c : nome) {
        const char16_t u = c.unicode();
        // Accented letters fall outside these ranges too: "12/A ç" becomes "12_A__". With "/" and
        // "." replaced, the number cannot lead out of the folder.
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            c = QLatin1Char('_');
    }
    return nome;
}

QString ArquivoEtiqueta::pasta() {
    // Every user of the machine gets a folder of their own: a shared fixed folder
    // would belong to whoever printed first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (pastaPropria(runtime))
        return QDir(runtime).filePath(QStringLiteral("kaldo-etiquetas"));
    QString base = QDir::tempPath();
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    return QDir(base).filePath(QStringLiteral("kaldo-etiquetas-%1").arg(::geteuid()));
}

ArquivoEtiqueta ArquivoEtiqueta::reserva(const QString& numeroCaixa, const std::function<QDateTime()>& agora) {
    const QString dir = pasta();
    preparaPasta(dir);
    const QString base = QStringLiteral("etiqueta_") + nomeSeguro(numeroCaixa);
    QString nome = base;
    int trocas = 0;
    while (QFileInfo::exists(QDir(dir).filePath(nome))) {
        if (trocas >= kMaxTrocasNome)
            throw ErroLayout(kAbortado);
        const QDateTime t = agora ? agora() : QDateTime::currentDateTime();
        // The time is put after base, not after the last name tried, so a second clash replaces
        // the time instead of adding another.
        nome = base + t.toString(QStringLiteral("ddMMyy_HH_mm_ss"));
        ++trocas;
    }
    return ArquivoEtiqueta(QDir(dir).filePath(nome));
}

QByteArray ArquivoEtiqueta::conteudo(const QStringList& linhas) {
    QByteArray dados;
    for (const QString& linha : linhas) {
        // The last line gets its CR LF as well; an empty list gives an empty file.
        dados += toWindows1252(linha);
        dados += "\r\n";
    }
    return dados;
}

void ArquivoEtiqueta::grava(const QStringList& linhas) {
    const QByteArray dados = conteudo(linhas);
    QFile f(m_caminho);
    // Set before opening, so that remove() also clears away a file that was created but only
    // partly written.
    m_gravado = true;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ErroLayout(QStringLiteral("Não foi possível criar o arquivo de impressão \"%1\": %2").arg(m_caminho, f.errorString()));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // flush() empties Qt's buffer here, so a write that fails late is still raised instead of
    // going unnoticed in close().
    if (f.write(dados) != dados.size() || !f.flush())
        throw ErroLayout(QStringLiteral("Não foi possível gravar o arquivo de impressão \"%1\": %2").arg(m_caminho, f.errorString()));
    f.close();
}

void ArquivoEtiqueta::remove() {
    if (m_gravado)
        QFile::remove(m_caminho);
    m_gravado = false;
}

}  // namespace labels
