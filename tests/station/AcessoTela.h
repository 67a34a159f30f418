#pragma once

// The station screen's own routines that the screen tests run one at a time (a lot
// parameter read again, a tare, a label request, the balance check) without an
// operator's key or click before them. Only tests include this; the screen names it
// its friend.

#include "station/TF_ImpressaoEtiquetas.h"

class AcessoTela {
public:
    explicit AcessoTela(TF_ImpressaoEtiquetas& tela) : t(tela) {}
    explicit AcessoTela(TF_ImpressaoEtiquetas* tela) : t(*tela) {}
    // The fixtures hold their screens in smart pointers.
    template <class Ponteiro>
    explicit AcessoTela(const Ponteiro& tela) : t(*tela) {}

    // parameters, dates, order, product
    void AbreParametros(double codigoEmpresa) { t.AbreParametros(codigoEmpresa); }
    void AplicaDataProducao() { t.AplicaDataProducao(); }
    void ReabreOrdemProducao(const QString& codigoProduto) { t.ReabreOrdemProducao(codigoProduto); }
    bool IdentificaProdutoPorBarra() { return t.IdentificaProdutoPorBarra(); }
    // lots
    void BuscaLote() { t.BuscaLote(); }
    void CarregaParametroLote() { t.CarregaParametroLote(); }
    void mostraLote(const QString& numero) { t.mostraLote(numero); }
    void AjustaPainelLoteAbate() { t.AjustaPainelLoteAbate(); }
    void AtualizaRastreabilidade(const QString& codigoProduto, const QVariant& idItemTabelaPcp) {
        t.AtualizaRastreabilidade(codigoProduto, idItemTabelaPcp);
    }
    void Q_ResumoAfterScroll(db::Query& resumo) { t.Q_ResumoAfterScroll(resumo); }
    // weighing
    void ConfirmaPesagemEstavel() { t.ConfirmaPesagemEstavel(); }
    // pallets
    void habilitarPallet(int ativa) { t.habilitarPallet(ativa); }
    // label request, label list, balance, shelves
    void ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, QString& numero) {
        t.ImprimeEtiqueta(qtdEtq, numeroCaixa, numero);
    }
    double buscaLayoutImpressao() { return t.buscaLayoutImpressao(); }
    double buscaLayoutImpressaoSecundario() { return t.buscaLayoutImpressaoSecundario(); }
    void VerificaPrateleira() { t.VerificaPrateleira(); }
    void VerificaQuantidadeProduzida() { t.VerificaQuantidadeProduzida(); }

private:
    TF_ImpressaoEtiquetas& t;
};
