#pragma once

// The pallets of the order item being worked: the pallet being assembled, the one F6
// may reopen, the boxes this station handed to label workers that are not recorded
// yet. It learns the item from the order selection as a value when the operator's pick
// changes, never from the selector's cursor.
//
// Several stations may work on one item. Opening happens under a lock on the item row,
// so two stations never open two pallets at once; closing changes "I" to "C" only
// while the pallet is still open, so a shared pallet is closed and labelled once.

#include "db/Query.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "station/Valores.h"

#include <QList>
#include <QString>

#include <memory>

namespace station {

class PalletDoItem {
public:
    PalletDoItem();

    // The item the panel is for; an item without pallets (or none) leaves nothing open.
    void defineItem(const ItemOrdem& item);
    const ItemOrdem& item() const { return m_item; }
    void defineTerminal(const QString& nomeTerminal) { m_nomeTerminal = nomeTerminal; }
    // Whether the pallet panel is working (the item palletises and its layout is there).
    void ativa(bool ativo);
    bool ativo() const { return m_ativo; }

    double idPallet() const { return m_idPallet; }
    double idPalletAnterior() const { return m_idPalletAnterior; }
    void defineAnterior(double id) { m_idPalletAnterior = id; }
    void esquece() { m_idPallet = m_idPalletAnterior = 0; }

    // Whether the item's pallet label has a layout: its own, else the company's active
    // homogeneous one.
    bool temLayout(double codigoEmpresa);
    // The homogeneous layout of the company, 0 for none.
    double layoutHomogeneo(double codigoEmpresa);

    // "Cx" or "Kg", and a figure in that unit.
    QString unidade() const;
    QString formata(double valor) const;

    // Reopens the open pallets of the item and station, counting the boxes handed to
    // workers that are not recorded yet; the pallet being assembled stays current, else
    // the first open one becomes it. False when there is none (or the panel is off).
    bool AbreBuscaPallet();
    bool temAberto() const;
    double produzido() const;
    double saldo() const;
    // Full only with a row for the pallet being assembled that holds production and has
    // reached a programmed quantity: a missing row, an empty pallet or no programmed
    // quantity never close a pallet.
    bool palletCheio() const;
    // The pallet before idPallet, with what it holds.
    bool buscaPalletAnterior(double idPallet, double& id, double& produzido);

    // Opens a pallet for the item, or returns the one another station opened meanwhile.
    double AbrePallet(const QString& codigoProduto, double codigoAlmoxarifado, double idItemTabelaPcp,
                      const QVariant& desmontarAutomatico = {});
    // Allocates (when the item asks for it) and closes the pallet in one transaction;
    // false when it was no longer open (another station closed it): nothing changed.
    bool ConcluirPallet(double nId_Pallet);
    // F6: the previous pallet open again and the empty current one dropped, in one
    // transaction; false (nothing changed) when the current one holds boxes or the
    // previous one is not closed.
    bool reabreAnterior();
    // A reversal emptied the current pallet: the previous one, not full, is taken back.
    void retomaAnterior(double anterior);

    // A box label request booked to a pallet, counted until its worker ends.
    void RegistraCaixaPallet(const labels::TGeraEtiquetaTesteira::Handle& worker, double idPallet,
                             const QString& numeroCaixa, int caixas, double peso);

    // The query the label workers refresh after a box (the screen links it to requests).
    db::Query& consulta() { return Q_BuscaPallet; }

private:
    struct CaixaPallet {
        std::weak_ptr<labels::TGeraEtiquetaTesteira> worker;
        double idPallet = 0;
        QString numeroCaixa;
        int caixas = 1;
        double peso = 0;
    };
    db::Query Q_BuscaPallet;          // open pallets of the item
    db::Query Q_BuscaPalletAnterior;  // the pallet before a given one
    db::Query Q_LayoutPallet;         // homogeneous-pallet layout of the parameters
    ItemOrdem m_item;
    QString m_nomeTerminal;
    bool m_ativo = false;
    double m_idPallet = 0;            // the pallet being assembled
    double m_idPalletAnterior = 0;    // the closed pallet F6 may reopen, 0 for none
    QList<CaixaPallet> m_caixasPallet;  // requests not yet recorded, by pallet
};

}  // namespace station
