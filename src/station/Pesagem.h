#pragma once

// The tare of the box and the checks a weighing must pass before it goes to its labels.
// It owns the packaging-tare query of the item and the parts of the tare; the screen
// shows what it gives and hands the weighing on as a value.

#include "db/Query.h"
#include "station/Valores.h"

#include <QString>

#include <optional>

namespace station {

class Pesagem {
public:
    Pesagem();

    // What Atualiza_Tara reads of the product, the item and the parameters.
    struct EntradaTara {
        bool comProduto = false;            // product details are open
        std::optional<double> pecas;        // pieces to bind; none: keep those bound last
        QString codigoProduto;
        std::optional<double> idItemTabelaPcp;
        bool carcaca = false;               // bone-in meat on the rail (classification CCO)
        double carretilhaParametros = 0, carretilhaProduto = 0;
        bool usaGancheira = false;
        double gancheiraParametros = 0, gancheiraProduto = 0;
    };
    // Atualiza_Tara: the tare of the product in its item, of the trolley and hanger and
    // of the container; false, with the text for the operator, when it came out negative.
    bool Atualiza_Tara(const EntradaTara& entrada, QString* recusa = nullptr);
    bool pecasLigadas() const { return m_pecasLigadas; }

    const TaraDaCaixa& tara() const { return m_tara; }
    void defineTara(const TaraDaCaixa& tara) { m_tara = tara; }
    void defineTaraLida(double tara) { m_tara.tara = tara; }  // the tare shown when confirmed
    void zeraTara();
    int utilizaEmbalagemPlastica() const { return m_utilizaEmbalagemPlastica; }
    // Container and rods of the box (product entry keeps them current).
    void defineRecipiente(double taraTotalRecipiente, double taraTotalVara);
    double taraTotalRecipiente() const { return m_taraTotalRecipiente; }

    // Packaging figures of the item's tare, for the "Taras" group; presente false
    // without a row.
    struct Figuras {
        bool presente = false;
        double pesoEmbalagem = 0, pesoEmbalagemPlastica = 0, embalagemIndividual = 0, embalagemColetiva = 0;
    };
    Figuras figuras() const;

    // The gross weight shown for a standard weight v: a plastic crate's own weight is
    // replaced by its film.
    double brutoPesoPadrao(double v) const;

    // The weight checks of a confirmation.
    struct Leitura {
        double liquido = 0;                  // net weight shown
        double pecas = 0;
        bool pesoPadraoVariavel = false;     // the scale weight must lie about the standard
        double padrao = 0, variacaoMinima = 0, variacaoMaxima = 0;
        double pesoPadraoProduto = 0;        // what a weight inside the band records
        double pesoMinimo = 0, pesoMaximo = 0;
    };
    struct Resultado {
        bool aceita = false;
        bool foraDaFaixa = false;            // refused by the standard-weight band
        QString recusa;                      // text for the operator
        int fonte = 18;
        PesagemValidada pesagem;
    };
    static Resultado confere(const Leitura& l);

    // The standard net weight of a product; 0 when it has none or it cannot be read.
    static double PesoPadraoProduto(const QString& codigoProduto);

private:
    db::Query Q_Tara;  // packaging tare of the product in the order item
    TaraDaCaixa m_tara;
    int m_utilizaEmbalagemPlastica = 0;  // 1: plastic packaging
    double m_taraTotalRecipiente = 0;    // rods and industrial container
    bool m_pecasLigadas = false;         // p_qtd_pc has been bound once
};

}  // namespace station
