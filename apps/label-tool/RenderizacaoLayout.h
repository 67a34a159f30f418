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
    };

    static Resultado renderiza(const Pedido& pedido);
    // The labels (^XA .. ^XZ, any letter case) of printer bytes, in order.
    static QList<QByteArray> cortaEtiquetas(const QByteArray& bytes);
};
