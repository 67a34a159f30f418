#pragma once

#include "labels/LabelValidator.h"
#include "labels/TEtiqueta.h"

#include <QString>

namespace labels {

// What the label checks need of whoever holds the label in progress (the label
// worker): the label, the database its statements run on, the verdict and the
// message step that shows a text to the operator and waits until it is closed.
class ValidationTarget {
public:
    virtual ~ValidationTarget() = default;
    virtual TEtiqueta& etiqueta() = 0;
    virtual QString dataBaseNameThread() const = 0;
    virtual bool validouEtq() const = 0;
    virtual void setValidouEtq(bool valid) = 0;
    virtual void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) = 0;
};

// The checks a label passes before it is recorded (`ValidaEtiqueta`): order and lot,
// product, pieces, tare and weight, the item's situation and programmed quantity,
// the description language, weight range, production and expiry dates, yield
// control, traced receipt balance and raw-material return balance.
//
// The checks run in a fixed order on the server time read once at the start. The
// first that fails clears the verdict, shows its message (with the error sound) and
// ends the checks, so the operator sees one message per label; only the return
// balance of a raw-material return is checked whatever happened before. The checks
// write nothing: an order item whose programmed quantity is reached is closed by the
// recording of the box that reaches it.
// A database error of the traced receipt lookup, and of the server time, escapes.
class ValidacaoEtiqueta : public LabelValidator {
public:
    // The worker's label in progress, on the worker's database.
    void ValidaEtiqueta(TGeraEtiquetaTesteira& worker) override;
    void ValidaEtiqueta(ValidationTarget& alvo);
};

}  // namespace labels
