#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Query; }

namespace labels {

// Sends GRF graphic files to a printer port and records every file sent.
//
// Port routes: "PRN" and "TSPRN" a text job on the spooler's current printer;
// "tcp://host:port" a raw network printer; "LPTn" and "COMn" their devices; any other
// name a file (created or truncated). "GENERIC" is refused: a graphic download has no
// printer to pick by name. The content goes out unchanged, as UTF-8.
class EnvioGrf {
public:
    // Shows a refusal to the operator (an error box) and returns once it was seen.
    using MostraErro = std::function<void(const QString& texto)>;

    EnvioGrf(QString porta, QString estacao, MostraErro mostraErro);

    // Text of the file-content query (parameter ID_ARQUIVOS_GRF, column ARQUIVO).
    static QStringList sqlArquivo();
    // Text of the sending record (parameters id_arquivos_grf, descricao_pacote,
    // nome_arquivo, estacao_trabalho, porta_impressao).
    static QStringList sqlRegistro();

    static bool portaInvalida(const QString& porta);

    // Writes the content to the port. False when the output cannot be opened; raises
    // ImpressoraErro when it opened and the content did not get through whole.
    static bool envia(const QString& porta, const QByteArray& conteudo);

    // Whether any row of the file list (SELECIONADO, ID_ARQUIVOS_GRF, NOME_ARQUIVO,
    // STATUS, DESCRICAO_PACOTE; local edits) is ticked. Leaves the list on its first row.
    static bool algumMarcado(db::Query& itens);

    // Sends every ticked row, from the first: a file sent is unticked, gets the status
    // "Enviado com sucesso!" and its sending is recorded; a file that failed gets
    // "Falhou" and stays ticked, and the next files are still sent. One line per file
    // goes to `linhas`. `arquivo` is the file-content query (sqlArquivo), closed after
    // each row. Returns the number of files that failed; the list is left on its
    // first row.
    int enviaMarcados(db::Query& itens, db::Query& arquivo, QStringList& linhas);

private:
    void registra(db::Query& itens, const QString& databaseName);

    QString m_porta;
    QString m_estacao;
    MostraErro m_mostraErro;
};

}  // namespace labels
