#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

#include <optional>

// The label request a layout is rendered for outside the station: the one the worker
// had for a recorded box, or a sample one.
class PedidoAmostra {
public:
    // The request of the recorded box with that number (as a second copy of it would
    // be made); none when no such box is recorded.
    static std::optional<labels::TEtiqueta> daCaixa(const QString& numeroCaixa);

    // Sample values for a layout: those of the newest box of an order item printed
    // with the layout, else of the newest box recorded, else made-up values; the
    // newest pallet when that box has none.
    static labels::TEtiqueta amostra(double idLayout);

    // The company of the box's line; none when the line names none.
    static std::optional<int> empresaDaLinha(double idLinhaProducao);
    // RESOLUCAO_IMPRESSORA_ZEBRA of a terminal's device parameters; empty without them.
    static QString resolucaoDoTerminal(const QString& terminal, int empresa);
};
