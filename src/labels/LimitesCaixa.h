#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace labels {

// A box the recording refuses after its checks passed (the item was closed, or its
// pallet filled, by another station meanwhile). Nothing of it was recorded; the text
// is for the operator.
class CaixaRecusada : public std::runtime_error {
public:
    CaixaRecusada(const QString& mensagem, int tamanhoFonte)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem), m_tamanhoFonte(tamanhoFonte) {}
    QString mensagem() const { return m_mensagem; }
    int tamanhoFonte() const { return m_tamanhoFonte; }

private:
    QString m_mensagem;
    int m_tamanhoFonte;
};

// What a box closes or fills, decided inside the transaction that records it, under a
// lock on the row it changes: stations recording at the same time wait for each other
// there, and each one counts the boxes again once it holds the lock. The caller runs
// these inside its transaction on `base`, before it inserts the box.
class LimitesCaixa {
public:
    explicit LimitesCaixa(QString base) : m_base(std::move(base)) {}

    // The order item of a checked box (validated, with a programmed quantity): locks it
    // and reads its situation and recorded boxes again. Refuses the box when the item
    // was closed ("Item já concluído!") or paused ("Item em Pausa!") meanwhile; true
    // when this box passes the programmed quantity with its tolerance, so the item is
    // to be closed with it (FechaItem, same transaction).
    bool ItemNoRegistro(const TEtiqueta& etiqueta) const;
    void FechaItem(const TEtiqueta& etiqueta) const;

    // The pallet of a palletised box: locks it and counts its boxes again. The box
    // stays on it while it has room (below its programmed quantity; a pallet its
    // station closed counting this box still has that room), else goes onto the item's
    // first open pallet with room, whose id replaces `idPallet`; with none it is
    // refused with a text naming the pallet. True when the box changed pallet.
    bool PalletNoRegistro(TEtiqueta& etiqueta) const;

    // Undo of a box, in the undo's transaction. Reopens the item the box closed, and a
    // pallet closed while the box was on its way that this box would have filled: the
    // pallet is open again for the box weighed anew, and an empty pallet opened after
    // it is given up ("E"), as reopening by hand does. A pallet whose successor already
    // holds boxes, or one closed by hand short of its quantity, stays closed.
    void ReabreItem(const TEtiqueta& etiqueta) const;
    void ReabrePalletIncompleto(const TEtiqueta& etiqueta) const;

    // A pallet label is printed only for a pallet still closed: an undo may have
    // reopened it after it was asked for.
    bool PalletEncerrado(double idPallet) const;

private:
    QString m_base;
};

}  // namespace labels
