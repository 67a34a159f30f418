#pragma once

#include "labels/ScreenSteps.h"

#include <QPointer>

class TF_ImpressaoEtiquetas;
namespace db {
class Query;
}

namespace station {

// The station screen's side of its label workers. The worker hands each step to the
// screen thread and waits; a step touches only objects the screen still owns (a
// reference the screen no longer holds, or any reference once the screen has closed,
// is left alone), so a worker that outlives its screen finishes without a crash.
class TelaEtiquetas : public labels::ScreenSteps {
public:
    explicit TelaEtiquetas(TF_ImpressaoEtiquetas* tela);

    // The screen is closing: from now on every step does nothing.
    void fecha();
    bool fechada() const;

    void MostraTotalEtiquetas(const labels::TEtiqueta& etiqueta) override;
    void IniciaBarraProgresso(const labels::TEtiqueta& etiqueta) override;
    void AvancaBarraProgresso(const labels::TEtiqueta& etiqueta) override;
    void MostraContagem(const labels::TEtiqueta& etiqueta) override;
    void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) override;
    void ReabreRastreabilidade(const labels::TEtiqueta& etiqueta) override;
    void ReabreResumo(const labels::TEtiqueta& etiqueta) override;
    void ReabreBuscaPallet(const labels::TEtiqueta& etiqueta) override;
    void ReabreSaldoProducao(const labels::TEtiqueta& etiqueta) override;
    void MostraConfirmacao(const labels::TEtiqueta& etiqueta) override;
    void OcultaConfirmacao(const labels::TEtiqueta& etiqueta) override;
    std::optional<std::vector<double>> LeEtiquetasInternas(const labels::TEtiqueta& etiqueta) override;
    void ReabreEtiquetasInternas(const labels::TEtiqueta& etiqueta) override;
    void RecarregaPallet(const labels::TEtiqueta& etiqueta) override;

private:
    TF_ImpressaoEtiquetas* tela() const;
    template <typename T>
    T* widget(const labels::ScreenRef& ref) const;
    db::Query* consulta(const labels::ScreenRef& ref) const;
    void reabre(const labels::ScreenRef& ref) const;

    QPointer<TF_ImpressaoEtiquetas> m_tela;
    bool m_fechada = false;
};

}  // namespace station
