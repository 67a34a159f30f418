#pragma once

#include "labels/TEtiqueta.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// One layout rendered for a label request through the station's rendering, on the
// shared connection "Data_Base", without printing or recording anything.
class RenderizacaoLayout {
public:
    struct Pedido {
        double idLayout = 0;
        labels::TEtiqueta etiqueta;
        QString resolucao = QStringLiteral("1");  // "1" 203, "2" 300, "3" 600 dpi
        QString terminal;                          // whose device parameters MAQUINA names
        QMap<QString, QVariant> valores;           // parameters given by hand
        // When the data statement finds no row: draw the label from one row of sample
        // values for its columns instead (the parameter of the same name, else the
        // column's name or a sample number or date).
        bool linhaDeAmostra = false;
        QString sqlDados;  // stands in for the layout's data statement when given
    };
    struct Resultado {
        bool ok = false;
        QString descricao;
        bool modelo = false;
        QStringList mensagens;   // the renderer's own messages, in order
        QByteArray bytes;        // what the printer would get on a network port
        QList<QByteArray> etiquetas;  // each label (^XA .. ^XZ) of those bytes
        QStringList parametros;  // "NAME = value" for each parameter of the statement
        bool semLinha = false;   // the data statement found no row
        bool deAmostra = false;  // drawn from a row of sample values
    };

    static Resultado renderiza(const Pedido& pedido);
    // One row of sample values with the columns (names and kinds) the statement gives.
    static QString linhaDeAmostra(const Pedido& pedido, const QString& sql, bool modelo);
    // The labels (^XA .. ^XZ, any letter case) of printer bytes, in order.
    static QList<QByteArray> cortaEtiquetas(const QByteArray& bytes);
};
