#pragma once

// Values the station's workflows hand each other: what was picked, entered, weighed.
// Plain copies, never a query cursor or a widget's text, so that one workflow reading
// them cannot move another's row.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Query;
}

namespace station {

// The order item the operator works on (a row of the order selector).
struct ItemOrdem {
    double idTabelaPcp = 0;
    double idItemTabelaPcp = 0;
    QString codigoProduto;
    QString descricao;               // "id - description", as the selector shows it
    double codigoAlmoxarifado = 0;
    bool imprimeEtiquetaPallet = false;
    double idLayoutEtiquetaPallet = 0;
    double quantidadeProduzidaPallet = 0;
    QString unidadeProduzidaPallet;  // "Cx" or "Kg"
    double palletDistinto = 0;

    bool valido() const { return idTabelaPcp != 0; }
    // The current row of an order query; an empty value without one.
    static ItemOrdem daLinha(const db::Query& q);
    bool operator==(const ItemOrdem& o) const {
        return idTabelaPcp == o.idTabelaPcp && idItemTabelaPcp == o.idItemTabelaPcp &&
               codigoProduto == o.codigoProduto;
    }
};

// What the label request needs of the product details of the item.
struct DetalhesProduto {
    bool presente = false;                // the details were found
    QString codigoProduto;
    double sequencialProduto = 0;
    std::optional<double> idTabelaPcp, idItemTabelaPcp, idOrdemVenda, sequencialPedido;
    int qtdMinimaPecas = 0, qtdMaximaPecas = 0;
    QString tipoUnidadeMedida;
    double diasValidade = 0;
    QDate dataValidade, dataAbate;
    double diasCongelamento = 0;
    QVariant sexo;
    bool retornoPorPeca = false;          // retorno_mp_etiqueta_por_peca
    bool loteAbateEtiqueta = false;       // the slaughter lots of the box go on its label
    bool exigeEtiquetaInterna = false;

    static DetalhesProduto daLinha(const db::Query& q);
};

// The production lot of the box.
struct LoteCaixa {
    QString numero;                  // as the operator sees it
    QString descricao;
    double idParametroLote = 0;
    double validaQtdePeca = 0;       // VALIDA_QTDE_PECA
    bool validaPeso = false;         // VALIDA_PESO is 1: weight limits enforced
    QString operacao;                // "RP" reprocessing, "RC" reclassification, ...
    double sobra = 0;                // a leftover lot (1)
    bool retornoMateriaPrima = false;

    // The number as a number; 0 when it is none.
    double numeroLote() const;
};

// The tare of the box and its parts.
struct TaraDaCaixa {
    double tara = 0;                  // what the scale subtracted
    double pesoCarretilha = 0;
    double pesoGancheira = 0;
    double pesoEmbalagemAgregado = 0; // plastic packaging weight
    double taraAgregada = 0;          // outer packaging weight when it is plastic, else 0
    double taraEmbalagem = 0;         // packaging tare of the item
    double pesoEmbalagemExterna = 0;  // outer packaging weight
    double taraTotalVara = 0;         // rods alone

    // The tare printed on the label: the scale's tare less trolley, hook and plastic
    // packaging, plus the outer packaging when it is plastic; each step to 3 decimals.
    double taraEtiqueta() const;
};

// A weighing the checks accepted.
struct PesagemValidada {
    double pesoLiquido = 0;     // net weight to record
    double pesoPadraoReal = 0;  // scale net weight a variable standard weight replaced
    double quantidade = 0;      // pieces of the box
    int pecasCampo = 0;         // pieces as typed, for the per-piece return
    double pesoMinimo = 0, pesoMaximo = 0;  // weight limits of the box, kg
};

}  // namespace station
