#include "labels/EtiquetaZPL.h"

#include "core/SilentStop.h"
#include "db/Query.h"
#include "db/Services.h"
#include "labels/ArquivoEtiqueta.h"
#include "labels/ImpressoraSaida.h"
#include "labels/ParametrosEtiqueta.h"
#include "labels/RenderizaLayout.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace labels {

namespace {

constexpr int kFonteAviso = 20;
constexpr int kFonteErroLayout = 9;

// Once the primary label is out the box carries it: a failing secondary label
// leaves the box alone.
void desfaz(RenderJob& job, bool secundario, const QString& motivo) {
    if (!secundario)
        job.DesfazGeracao(motivo);
}

// Messages of one rendering, shown in order once the box has been dealt with.
class Avisos {
public:
    void add(const QString& texto, int fonte) { m_itens.push_back({texto, fonte}); }
    void mostra(RenderJob& job) {
        for (const auto& [texto, fonte] : m_itens)
            job.MostraMensagem(texto, fonte, true);
        m_itens.clear();
    }

private:
    std::vector<std::pair<QString, int>> m_itens;
};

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
        // The box was recorded for this label: it must not stay without one, not even
        // while the operator reads the message.
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        job.MostraMensagem(msg, kFonteAviso, true);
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
    // Messages wait until the box is undone: an operator reading one must never keep
    // an unprinted box counted anywhere.
    Avisos avisos;
    try {
        arquivo = ArquivoEtiqueta::reserva(e.numeroCaixa, relogio);
        if (!cab.ativo) {
            avisos.add(mensagemLayoutInativo(cab.idTexto), kFonteAviso);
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
                desfaz(job, secundario, erro.falha().motivo());
                avisos.add(erro.message(), kFonteAviso);
            }
        }
    } catch (const LayoutSemDados& semDados) {
        // No row, or a label with nothing to print: no label.
        porArquivo = false;
        desfaz(job, secundario, QStringLiteral("02-") + semDados.message());
        avisos.add(semDados.message(), kFonteAviso);
    } catch (const std::exception& erro) {
        porArquivo = false;
        const QString msg = mensagemErroCampos(cab, textoErroLayout(erro));
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        avisos.add(msg, kFonteErroLayout);
    }

    if (cab.id != 0)
        registraUsoLayout(base, cab.id);
    if (porArquivo) {
        bool disparaSomErro = false;
        FalhaImpressao falha;
        resultado = EnviaArquivoPorta(arquivo->caminho(), e.portaImpressora, disparaSomErro,
                                      [&avisos](const QString& texto, int fonte, bool) { avisos.add(texto, fonte); },
                                      &falha);
        if (!resultado)
            desfaz(job, secundario, falha.motivo());
    }
    if (arquivo)
        arquivo->remove();
    job.setImpressaodll(false);
    avisos.mostra(job);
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
        desfaz(job, secundario, erro.falha().motivo());
        job.MostraMensagem(erro.message(), kFonteAviso, true);
    } catch (const std::exception& erro) {
        const QString msg = textoErroLayout(erro);
        desfaz(job, secundario, QStringLiteral("03-") + msg);
        job.MostraMensagem(msg, kFonteAviso, true);
    }
    return false;
}

}  // namespace labels
