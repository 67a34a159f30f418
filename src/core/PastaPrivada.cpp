/*
 * Finds or creates folders for the station's files and refuses those that other accounts could
 * tamper with. PastaPrivada inspects the path, creates the folder when it is absent, and then puts
 * new and existing folders through the same checks. PastaTemporariaDoUsuario picks a base folder
 * and falls back on PastaPrivada when that base is not the user's own.
 */
#include "core/PastaPrivada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

QString motivo(const QString& pasta, const QString& porque) {
    return QStringLiteral("A pasta %1 não pode ser usada pela estação: %2.").arg(pasta, porque);
}

}  // namespace

QString PastaPrivada(const QString& caminho) {
    // Cleaning also drops a trailing slash; with one, lstat would follow a link instead of
    // describing it.
    const QString pasta = QDir::cleanPath(caminho);
    const QByteArray nativo = QFile::encodeName(pasta);
    struct stat st {};
    if (lstat(nativo.constData(), &st) != 0) {
        if (errno != ENOENT)
            throw PastaInsegura(motivo(pasta, QString::fromLocal8Bit(std::strerror(errno))));
        const QString pai = QFileInfo(pasta).path();
        if (pai != pasta && !QFileInfo::exists(pai))
            QDir().mkpath(pai);
        // EEXIST is accepted because another process may create the folder after the first lstat.
        // The second lstat then reads what is really there, and the checks below judge it.
        if (mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
            throw PastaInsegura(motivo(pasta, QString::fromLocal8Bit(std::strerror(errno))));
        if (lstat(nativo.constData(), &st) != 0)
            throw PastaInsegura(motivo(pasta, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // lstat: a link planted in the folder's place is refused, not followed.
    if (!S_ISDIR(st.st_mode))
        throw PastaInsegura(motivo(pasta, QStringLiteral("não é uma pasta")));
    if (st.st_uid != geteuid())
        throw PastaInsegura(motivo(pasta, QStringLiteral("pertence a outro usuário (uid %1)").arg(st.st_uid)));
    // Mode 0775 is refused for its group write bit, while 0700 passes.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw PastaInsegura(motivo(pasta, QStringLiteral("outros usuários podem gravar nela")));
    return pasta;
}

QString PastaTemporariaDoUsuario() {
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty())
        base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QDir::tempPath();
    // A folder of this user's own is used as it is; a shared one (/tmp) gets a
    // folder of the user's inside it.
    struct stat st {};
    const QByteArray nativo = QFile::encodeName(base);
    if (lstat(nativo.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        !(st.st_mode & (S_IWGRP | S_IWOTH)))
        return QDir::cleanPath(base);
    // For uid 1000 and base /tmp this gives /tmp/kaldo-1000.
    return PastaPrivada(QDir(base).filePath(QStringLiteral("kaldo-%1").arg(geteuid())));
}

}  // namespace core
