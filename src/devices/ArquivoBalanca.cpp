/*
 * Exchanges one weight line with another program through a text file, whose path is checked anew
 * in each call, with no handle kept open between calls.
 */
#include "devices/ArquivoBalanca.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace devices {

bool ArquivoBalanca::existe() const {
    return !caminho_.isEmpty() && QFileInfo(caminho_).isFile();
}

std::optional<QString> ArquivoBalanca::primeiraLinha() const {
    QFile f(caminho_);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray dados = f.read(LeituraMaxima);
    // An empty file is no error and gives an empty line; only a failed read gives no value.
    if (dados.isNull() && f.error() != QFileDevice::NoError)
        return std::nullopt;
    qsizetype fim = dados.indexOf('\n');
    QByteArray linha = fim >= 0 ? dados.left(fim) : dados;
    if (linha.endsWith('\r'))
        linha.chop(1);
    return QString::fromLatin1(linha);
}

bool ArquivoBalanca::apaga(int tentativas) const {
    for (int i = 0; i < qMax(1, tentativas); ++i) {
        // A file already missing counts as deleted.
        if (!QFile::exists(caminho_) || QFile::remove(caminho_))
            return true;
    }
    return false;
}

bool ArquivoBalanca::escreve(const QString& linha) const {
    QSaveFile f(caminho_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(linha.toLatin1());
    f.write("\r\n");
    // commit() also fails after a failed write, so the writes need no check.
    return f.commit();
}

}  // namespace devices
