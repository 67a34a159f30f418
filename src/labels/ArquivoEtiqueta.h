#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace labels {

// The temporary file a field layout is rendered into before it goes to the printer:
// "etiqueta_" + box number in a folder of the user's own ("kaldo-etiquetas" in the
// user's runtime folder, else "kaldo-etiquetas-<uid>" in the temporary folder),
// created with mode 0700 when missing.
class ArquivoEtiqueta {
public:
    // The file name for a box. A name in use gets the time ("DDMMYY_HH_NN_SS")
    // appended; after 11 such changes the name is still taken and ErroLayout
    // "Operation aborted" is raised. Letters, digits, "-" and "_" of the box number
    // are kept, any other character becomes "_". Raises ErroLayout when the folder
    // cannot be made or belongs to someone else.
    static ArquivoEtiqueta reserva(const QString& numeroCaixa, const std::function<QDateTime()>& agora);

    // The folder the files go to.
    static QString pasta();

    // What the file holds for these lines: each in the 8-bit code page, ended by CR LF.
    static QByteArray conteudo(const QStringList& linhas);

    QString caminho() const { return m_caminho; }
    // Writes the lines in the 8-bit code page, each ended by CR LF, replacing an
    // earlier file of the name. Raises ErroLayout when the file cannot be written.
    void grava(const QStringList& linhas);
    // Deletes the file when this object wrote it.
    void remove();

private:
    explicit ArquivoEtiqueta(QString caminho) : m_caminho(std::move(caminho)) {}
    QString m_caminho;
    bool m_gravado = false;
};

// The box number as a file-name part.
QString nomeSeguro(const QString& numeroCaixa);

}  // namespace labels
