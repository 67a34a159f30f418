#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace labels {

// The screen side of a label worker. The worker hands every call to the screen
// thread and waits until it returns; an implementation therefore runs on the screen
// thread only, reads the request's screen references there, and does nothing once
// its screen has closed. Each step does nothing when its reference is none.
class ScreenSteps {
public:
    virtual ~ScreenSteps() = default;

    // Status bar `BarraStatus`: one simple panel with textoTotalEtiquetas().
    virtual void MostraTotalEtiquetas(const TEtiqueta& etiqueta) = 0;
    // Gauge `BarraProgressao`: maximum qtdEtiquetas, progress 0.
    virtual void IniciaBarraProgresso(const TEtiqueta& etiqueta) = 0;
    // Gauge `BarraProgressao`: one step more.
    virtual void AvancaBarraProgresso(const TEtiqueta& etiqueta) = 0;
    // Status bar `BarraStatus`: textoContagem().
    virtual void MostraContagem(const TEtiqueta& etiqueta) = 0;
    // The standard message, modal: returns when the operator has closed it. Texts
    // break lines with CR; the window shows CR, LF and CR LF each as one break.
    virtual void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) = 0;
    // Close and open `Q_Rastreabilidade`; errors ignored.
    virtual void ReabreRastreabilidade(const TEtiqueta& etiqueta) = 0;
    // Close and open `Q_Resumo`; errors ignored.
    virtual void ReabreResumo(const TEtiqueta& etiqueta) = 0;
    // Close and open `Q_BuscaPallet`; a failure shows "Problemas com a impressão da
    // Etiqueta Pallet!" (20, error sound).
    virtual void ReabreBuscaPallet(const TEtiqueta& etiqueta) = 0;
    // Reopen `Q_SaldoProducao` on the product it showed; closed when empty; errors ignored.
    virtual void ReabreSaldoProducao(const TEtiqueta& etiqueta) = 0;
    // Show and repaint, or hide, `pnlConfirmaPesagem`.
    virtual void MostraConfirmacao(const TEtiqueta& etiqueta) = 0;
    virtual void OcultaConfirmacao(const TEtiqueta& etiqueta) = 0;
    // The `ID` of every row of `Q_EtiquetaInterna`, in row order, when the query
    // exists and is open; no value otherwise.
    virtual std::optional<std::vector<double>> LeEtiquetasInternas(const TEtiqueta& etiqueta) = 0;
    // Close and open `Q_EtiquetaInterna`.
    virtual void ReabreEtiquetasInternas(const TEtiqueta& etiqueta) = 0;
    // The box went onto another pallet than asked (`idPallet` is the one it went onto)
    // or was refused for its pallet: load the pallet panel again. Nothing by default.
    virtual void RecarregaPallet(const TEtiqueta&) {}
    // An unexpected error of the run. The default hands it to the library's error
    // handler (the error dialog), which stays available after the screen has closed.
    virtual void MostraErro(const std::exception& erro);
};

// "Etiquetas : 1 de " + qtdEtiquetas, as the request stands when the run starts.
QString textoTotalEtiquetas(const TEtiqueta& etiqueta);
// "Etiquetas Impressas: " + iteracaoEtiquetas + " de " + qtdEtiquetas.
QString textoContagem(const TEtiqueta& etiqueta);

}  // namespace labels
