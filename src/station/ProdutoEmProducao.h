#pragma once

// The product of the next box: what the product field or a reader entered, the
// product's details for the order item, its barcode and pre-weighing flags, a
// portioned label being used, the industrial containers and the internal labels read
// for the box. The entry's checks give a result (accepted with the product's details,
// or refused with the text for the operator and where the focus goes); the others
// read the details as values through this class, never through its cursor.

#include "db/Query.h"
#include "devices/CodigosLidos.h"
#include "station/Valores.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace station {

class ProdutoEmProducao {
public:
    ProdutoEmProducao();

    // --- what was entered (Edit2Enter, Edit2Exit, the readers)
    QString codigo_produto_new, codigo_produto_old;
    QString codigo_produto_new_pecas, codigo_produto_old_pecas;  // product the piece count was set for
    QString codigoEAN13Lido, codigoEAN13LidoOld;                 // GTIN being read, last one used
    QString codigoProtudoEtiquetaInterna;     // internal-label digits being collected
    QString codigoProtudoEtiquetaInternaOLD;  // internal-label digits last used
    bool v_lerQRCODE = false;                 // QR-code reading in progress
    bool v_utilizaQRCODE = false;             // a QR code is in use
    QString DadosEntrada;                     // last packet of the serial reader
    bool leituraEtiquetaPorcionado = false;
    TEtiquetaPorcionado etiquetaPorcionado;   // valid while leituraEtiquetaPorcionado

    // The text of the product field as the operator sees it; the screen keeps it
    // current, so no other workflow reads the field itself.
    void defineCampo(const QString& texto) { m_campo = texto; }
    const QString& campo() const { return m_campo; }
    bool campoVazio() const { return m_campo.trimmed().isEmpty(); }
    // The rods typed for the container, kept the same way.
    void defineVaras(const QString& texto) { m_varas = texto; }
    double qtdeVara() const { return m_varas.trimmed().toDouble(); }

    // --- what the entry loaded
    double peso_maximo = 0, peso_minimo = 0;  // weight limits of the box, kg
    double idioma_padrao = 0;                 // label language of the item
    bool permite_alterar_data_impressa = false;
    bool vUtilizaPrePesagem = false;
    bool vProdutoExigeLeituraEtiqueta = false;
    bool utilizaControlePC = false;           // piece traceability of the destination
    bool DataProducaoDataAbate = false;       // production date = slaughter date
    bool pecasSomenteLeitura = false;         // the entry fixed the piece count
    double vtaraVara = 0;                     // tare of one rod
    QList<TEtiquetaInterna> etiquetaInterna;  // internal labels read for the box

    // --- product details of the item (Q_DetalhesProduto)
    void AbreDetalhesProduto(double ordemProducao, const QString& idItem, const QString& codigoProduto,
                             const QString& origem);
    // The details read again with what was bound last, when they were closed.
    void reabreDetalhes();
    void fechaDetalhes() { Q_DetalhesProduto.close(); }
    // The order the details were read for last.
    double ordemDosDetalhes() {
        return Q_DetalhesProduto.paramByName(QStringLiteral("ORDEM_PRODUCAO")).value().toDouble();
    }
    bool aberto() const { return Q_DetalhesProduto.active(); }
    bool presente() const { return aberto() && !Q_DetalhesProduto.isEmpty(); }
    DetalhesProduto detalhes() const { return DetalhesProduto::daLinha(Q_DetalhesProduto); }
    // One column of the details: null, 0 or empty when closed, empty or missing.
    QVariant valor(const QString& coluna) const;
    double numero(const QString& coluna) const;
    QString texto(const QString& coluna) const;
    // The details' statement, for the balance window that shows them and for tests.
    db::Query& consultaDetalhes() { return Q_DetalhesProduto; }

    // --- the entry's checks
    struct ResultadoEntrada {
        bool aceita = true;
        DetalhesProduto detalhes;            // what was accepted
        QString recusa;                      // text for the operator
        int fonte = 15;
        bool mensagemPadrao = false;         // the standard message with its sound, not the station's
        bool limpaSeletor = false;           // the order selector is cleared as well
        enum class Foco { Produto, Nenhum } foco = Foco::Produto;
    };
    // The product's barcode rows (and its pre-weighing flag) and the block of its
    // material.
    ResultadoEntrada confereCadastro(const QString& codigoProduto);
    // The lot the item names must have a description; descricao gets it.
    ResultadoEntrada confereLoteDoItem(const QString& numeroLote, double codigoEmpresa, QString* descricao);
    // A bone-in line takes only products of its own origin.
    ResultadoEntrada confereOrigemTendal() const;
    // Accepted with the details as they are now.
    ResultadoEntrada aceita() const;
    // Weight limits: the item's, else gross weight times 0.7 to 1.7 (0.9 to 1.9 on the rail).
    void defineLimites(bool tendal);
    // An automatic standard weight for a leftover lot: the item allows a standard weight
    // of type "A" and the box's lot is a leftover.
    bool PesoPadraoAutomaticoSobra(const LoteCaixa& lote) const;
    // Piece control and slaughter-date switches of the item's destination; errors
    // leave both off.
    void leDestinoAbate(bool controlePcDesativado);
    // May the user change the print date?
    bool lePermissaoDataImpressa(const QString& usuario);

    // --- industrial containers (Q_RecipienteIndustrial)
    struct Recipiente {
        QString texto;   // "code - description"
        double id = 0;
    };
    // Whether the product is weighed in containers; the list of them when it is (and
    // the rod tare in vtaraVara), on its first row.
    bool configuraRecipiente(const QString& codigoProduto, QList<Recipiente>* lista);
    void localizaRecipiente(const QVariant& idRecipiente);
    void moveRecipiente(int linha) {
        if (Q_RecipienteIndustrial.active() && linha >= 0 && linha < Q_RecipienteIndustrial.recordCount())
            Q_RecipienteIndustrial.moveTo(linha);
    }
    int recipienteAtual() const { return Q_RecipienteIndustrial.active() ? Q_RecipienteIndustrial.recNo() : -1; }
    bool comRecipiente() const { return Q_RecipienteIndustrial.active() && !Q_RecipienteIndustrial.isEmpty(); }
    bool listaRecipientes() const { return Q_RecipienteIndustrial.active(); }
    double pesoRecipiente() const;
    double idRecipiente() const;
    // Rods and container of the line's latest box of the product today; none without.
    struct UltimoRecipiente {
        QString qtdeVara;
        QVariant idRecipiente;
    };
    std::optional<UltimoRecipiente> ultimoRecipiente(double idLinhaProducao, const QString& codigoProduto);

    // --- internal labels read for the box (qEtq, local, never written)
    db::Query& etiquetasLidas() { return qEtq; }  // the read-labels window fills it
    void abreEtiquetasLidas();
    bool temEtiquetasLidas() const { return qEtq.active() && !qEtq.isEmpty(); }
    int quantasLidas() const { return qEtq.active() ? qEtq.recordCount() : 0; }
    // etiquetaInterna into the list, and back from it in row order.
    void copiaParaLidas();
    void leDasLidas();

    // --- order label (Q_BuscaOP)
    struct OrdemDaEtiqueta {
        double idTabelaPcp = 0;
        QString codigoProduto;
        bool processoAgrupado = false;
    };
    std::optional<OrdemDaEtiqueta> buscaOP(double idTabelaPcp, double idProcesso, const QString& tipo,
                                           const QString& codigoProduto);

private:
    db::Query Q_DetalhesProduto;       // the product for the chosen order item
    db::Query Q_RecipienteIndustrial;  // industrial containers
    db::Query qEtq;                    // internal labels read for the box
    db::Query Q_BuscaOP;               // order label lookup
    QString m_campo;                   // the product field's text
    QString m_varas;                   // the rods field's text
};

}  // namespace station
