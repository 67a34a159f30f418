/*
 * Builds a fixed ZPL label from a request and sends it to the request's port, turning a printer
 * exception into a message and a false result.
 */
#include "station/EtiquetaProvisoria.h"

#include "labels/ImpressoraSaida.h"
#include "labels/TGeraEtiquetaTesteira.h"

namespace station {

namespace {
// Field data may not hold ZPL's command characters.
QString campo(QString texto) {
    texto.replace(QLatin1Char('^'), QLatin1Char(' '));
    texto.replace(QLatin1Char('~'), QLatin1Char(' '));
    return texto;
}
}  // namespace

// The three-argument arg fills all places in one pass, so a "%1" inside a product code stays text.
// A weight of 12.5 prints as "12.500 kg".
QString EtiquetaProvisoria::zpl(const labels::TEtiqueta& e) {
    return QStringLiteral("^XA\r\n"
                          "^FO40,40^A0N,40,40^FD%1^FS\r\n"
                          "^FO40,100^A0N,40,40^FD%2 kg^FS\r\n"
                          "^FO40,170^BCN,100,Y,N,N^FD%3^FS\r\n"
                          "^XZ")
        .arg(campo(e.codigoProduto), QString::number(e.pesoLiquido, 'f', 3), campo(e.numeroCaixa));
}

bool EtiquetaProvisoria::ImprimirLayout(labels::TGeraEtiquetaTesteira& worker, bool secundario) {
    const labels::TEtiqueta& e = worker.etiqueta();
    // A layout id below 1 means no second label is wanted: nothing is sent, and that counts as
    // success.
    if (secundario && int(e.idLayoutImpressaoSecundaria) < 1)
        return true;
    try {
        labels::EnviaTextoImpressora(zpl(e), e.portaImpressora);
        return true;
    } catch (const labels::ImpressoraErro& erro) {
        worker.MostraMensagem(erro.message(), 20, true);
        // A failed second label leaves the box with its first one.
        if (!secundario)
            worker.DesfazGeracao(QStringLiteral("04-Falha na impressão"));
        return false;
    }
}

}  // namespace station
