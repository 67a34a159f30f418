#pragma once

// Order selection: the orders a product can be made under on this line, the candidate
// list in key list 9 (it belongs to this station's database session, so two stations
// filling it at once never see each other's orders), the row the operator picked, and
// what the lookup found out about the order (generic, the order id, the label date).
// The others get the picked item as a value, and hear of it through aoMudarItem once
// the selection settled on it, never through the list's own cursor moves.

#include "db/Query.h"
#include "station/Valores.h"

#include <QList>
#include <QString>

#include <functional>

namespace station {

class OrdemSelecionada {
public:
    OrdemSelecionada();

    // --- the candidate list (Q_OrdemProducao)
    // ReabreOrdemProducao: the list for a product from key list 9, on its first row.
    void reabre(const QString& codigoProduto, double permiteSelecionarOp);
    // The list read again keeping the pick (order and item) while it still holds it;
    // the first row otherwise.
    void refaz(const QString& codigoProduto, double permiteSelecionarOp);
    void fecha() { Q_OrdemProducao.close(); }
    bool vazia() const { return !Q_OrdemProducao.active() || Q_OrdemProducao.isEmpty(); }
    int linhas() const { return vazia() ? 0 : Q_OrdemProducao.recordCount(); }
    int atual() const { return vazia() ? -1 : Q_OrdemProducao.recNo(); }
    bool seleciona(int i);
    void primeira() { if (!vazia()) Q_OrdemProducao.first(); }
    bool localiza(double idTabelaPcp);
    // Every row as a value, the current row left where it was.
    QList<ItemOrdem> itens();

    // --- the current item
    ItemOrdem item() const { return ItemOrdem::daLinha(Q_OrdemProducao); }
    double ordemAtual() const;   // order id of the current row, 0 without
    QString itemAtual() const;   // its item id as text, empty without
    // Tells aoMudarItem about the current item; sempre: even when it is the one told last.
    void anunciaItem(bool sempre = false);
    std::function<void(const ItemOrdem&, bool sempre)> aoMudarItem;
    // The list's current row moved (the screen shows the row's pallet-label button).
    std::function<void()> aoMoverLinha;

    // --- the lookup (LocalizaOrdemProducao)
    struct Consulta {
        QString codigoProduto;
        bool comProduto = false;       // a product is typed: the scheduling looks for it
        double codigoEmpresa = 0;
        double idLinhaProducao = 0;
        double idProcesso = 0;
        QDate dia;                     // production day
        bool industrializados = false; // lines of processed goods go by priority alone
    };
    enum class Fonte { Programacao, Prioridade, Nenhuma };
    // The scheduling of the line, else the orders of the product by priority; the
    // generic flag, the order and the label date of the order found.
    Fonte localizaOrdem(const Consulta& c);
    // Key list 9 from the orders found.
    void preencheCandidatos(Fonte fonte);
    // The orders of the line for a product by priority; true when there is one.
    bool prioridade(const QString& codigoProduto, double idLinhaProducao, double idProcesso);
    QString idItemPrioridade() const;
    // The product of a barcode; the text itself when it is none.
    QString produtoDoCodigo(const QString& texto);
    // Nothing found by any of the queries.
    bool nadaEncontrado() const;
    void fechaBusca();
    // The order lookup started; no order is known until it ends.
    void iniciaBusca() { m_idTabelaPcp = -1; }

    // The item the last lookup settled on and the one before it (text ids as the
    // selector gives them), and the order of the last product entry.
    QString id_item_tabela_pcp_new, id_item_tabela_pcp_old;
    QString id_tabela_pcp_new;

    double generica() const { return m_generica; }
    void defineGenerica(double g) { m_generica = g; }
    double idTabelaPcp() const { return m_idTabelaPcp; }  // -1 while a lookup runs
    bool dataEtiquetaInformada() const { return m_dataEtiquetaInformada; }

    // What the queries hold, for tests that look at what the lookup read.
    const db::Query& consultaLista() const { return Q_OrdemProducao; }
    db::Query& consultaProgramacao() { return Q_OrdemProducaoDefault; }
    const db::Query& consultaPrioridade() const { return Q_Prioridade_OP; }

private:
    void copia(const db::Query& q);
    db::Query Q_OrdemProducao;         // the candidates of key list 9
    db::Query Q_OrdemProducaoDefault;  // scheduling of the line
    db::Query Q_Prioridade_OP;         // orders of the line for one product
    db::Query Q_CodigoBarra;           // product of a barcode
    double m_generica = 1;
    double m_idTabelaPcp = 0;
    bool m_dataEtiquetaInformada = false;
};

}  // namespace station
