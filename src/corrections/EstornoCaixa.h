#pragma once
// The reversal of one box, apart from any window: the box as the station reads it, the
// origin rule, its pallet, and the reversal itself in one transaction.
#include "db/Database.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace correcoes {

// The station's box query (Q_Produto) for one box number, as values.
struct CaixaEstorno {
    double idLoteEntrada = 0;
    QString numeroCaixa;
    double idTabelaPcp = 0;
    QVariant idLayoutExp;
    QVariant idLayoutExpSecundario;  // of the order item; null when none
    QVariant idIdioma;               // of the order item; null when none
    int ativo = 1;
    int bloqueado = 0;
    int estorno = 0;
    int expedido = 0;
    int segundaVia = 0;
    int possuiPreEtiqueta = 0;
    int utilizaPrePesagem = 0;
    QString origem;
    QString codigoProduto;
};

// The box of that number; none when there is no such record.
std::optional<CaixaEstorno> buscaCaixa(db::Database& banco, const QString& numeroCaixa);

// The text after the box number when a station of another origin reads the box; empty
// when this station may reverse it (same origin, or an origin outside the table).
QString textoOrigem(const QString& origemCaixa, const QString& origemEstacao);

struct PalletDaCaixa {
    double idPallet = 0;
    QString situacao;
    int qtde = 0;  // boxes on it that still count
    // Closed with more boxes than this one: a new pallet label follows the reversal.
    bool finalizado() const { return idPallet != 0 && situacao != QLatin1String("I") && qtde > 1; }
};
PalletDaCaixa buscaPalletDaCaixa(db::Database& banco, const QString& numeroCaixa);

struct PedidoEstorno {
    double idLoteEntrada = 0;
    double idMotivo = 0;
    bool liberaPreEtiqueta = false;   // steps of the pre-label row (automated line or pre-weighing)
    QString descricaoMotivo;          // into the pre-label row's message
};

enum class ResultadoEstorno {
    Estornado,     // reversed now
    Solicitado,    // the approval workflow keeps a pending request
    JaEstornado,   // another station got there first: nothing written
    Expedido,      // shipped meanwhile: nothing written
    Inexistente,
    JaSolicitado,  // the approval workflow already holds a pending request: nothing written
};

// Frees the shelf position, removes the fabrication processes, releases the pre-label
// and the internal labels and reverses the record, all in one transaction under a lock
// on the record, which is checked again under it. A failure rolls everything back and
// is thrown on.
ResultadoEstorno estornaCaixa(db::Database& banco, const PedidoEstorno& pedido, QString* numeroCaixa = nullptr);

// The pre-label row's message of a reversed box.
QString mensagemPreEtiquetaEstornada(const QString& descricaoMotivo);

// Whether the approval workflow is on (the package's own rule).
bool utilizaWorkflowProducao(db::Database& banco);

}  // namespace correcoes
