// The label worker as the renderer sees it.
#include "labels/EtiquetaZPL.h"

#include "labels/TGeraEtiquetaTesteira.h"

namespace labels {

namespace {

// Lets the renderer work against RenderJob alone by passing each call straight to the worker. It
// keeps a reference and owns nothing, so the worker must outlive it.
class WorkerJob : public RenderJob {
public:
    explicit WorkerJob(TGeraEtiquetaTesteira& w) : m_w(w) {}
    const TEtiqueta& etiqueta() const override { return m_w.etiqueta(); }
    QString dataBaseNameThread() const override { return m_w.dataBaseNameThread(); }
    void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) override {
        m_w.MostraMensagem(mensagem, tamanhoFonte, disparaSomErro);
    }
    bool DesfazGeracao(const QString& motivo) override { return m_w.DesfazGeracao(motivo); }
    void setImpressaodll(bool v) override { m_w.setImpressaodll(v); }

private:
    TGeraEtiquetaTesteira& m_w;
};

}  // namespace

bool EtiquetaZPL::ImprimirLayout(TGeraEtiquetaTesteira& worker, bool secundario) {
    WorkerJob job(worker);
    // Passing a RenderJob selects the other overload, so this does not call itself. The adapter
    // lives on the stack for just this one rendering.
    return ImprimirLayout(job, secundario);
}

}  // namespace labels
