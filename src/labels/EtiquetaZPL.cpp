#include "labels/EtiquetaZPL.h"

#include "core/SilentStop.h"
#include "db/Query.h"
#include "db/Services.h"
#include "labels/ArquivoEtiqueta.h"
#include "labels/ImpressoraSaida.h"
#include "labels/MontaCampoLayout.h"
#include "labels/ParametrosEtiqueta.h"
#include "labels/RenderizaLayout.h"

#include <cmath>
#include <optional>

namespace labels {

namespace {

constexpr int kFonteAviso = 20;
constexpr int kFonteErroLayout = 9;
const QString kFalhaImpressao = QStringLiteral("04-Falha na impressão");

// Once the primary label is out the box carries it: a failing secondary label
// leaves the box alone.
void desfaz(RenderJob& job, bool secundario, const QString& motivo) {
    if (!secundario)
        job.DesfazGeracao(motivo);
}

}  // namespace

bool EtiquetaZPL::ImprimirLayout(RenderJob& job, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    CabecalhoLayout cab;
    cab.id = e.idLayoutImpressao;
    if (secundario) {
        if (std::trunc(e.idLayoutImpressaoSecundaria) < 1)
            return true;
        cab.id = e.idLayoutImpressaoSecundaria;
    }
    cab.idTexto = textoId(cab.id);

    const std::optional<CabecalhoLayout> lido = LeCabecalhoLayout(job.dataBaseNameThread(), cab.id);
    if (!lido) {
        const QString msg = mensagemLayoutInexistente(cab.idTexto);
        job.MostraMensagem(msg, kFonteAviso, true);
        // The box was recorded for this label: it must not stay without one.
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        core::silentStop();
    }
    cab = *lido;

    return cab.modelo ? imprimeModelo(job, cab, secundario) : imprimeCampos(job, cab, secundario);
}

bool EtiquetaZPL::imprimeCampos(RenderJob& job, const CabecalhoLayout& cab, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    const QString base = job.dataBaseNameThread();
    std::optional<ArquivoEtiqueta> arquivo;
    bool resultado = false;
    bool porArquivo = false;
    try {
        arquivo = ArquivoEtiqueta::reserva(e.numeroCaixa, relogio);
        if (!cab.ativo) {
            job.MostraMensagem(mensagemLayoutInativo(cab.idTexto), kFonteAviso, true);
            throw ErroLayout(QStringLiteral("Operation aborted"));
        }

        ParametrosLayout parametros(e, TipoLayout::Campos, base);
        const CamposRenderizados r = RenderizaCampos(base, cab, parametros);
        if (r.unicode)
            job.setImpressaodll(true);
        if (!r.unicode) {
            arquivo->grava(r.linhas);
            porArquivo = true;
        } else {
            try {
                EnviaTextoImpressora(r.texto, e.portaImpressora);
                resultado = true;
            } catch (const ImpressoraErro& erro) {
                // Silence here would keep a box whose label never came out.
                job.MostraMensagem(erro.message(), kFonteAviso, true);
                desfaz(job, secundario, kFalhaImpressao);
            }
        }
    } catch (const LayoutSemDados& semDados) {
        porArquivo = false;
        desfaz(job, secundario, QStringLiteral("02-") + semDados.message());
        job.MostraMensagem(semDados.message(), kFonteAviso, true);
    } catch (const std::exception& erro) {
        porArquivo = false;
        const QString msg = mensagemErroCampos(cab, textoErroLayout(erro));
        job.MostraMensagem(msg, kFonteErroLayout, true);
        desfaz(job, secundario, QStringLiteral("03-") + msg);
    }

    if (cab.id != 0)
        registraUsoLayout(base, cab.id);
    if (porArquivo) {
        bool disparaSomErro = false;
        resultado = EnviaArquivoPorta(arquivo->caminho(), e.portaImpressora, disparaSomErro,
                                      [&job](const QString& texto, int fonte, bool som) { job.MostraMensagem(texto, fonte, som); });
        if (!resultado)
            desfaz(job, secundario, kFalhaImpressao);
    }
    if (arquivo)
        arquivo->remove();
    job.setImpressaodll(false);
    return resultado;
}

bool EtiquetaZPL::imprimeModelo(RenderJob& job, const CabecalhoLayout& cab, bool secundario) {
    const TEtiqueta& e = job.etiqueta();
    try {
        db::Query sql(job.dataBaseNameThread());
        sql.setSql(cab.sql);
        ParametrosLayout parametros(e, TipoLayout::Modelo, job.dataBaseNameThread());
        const TParametrosEtiquetaList lista = parametros.lista(sql.paramNames());
        return lista.ImprimirModeloZPL(e.portaImpressora, cab.id);
    } catch (const LayoutSemDados& erro) {
        desfaz(job, secundario, QStringLiteral("02-") + erro.message());
        job.MostraMensagem(erro.message(), kFonteAviso, true);
    } catch (const ImpressoraErro& erro) {
        // A printer that is off must not leave a recorded box without its label.
        job.MostraMensagem(erro.message(), kFonteAviso, true);
        desfaz(job, secundario, kFalhaImpressao);
    } catch (const std::exception& erro) {
        const QString msg = textoErroLayout(erro);
        job.MostraMensagem(msg, kFonteAviso, true);
        desfaz(job, secundario, QStringLiteral("03-") + msg);
    }
    return false;
}

}  // namespace labels
