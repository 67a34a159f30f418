// Internal labels: products whose boxes are made of labelled pieces have every piece's
// label read into the box; the count of labels read is the box's piece count.
#include "station/TF_ImpressaoEtiquetas.h"

#include "station/ScaleConnections.h"
#include "corrections/TF_ImpressaoEtiquetaConferencia.h"
#include "ui/common/Dialogs.h"

#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>

#include <memory>

bool TF_ImpressaoEtiquetas::VerificaEtiquetasInternas(bool forcar) {
    emit operacaoIniciada(QStringLiteral("VerificaEtiquetasInternas"));
    const bool detalhes = produtoEmProducao.presente();
    produtoEmProducao.vProdutoExigeLeituraEtiqueta =
        detalhes && produtoEmProducao.numero(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
    const bool digitosEsperando = produtoEmProducao.codigoProtudoEtiquetaInterna.size() == 22;
    if (!detalhes || !(forcar || digitosEsperando) || !produtoEmProducao.vProdutoExigeLeituraEtiqueta)
        return produtoEmProducao.vProdutoExigeLeituraEtiqueta;

    // 1.-2. the window for the current item, with the labels read so far
    produtoEmProducao.abreEtiquetasLidas();
    TF_ImpressaoEtiquetaConferencia::Estacao estacao;
    estacao.codigoEmpresa = int(empresaLinha());
    estacao.esqueceDigitosLidos = [this] { produtoEmProducao.codigoProtudoEtiquetaInterna.clear(); };
    estacao.zeraPecas = [this] { AdrockSpinEdit1->setValue(0); };
    auto janela = std::make_unique<TF_ImpressaoEtiquetaConferencia>(produtoEmProducao.etiquetasLidas(), std::move(estacao), this);
    janela->vIdItemTabelaPCP = ordemSelecionada.item().idItemTabelaPcp;
    produtoEmProducao.copiaParaLidas();

    // 5.-6. whatever way the window ends
    auto termina = [this, &janela] {
        if (janela->vConfirmado == 1) {
            AdrockSpinEdit1->setValue(produtoEmProducao.quantasLidas());
            AdrockSpinEdit1Exit();
            pecasSomenteLeitura(true);
            produtoEmProducao.leDasLidas();
        } else {
            produtoEmProducao.etiquetaInterna.clear();
        }
        janela.reset();
        produtoEmProducao.codigoProtudoEtiquetaInterna.clear();
        if (Edit2->isEnabled() && Edit2->isVisibleTo(this))
            Edit2->setFocus();
        // The window read with the reader's port; the station takes it back.
        if (parametroPeriferico.TipoLeitor == QLatin1String("S") && !devices()->leitorAberto())
            ConectaLeitor();
    };
    try {
        // 3. digits collected in the product field are the first label read
        if (digitosEsperando) {
            janela->edtCodBarManual->setText(produtoEmProducao.codigoProtudoEtiquetaInterna);
            janela->edtCodBarManualExit();
        }
        // 4.
        modo.suspendePesagem(station::ModoEstacao::Motivo::EtiquetasInternas);
        if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
            devices()->fechaLeitor();
        ui::execModal(janela.get());
    } catch (...) {
        termina();
        throw;
    }
    termina();
    return produtoEmProducao.vProdutoExigeLeituraEtiqueta;
}
