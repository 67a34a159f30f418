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

void TF_ImpressaoEtiquetas::abreEtiquetasLidas() {
    qEtq.close();
    qEtq.open();
}

bool TF_ImpressaoEtiquetas::VerificaEtiquetasInternas(bool forcar) {
    emit operacaoIniciada(QStringLiteral("VerificaEtiquetasInternas"));
    const bool detalhes = Q_DetalhesProduto.active() && !Q_DetalhesProduto.isEmpty();
    ctx.vProdutoExigeLeituraEtiqueta =
        detalhes && Q_DetalhesProduto.fieldByName(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asFloat() == 1;
    const bool digitosEsperando = ctx.codigoProtudoEtiquetaInterna.size() == 22;
    if (!detalhes || !(forcar || digitosEsperando) || !ctx.vProdutoExigeLeituraEtiqueta)
        return ctx.vProdutoExigeLeituraEtiqueta;

    // 1.-2. the window for the current item, with the labels read so far
    abreEtiquetasLidas();
    TF_ImpressaoEtiquetaConferencia::Estacao estacao;
    estacao.codigoEmpresa = int(empresaLinha());
    estacao.esqueceDigitosLidos = [this] { ctx.codigoProtudoEtiquetaInterna.clear(); };
    estacao.zeraPecas = [this] { AdrockSpinEdit1->setValue(0); };
    auto janela = std::make_unique<TF_ImpressaoEtiquetaConferencia>(qEtq, std::move(estacao), this);
    janela->vIdItemTabelaPCP = ordemSelecionada.item().idItemTabelaPcp;
    for (const TEtiquetaInterna& e : ctx.etiquetaInterna) {
        qEtq.append();
        qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).setAsString(e.CODIGO_BARRA);
        qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(e.CODIGO_PRODUTO);
        qEtq.fieldByName(QStringLiteral("ID")).setAsFloat(e.ID);
        qEtq.post();
    }

    // 5.-6. whatever way the window ends
    auto termina = [this, &janela] {
        if (janela->vConfirmado == 1) {
            AdrockSpinEdit1->setValue(qEtq.recordCount());
            AdrockSpinEdit1Exit();
            pecasSomenteLeitura(true);
            ctx.etiquetaInterna.clear();
            qEtq.disableControls();
            for (qEtq.first(); !qEtq.eof(); qEtq.next()) {
                TEtiquetaInterna e;
                e.CODIGO_BARRA = qEtq.fieldByName(QStringLiteral("CODBAR_ETIQUETA")).asString();
                e.CODIGO_PRODUTO = qEtq.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asFloat();
                e.ID = qEtq.fieldByName(QStringLiteral("ID")).asFloat();
                ctx.etiquetaInterna.append(e);
            }
            qEtq.first();
            qEtq.enableControls();
        } else {
            ctx.etiquetaInterna.clear();
        }
        janela.reset();
        ctx.codigoProtudoEtiquetaInterna.clear();
        if (Edit2->isEnabled() && Edit2->isVisibleTo(this))
            Edit2->setFocus();
        // The window read with the reader's port; the station takes it back.
        if (parametroPeriferico.TipoLeitor == QLatin1String("S") && !devices()->leitorAberto())
            ConectaLeitor();
    };
    try {
        // 3. digits collected in the product field are the first label read
        if (digitosEsperando) {
            janela->edtCodBarManual->setText(ctx.codigoProtudoEtiquetaInterna);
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
    return ctx.vProdutoExigeLeituraEtiqueta;
}
