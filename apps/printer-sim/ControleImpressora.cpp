/*
 * Makes or finds the folder for the control socket, checks it and returns the socket's path inside
 * it; no socket is created here. mkdir may find the folder already there, so the lstat check runs
 * in both cases.
 */
#include "ControleImpressora.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

QString socketControlePadrao(QString* erro) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString pasta = !runtime.isEmpty() && QDir(runtime).exists() ? runtime + QStringLiteral("/kaldo")
                                                                       : QStringLiteral("/tmp/kaldo-%1").arg(::getuid());
    const QByteArray p = QFile::encodeName(pasta);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        if (erro)
            *erro = QStringLiteral("%1: %2").arg(pasta, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Someone else's folder, or a link planted in /tmp, is never used.
    struct stat st {};
    // Any permission bit for group or others refuses the folder: 0750 & 077 gives 050, not 0.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        if (erro)
            *erro = QStringLiteral("%1 is not a folder private to this user").arg(pasta);
        return {};
    }
    return pasta + QStringLiteral("/printer-sim.sock");
}
