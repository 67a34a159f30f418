#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <optional>
#include <vector>

namespace labels {

// The database work of a label worker for one label: the box number, the production
// row and its follow-up rows, the shelf position, second copies and the undo. Every
// unit of several statements is one transaction on the worker's database, holding the
// connection's lock only while its statements run. Errors are raised to the caller.
class ProductionRecord {
public:
    explicit ProductionRecord(QString databaseName) : m_db(std::move(databaseName)) {}

    // A new box number (`GeraNumeroCaixa`) for the line of the request. First
    // refreshes `codigoFabricaCodBar` from the line (a failure there keeps the old
    // value). Throws, with the reason, when no number can be made; the sequence value
    // drawn by then is lost.
    QString GeraNumeroCaixa(TEtiqueta& etiqueta) const;

    // What recording a box changed besides its own rows.
    struct Gravacao {
        bool fechouItem = false;    // the box closed its order item
        bool mudouPallet = false;   // the box went onto another pallet than asked (idPallet)
    };

    // Records the label (`GravaLoteEntrada`): draws the row id into
    // `idLoteEntradaGerado`, then in one transaction checks the box against its order
    // item and its pallet under their locks (LimitesCaixa: a box that passes the
    // programmed quantity closes the item with it; a box whose pallet has no room goes
    // onto the item's open pallet), inserts the production row, links the internal
    // labels read for the box and, for a pre-label, inserts its automatic-production
    // row. Either all of it is committed or nothing is. CaixaRecusada when the item or
    // the pallet takes no more boxes. `aoConfirmar`, when given, gets what the box
    // changes just before the commit: a commit whose answer was lost with the session
    // may have gone through, and its undo must know what to reopen.
    Gravacao GravaLoteEntrada(TEtiqueta& etiqueta, const std::optional<std::vector<double>>& etiquetasInternas,
                              Gravacao* aoConfirmar = nullptr) const;

    // What else of the box goes into the transaction that records it, so that a box
    // costs one commit: its slaughter-lot links and its shelf position.
    struct Seguimento {
        bool lotesAbate = false;   // GravaLotesAbate, when the request has a list
        bool prateleira = false;   // ReservaPrateleira
    };
    // A step of `Seguimento` failed: the whole transaction was rolled back, nothing of
    // the box was kept. `texto` is the step's error as the operator reads it.
    class FalhaSeguimento : public std::runtime_error {
    public:
        enum class Etapa { LotesAbate, Prateleira };
        FalhaSeguimento(Etapa etapa, QString texto)
            : std::runtime_error(texto.toStdString()), m_etapa(etapa), m_texto(std::move(texto)) {}
        Etapa etapa() const { return m_etapa; }
        QString texto() const { return m_texto; }

    private:
        Etapa m_etapa;
        QString m_texto;
    };
    Gravacao GravaLoteEntrada(TEtiqueta& etiqueta, const std::optional<std::vector<double>>& etiquetasInternas,
                              Gravacao* aoConfirmar, const Seguimento& seguimento) const;

    // Links the recorded box to the slaughter lots of `listaLoteAbate`
    // (`GravaLotesAbate`), adding pieces to a lot already linked, in one transaction.
    // The list stays with the request: every box it records is linked to the lots.
    void GravaLotesAbate(TEtiqueta& etiqueta) const;

    // Puts the box on a shelf position (`ReservaPrateleira`) and returns the position
    // taken; none when no position qualifies or the shelf type is neither "P" nor "A".
    // A position is taken only while still free: when another station took it first,
    // the choice is made again.
    std::optional<double> ReservaPrateleira(const TEtiqueta& etiqueta) const;

    // Second copies: marks the box as reprinted and records the reprint, or takes the
    // mark off again after a failed print. With `limiteSegundaVia` the box row is
    // locked and its copies counted again in the same transaction: false, and nothing
    // written, when the box already has that many and its last copy printed
    // (`segunda_via` not 0), as when another station's copy got there first.
    bool MarcaSegundaVia(const TEtiqueta& etiqueta) const;
    void DesmarcaSegundaVia(const TEtiqueta& etiqueta) const;

    // Takes the box out again (`DesfazGeracao`), in one transaction: frees its shelf
    // position (`atualizaPrateleira`) and deletes its production row
    // (`geraLoteEntrada`) with the motive, which the database records as a box not
    // printed. When there was no row to delete, records that row directly, unless
    // the box already has it: undoing a box twice (a retry after a lost session
    // whose commit may have gone through) leaves one row and reopens nothing again.
    // `gravacao`: what recording the box changed, undone with it when its row is taken
    // out here (the item it closed is reopened; a pallet closed while the box was on
    // its way and left short by it is reopened, LimitesCaixa::ReabrePalletIncompleto).
    void DesfazGeracao(const TEtiqueta& etiqueta, const QString& motivo,
                       const std::optional<Gravacao>& gravacao = std::nullopt) const;

private:
    bool motivoRegistrado(const TEtiqueta& etiqueta) const;
    QString m_db;
};

// The refusal of a second copy of a box that has had all the copies its company allows.
QString textoLimiteSegundaVia(const QString& numeroCaixa, double limite);

// The text of an error as the operator should read it.
QString textoErro(const std::exception& e);

// "string_plc" of an automatic-production row: reading % pieces % grams "g".
QString stringPlc(const TEtiqueta& etiqueta);

}  // namespace labels
