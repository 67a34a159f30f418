#include "labels/AlvosFuzz.h"

#include "devices/EntradasFuzz.h"
#include "devices/RotinaBalancaFuzz.h"
#include "labels/HostStatus.h"
#include "labels/ModeloEtiqueta.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>

namespace labels {

namespace {

void exige(bool condicao) {
    if (!condicao)
        std::abort();
}

// Command characters the printer acts on, less the ^FH our escaping adds.
qsizetype comandos(const QString& zpl) {
    return zpl.count(QLatin1Char('^')) + zpl.count(QLatin1Char('~')) - zpl.count(QLatin1String("^FH"));
}

QString semDecodificar(const QString& s) { return s; }

}  // namespace

int exercitaModelo(const uint8_t* dados, size_t tamanho) {
    const QList<QByteArray> partes = QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho)).split('\0');
    const QString modelo = QString::fromUtf8(partes.value(0));
    static const char* const nomes[] = {"PRODUTO", "PESO", "A", "UNICODE"};
    QList<ColunaModelo> colunas, vazias;
    for (qsizetype i = 1; i < partes.size() && i <= 4; ++i) {
        colunas.append({QLatin1String(nomes[i - 1]), QString::fromUtf8(partes.at(i))});
        vazias.append({QLatin1String(nomes[i - 1]), QString()});
    }
    const ModeloPreenchido cheio = PreencheModelo(modelo, colunas, semDecodificar);
    const ModeloPreenchido vazio = PreencheModelo(modelo, vazias, semDecodificar);
    exige(!vazio.recusa);
    // Values never add a command: the label has the template's commands and no more.
    if (!cheio.recusa && !modelo.contains(QLatin1String("<<ZPL"), Qt::CaseInsensitive))
        exige(comandos(cheio.texto) == comandos(vazio.texto));
    VariaveisZpl(modelo);
    return 0;
}

int exercitaEstadoImpressora(const uint8_t* dados, size_t tamanho) {
    // Whatever comes back from a port parses to a status or to nothing.
    const QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    (void)HostStatus::complete(bytes);
    if (const auto status = HostStatus::parse(bytes)) {
        // Anything parsed is one of the printer's states or ready.
        exige(status->ready() == status->notReadyText().isEmpty());
        exige(status->formatsInBuffer >= 0 && status->labelsRemaining >= 0 && status->labelLengthDots >= 0);
    }
    return 0;
}

const AlvoFuzz* alvosFuzz(size_t& quantidade) {
    static const AlvoFuzz alvos[] = {
        {"balanca", devices::exercitaDecodificadores},
        {"codigos", devices::exercitaCodigos},
        {"pacotes", devices::exercitaPacotes},
        {"ini", devices::exercitaIni},
        {"configuracao", devices::exercitaConfiguracao},
        {"parametros_sql", devices::exercitaParametrosSql},
        {"modelo", exercitaModelo},
        {"estado_impressora", exercitaEstadoImpressora},
    };
    quantidade = sizeof alvos / sizeof alvos[0];
    return alvos;
}

}  // namespace labels
