/*
 * Splits label codes into their fields by fixed character positions. The decoders that return an
 * optional check the text before converting it and give no value for a bad code, while
 * DivideEtiquetaOrdem only cuts, leaving the order text to be checked by NumeroOrdem. Nothing is
 * kept between calls.
 */
#include "devices/CodigosLidos.h"

#include <QDate>

namespace devices {

namespace {

bool soDigitos(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}  // namespace

std::optional<TEtiquetaPorcionado> DecodificaEtiquetaPorcionado(const QString& codigo) {
    if (codigo.size() < 32 || !codigo.startsWith(QLatin1Char('F')))
        return std::nullopt;
    const QString produto = codigo.mid(1, 8);
    const QString bruto = codigo.mid(9, 6);
    const QString liquido = codigo.mid(15, 6);
    const QString pecas = codigo.mid(21, 3);
    const QString dia = codigo.mid(24, 2);
    const QString mes = codigo.mid(26, 2);
    const QString ano = codigo.mid(28, 4);
    // Needed before toInt, which would accept a sign or leading blank and turn other text into 0.
    for (const QString& campo : {produto, bruto, liquido, pecas, dia, mes, ano})
        if (!soDigitos(campo))
            return std::nullopt;
    // The date is read as the day/month/year text the station shows dates in.
    const QDate data = QDate::fromString(dia + QLatin1Char('/') + mes + QLatin1Char('/') + ano,
                                         QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        return std::nullopt;
    TEtiquetaPorcionado e;
    e.codigoProduto = produto.toInt();
    // Grams to kilograms: "012500" becomes 12.5.
    e.pesoBruto = bruto.toInt() / 1000.0;
    e.pesoLiquido = liquido.toInt() / 1000.0;
    e.quantidadePeca = pecas.toInt();
    e.dataProducao = QDateTime(data, QTime(0, 0));
    return e;
}

std::optional<CodigoEtiquetaInterna> DecodificaEtiquetaInterna(const QString& digitos) {
    if (digitos.size() != 22 || !soDigitos(digitos))
        return std::nullopt;
    CodigoEtiquetaInterna c;
    // Ten digits can exceed a 32-bit int, but a double holds them exactly.
    c.idItemTabelaPcp = digitos.left(10).toDouble();
    c.codigoProduto = digitos.mid(10, 8).toInt();
    return c;
}

EtiquetaOrdem DivideEtiquetaOrdem(const QString& texto) {
    EtiquetaOrdem e;
    e.tipo = texto.left(2);
    // "OP00000012300001234" gives order "000000123" and product "00001234"; short text just yields
    // shorter or empty fields.
    e.ordem = e.tipo == QLatin1String("OP") ? texto.mid(2, 9) : texto;
    e.codigoProduto = texto.mid(11);
    return e;
}

std::optional<double> NumeroOrdem(const QString& ordem) {
    const QString t = ordem.trimmed();
    // Order ids are whole numbers of at most 18 digits: anything else names no order.
    if (!soDigitos(t) || t.size() > 18)
        return std::nullopt;
    return t.toDouble();
}

}  // namespace devices
