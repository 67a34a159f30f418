#pragma once

#include "labels/LabelRenderer.h"
#include "labels/TEtiqueta.h"

#include <QString>

namespace station {

// Stand-in for the layout renderer until layouts are rendered from their records: a
// plain ZPL label with the product, the net weight and the box number as a barcode,
// sent to the request's printer port. Keeps the renderer's contract: a label the
// printer did not take is told to the operator and, for the primary label, its box is
// undone ("04-Falha na impressão") before false is returned.
class EtiquetaProvisoria : public labels::LabelRenderer {
public:
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira& worker, bool secundario) override;

    // The label text of a request.
    static QString zpl(const labels::TEtiqueta& etiqueta);
};

}  // namespace station
