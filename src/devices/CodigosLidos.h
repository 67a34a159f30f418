#pragma once

// Layouts of the codes a reader or the operator hands to the station's product
// field and order-label field. Pure: text in, fields out, nothing else touched.

#include <QDateTime>
#include <QString>

#include <optional>

// A portioned-goods label read for the next box: its weights and date replace the
// scale's and the order's.
struct TEtiquetaPorcionado {
    int codigoProduto = 0;
    double pesoBruto = 0;       // kg
    double pesoLiquido = 0;     // kg
    int quantidadePeca = 0;
    QDateTime dataProducao;
};

// An internal label read for the box being prepared.
struct TEtiquetaInterna {
    double ID = 0;              // ID_ETIQUETA_INTERNA
    double CODIGO_PRODUTO = 0;
    QString CODIGO_BARRA;       // the 22 digits
};

namespace devices {

// "F", 8-digit product code, gross and net weight in grams (6 digits each), 3-digit
// piece count, production date ddmmyyyy: 32 characters. Characters after the 32nd
// are ignored. Empty when the text is shorter, a field is not all digits or the
// date does not exist.
std::optional<TEtiquetaPorcionado> DecodificaEtiquetaPorcionado(const QString& codigo);

// The 22 digits of an internal label: order item (1-10), product (11-18), four
// digits the station does not use.
struct CodigoEtiquetaInterna {
    double idItemTabelaPcp = 0;
    int codigoProduto = 0;
};
std::optional<CodigoEtiquetaInterna> DecodificaEtiquetaInterna(const QString& digitos);

// The order-label field: "OP" + 9-digit order + product code of an earlier process,
// or the order number alone.
struct EtiquetaOrdem {
    QString tipo;           // first two characters
    QString ordem;          // characters 3-11 for "OP", else the whole text
    QString codigoProduto;  // characters 12 on for "OP", else empty
};
EtiquetaOrdem DivideEtiquetaOrdem(const QString& texto);

// The order id of an order label as a number; empty when it is not a whole number.
std::optional<double> NumeroOrdem(const QString& ordem);

}  // namespace devices
