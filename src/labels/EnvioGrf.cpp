/*
 * Walks the ticked rows of a file list, loads each file's content from the database and streams it
 * to the configured port. enviaMarcados drives the loop: it refuses a forbidden port, reads the
 * content, hands it to envia, then marks the row and has registra store the sending. envia picks
 * the output through saida and tells two failures apart: a false return when the port did not
 * open, an exception when the transfer broke. Both end as a status on the row and a line in the
 * result list, so one bad file does not stop the ones after it.
 */
#include "labels/EnvioGrf.h"

#include "labels/CupsSpooler.h"
#include "labels/ImpressoraSaida.h"
#include "labels/PrinterOutput.h"

#include "db/Query.h"

#include <QLoggingCategory>

#include <exception>

namespace labels {

namespace {

Q_LOGGING_CATEGORY(lcGrf, "kaldo.grf")

const QString kSelecionado = QStringLiteral("SELECIONADO");
const QString kStatus = QStringLiteral("STATUS");
const QString kEnviado = QStringLiteral("Enviado com sucesso!");
const QString kFalhou = QStringLiteral("Falhou");
const QString kTituloTrabalho = QStringLiteral("Arquivo GRF");

// Only the value 1 counts as ticked; any other number leaves the row out.
bool marcado(const db::Query& itens) { return itens.fieldByName(kSelecionado).asInteger() == 1; }

// Writes the outcome to the row the list stands on. A negative selecionado leaves the tick as it
// is: -1 keeps a failed file ticked for another try, while 0 unticks a sent one.
void marca(db::Query& itens, int selecionado, const QString& status) {
    itens.edit();
    if (selecionado >= 0)
        itens.fieldByName(kSelecionado).setValue(selecionado);
    itens.fieldByName(kStatus).setValue(status);
    itens.post();
}

// The comparison is exact and minds letter case, so "PRN" goes to the spooler while "prn" falls
// through to portOutput as an ordinary port name.
std::unique_ptr<PrinterOutput> saida(const QString& porta, const PrinterTimeouts& prazos) {
    if (porta == QLatin1String("PRN") || porta == QLatin1String("TSPRN")) {
        QString erro;
        const QString fila = spooler::currentPrinter(prazos, erro);
        // Having no current printer is only logged here, because this log line is the one place
        // that uses the spooler's reason. The job is still built with the empty name, and the
        // caller learns the outcome from open().
        if (fila.isEmpty())
            qCWarning(lcGrf, "graphics port %s: %s", qPrintable(porta), qPrintable(erro));
        return spooler::jobOutput(fila, spooler::JobFormat::Text, kTituloTrabalho, prazos);
    }
    return portOutput(porta, prazos);
}

}  // namespace

// mostraErro may be empty; a refused port is then reported only through the row's status and the
// result line.
EnvioGrf::EnvioGrf(QString porta, QString estacao, MostraErro mostraErro)
    : m_porta(std::move(porta)), m_estacao(std::move(estacao)), m_mostraErro(std::move(mostraErro)) {}

// The column and parameter names here must match the ones enviaMarcados uses when it binds the id
// and reads ARQUIVO.
QStringList EnvioGrf::sqlArquivo() {
    return {QStringLiteral("SELECT ARQUIVO"), QStringLiteral("FROM KALDO_PCP.ARQUIVOS_GRF "),
            QStringLiteral("WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF")};
}

// The key comes from the sequence, and the date and user are filled in by the database, so
// registra binds only the five named parameters. Renaming one here means renaming it there too.
QStringList EnvioGrf::sqlRegistro() {
    return {
        QStringLiteral("insert /*PRG# 4902*/ into kaldo_pcp.arquivos_grf_impressao                    "),
        QStringLiteral("   (id_arquivos_grf_impressao,                                                  "),
        QStringLiteral("    id_arquivos_grf,                                                            "),
        QStringLiteral("    descricao_pacote,                                                           "),
        QStringLiteral("    nome_arquivo,                                                               "),
        QStringLiteral("    data_impressao,                                                             "),
        QStringLiteral("    usuario_impressao,                                                          "),
        QStringLiteral("    estacao_trabalho,                                                           "),
        QStringLiteral("    porta_impressao)                                                            "),
        QStringLiteral(" values                                                                         "),
        QStringLiteral("   (nextval('kaldo_pcp.sq_arquivos_grf_impressao') ,                            "),
        QStringLiteral("    :id_arquivos_grf ,                                                          "),
        QStringLiteral("    :descricao_pacote ,                                                         "),
        QStringLiteral("    :nome_arquivo ,                                                             "),
        QStringLiteral("    sysdate() ,                                                                 "),
        QStringLiteral("    trim(user) ,                                                                "),
        QStringLiteral("    :estacao_trabalho ,                                                         "),
        QStringLiteral("    :porta_impressao)                                                           "),
    };
}

// Letter case is ignored, so "generic" is refused as well. envia does not make this check itself:
// whoever calls it directly has to ask here first.
bool EnvioGrf::portaInvalida(const QString& porta) {
    return porta.compare(QLatin1String("GENERIC"), Qt::CaseInsensitive) == 0;
}

bool EnvioGrf::envia(const QString& porta, const QByteArray& conteudo) {
    const PrinterTimeouts prazos = PrinterTimeouts::fromSettings();
    const auto out = saida(porta, prazos);
    // Nothing has been written at this point, so a plain false is enough; enviaMarcados turns it
    // into the "Acesso Negado" line.
    if (!out->open()) {
        qCWarning(lcGrf, "graphics port %s: cannot open: %s", qPrintable(porta), qPrintable(out->error()));
        return false;
    }
    // A failed write skips finish, and an unfinished spooler job is cancelled instead of printing
    // half a graphic. close runs in either case.
    const bool enviado = out->write(conteudo) && out->finish();
    // Taken before close so that the reason of a failed write or finish is the one reported,
    // whatever close does to the error text. close's own reason is used only when this one is
    // empty.
    QString motivo = out->error();
    const bool fechado = out->close();
    if (!enviado || !fechado) {
        if (motivo.isEmpty())
            motivo = out->error();
        qCWarning(lcGrf, "graphics port %s: cannot send: %s", qPrintable(porta), qPrintable(motivo));
        // The wording shows which step failed: with write and finish both good, only close can
        // have brought us here, so the message speaks of closing the connection; otherwise it
        // speaks of sending data.
        throw ImpressoraErro(enviado ? QStringLiteral("Problemas ao fechar a conexão com a impressora (%1)").arg(motivo)
                                     : QStringLiteral("Problemas ao enviar dados para a impressora (%1)").arg(motivo));
    }
    return true;
}

// Stops at the first ticked row, then rewinds, since the search has moved the list's cursor.
bool EnvioGrf::algumMarcado(db::Query& itens) {
    bool algum = false;
    itens.disableControls();
    for (itens.first(); !itens.eof() && !algum; itens.next())
        algum = marcado(itens);
    itens.first();
    itens.enableControls();
    return algum;
}

// Reads the row the list currently stands on, so it must run before the cursor moves. It uses a
// query of its own, which leaves the file-content query alone.
void EnvioGrf::registra(db::Query& itens, const QString& databaseName) {
    db::Query q(databaseName);
    q.setSql(sqlRegistro());
    q.paramByName(QStringLiteral("id_arquivos_grf")).setAsFloat(itens.fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")).asFloat());
    q.paramByName(QStringLiteral("descricao_pacote"))
        .setAsString(itens.fieldByName(QStringLiteral("DESCRICAO_PACOTE")).asString());
    q.paramByName(QStringLiteral("nome_arquivo")).setAsString(itens.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString());
    q.paramByName(QStringLiteral("estacao_trabalho")).setAsString(m_estacao);
    q.paramByName(QStringLiteral("porta_impressao")).setAsString(m_porta);
    q.execSql();
}

// The port is the same for the whole run, but it is checked inside the loop so that each ticked
// row gets its own status and line. With three ticked rows and a refused port the operator sees
// three messages and the result is 3.
int EnvioGrf::enviaMarcados(db::Query& itens, db::Query& arquivo, QStringList& linhas) {
    int falhas = 0;
    itens.disableControls();
    for (itens.first(); !itens.eof(); itens.next()) {
        if (!marcado(itens))
            continue;
        const QString nome = itens.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
        // The common end of the failure paths: one line, the status and the count stay in step.
        // simplified() also collapses runs of blanks, so "a\n  b" is listed as "a b".
        const auto falha = [&](QString linha) {
            // One line per file, whatever the message holds.
            linhas << linha.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
            marca(itens, -1, kFalhou);
            ++falhas;
        };
        try {
            if (portaInvalida(m_porta)) {
                if (m_mostraErro)
                    m_mostraErro(QStringLiteral("Porta inválida! (") + m_porta + QLatin1Char(')'));
                falha(QStringLiteral("FALHA: Porta inválida! (") + m_porta + QStringLiteral("). Arquivo ") + nome);
                continue;
            }
            // The content is read before the port is opened: a file that cannot be read
            // leaves the printer untouched.
            arquivo.close();
            // The query is closed before its parameter changes and reopened after, so the content
            // belongs to this row and not to the previous one.
            arquivo.paramByName(QStringLiteral("ID_ARQUIVOS_GRF"))
                .setAsFloat(itens.fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")).asFloat());
            arquivo.open();
            const QByteArray conteudo =
                arquivo.isEmpty() ? QByteArray() : arquivo.fieldByName(QStringLiteral("ARQUIVO")).asString().toUtf8();
            // The content is already copied into conteudo, so the query need not stay open during
            // a slow transfer.
            arquivo.close();
            if (!envia(m_porta, conteudo)) {
                falha(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome);
                continue;
            }
            linhas << QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!");
            marca(itens, 0, kEnviado);
            registra(itens, itens.databaseName());
        } catch (const ImpressoraErro& e) {
            // message() already is a QString, as it is for database errors; other exceptions only
            // offer what(), which has to be converted from the local 8-bit encoding.
            falha(QStringLiteral("FALHA: ") + e.message() + QStringLiteral(". Arquivo ") + nome);
        } catch (const db::DbError& e) {
            falha(QStringLiteral("FALHA: ") + e.message() + QStringLiteral(". Arquivo ") + nome);
        } catch (const std::exception& e) {
            falha(QStringLiteral("FALHA: ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(". Arquivo ") + nome);
        }
        // Reached after an exception too, which covers one thrown between open and the close that
        // precedes the sending.
        arquivo.close();
    }
    // Rewinds before the controls come back on, so the list reappears on its first row.
    itens.first();
    itens.enableControls();
    return falhas;
}

}  // namespace labels
