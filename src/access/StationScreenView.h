#pragma once

#include <QVariant>

namespace acesso {

// What the login changes on the station screen while both are open: the station
// screen implements this, so the login needs nothing of the station library.
class StationScreenView {
public:
    virtual ~StationScreenView() = default;

    // Process panel and product-progress panel (lines worked in stages).
    virtual void setPnlProcessoVisible(bool visible) = 0;
    virtual bool pnlProcessoVisible() const = 0;
    virtual int pnlProcessoHeight() const = 0;
    virtual void setPnlProdutosProcessosVisible(bool visible) = 0;
    virtual int pnlProdutosProcessosWidth() const = 0;

    // Balance button, shown for lines without stages.
    virtual void setB_SaldoProducaoVisible(bool visible) = 0;

    // Order-label panel.
    virtual void setPnlEtiquetaVisible(bool visible) = 0;
    virtual bool pnlEtiquetaVisible() const = 0;
    virtual int pnlEtiquetaHeight() const = 0;

    virtual void setPanel3Height(int height) = 0;
    virtual void setScreenWidth(int width) = 0;

    // Selects the process (ID_PROCESSO) in the screen's process selector cmbProcessoDetalhe.
    virtual void selectProcessoDetalhe(const QVariant& idProcesso) = 0;
};

}  // namespace acesso
