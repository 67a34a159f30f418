#pragma once

#include "labels/PrintLock.h"
#include "labels/ProductionRecord.h"
#include "labels/TEtiqueta.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace labels {

class LabelRenderer;
class LabelValidator;
class ScreenSteps;

// What a worker uses besides its request.
struct LabelWorkerParts {
    std::shared_ptr<LabelValidator> validator;  // required when the request validates
    std::shared_ptr<LabelRenderer> renderer;    // required when the request prints
    std::shared_ptr<ScreenSteps> screen;        // none: nothing on screen is updated
    // The confirmation pause after a printed label; none sleeps.
    std::function<void(std::chrono::milliseconds)> pause;
};

// The label worker: one thread per request that numbers, validates, records and
// prints its labels one after the other, holding the process-wide print lock (in
// request order) unless the request prints through the spooler. Screen updates are
// handed to the screen thread, and the worker waits for each.
//
// The requester keeps the handle CriarEtq returns for as long as it likes: it stays
// valid after the run has ended, and then reports processoTerminado().
class TGeraEtiquetaTesteira : public std::enable_shared_from_this<TGeraEtiquetaTesteira> {
public:
    using Handle = std::shared_ptr<TGeraEtiquetaTesteira>;

    // Screen thread. Takes its own copy of the request (the slaughter-lot list moves
    // with it), takes its turn at the print lock and starts running. `etiquetasInternas`
    // makes an internal-label request (one label, counted in quantidadeEtiquetasInternas).
    // Throws, with nothing started, when a part the request needs is missing.
    static Handle CriarEtq(TEtiqueta etiqueta, bool etiquetasInternas, LabelWorkerParts parts);

    ~TGeraEtiquetaTesteira();
    TGeraEtiquetaTesteira(const TGeraEtiquetaTesteira&) = delete;
    TGeraEtiquetaTesteira& operator=(const TGeraEtiquetaTesteira&) = delete;

    // --- the requester's side (any thread)
    // Stop before the next label; the label in progress completes.
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    // The run has ended, whichever way (`FprocessoTerminado`).
    bool processoTerminado() const { return m_processoTerminado; }
    // Waits for the end of the run. On the screen thread it keeps running the screen
    // calls of every worker meanwhile, so a worker that waits for the screen (or for
    // the print lock held by such a worker) cannot hang the wait.
    void WaitFor();
    bool WaitFor(std::chrono::milliseconds timeout);

    // --- the steps of the run (worker thread: validation, rendering)
    TEtiqueta& etiqueta() { return m_etiqueta; }
    const TEtiqueta& etiqueta() const { return m_etiqueta; }
    QString dataBaseNameThread() const { return m_dataBaseNameThread; }
    int quantidadeEtiquetasInternas() const { return m_quantidadeEtiquetasInternas; }
    bool validouEtq() const { return m_validouEtq; }
    void setValidouEtq(bool v) { m_validouEtq = v; }
    bool etiquetaImpressa() const { return m_etiquetaImpressa; }
    bool Impressaodll() const { return m_impressaodll; }
    void setImpressaodll(bool v) { m_impressaodll = v; }
    QString mensagemSincronizada() const { return m_mensagemSincronizada; }
    int tamanhoFonteMsg() const { return m_tamanhoFonteMsg; }
    bool disparaSomErro() const { return m_disparaSomErro; }

    // Shows a message to the operator on the screen thread and waits until it is
    // closed (`mensagemSincronizada`, `tamanhoFonteMsg`, `disparaSomErro`).
    void MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro);

    // Takes the box of the label in progress out of production again, with its
    // motive ("01-" shelf ... "06-" slaughter-lot links): frees its shelf position and
    // deletes its production row, which leaves a row of the boxes not printed; when
    // the row was never recorded, writes that row itself. At most once a label: a
    // second call does nothing. Never throws: when the undo fails, the error dialog
    // names the box so that the operator can reverse it. True when undone now.
    bool DesfazGeracao(const QString& motivo);
    // The box of the label in progress has been undone.
    bool geracaoDesfeita() const { return m_desfeito; }

private:
    TGeraEtiquetaTesteira(TEtiqueta etiqueta, bool etiquetasInternas, LabelWorkerParts parts);

    void Execute();
    void IniciaProcesso();
    enum class Outcome { Next, EndRun };
    Outcome produzEtiqueta();
    void numeraCaixa();
    void desfazNaoImpressa(const QString& erro);
    bool gravaLoteEntrada();
    bool gravaLotesAbate();
    void reservaPrateleira();
    void imprime();
    void confirma();
    void refreshScreen();

    // Runs a step of the screen on the screen thread and waits (nothing without a screen).
    void naTela(const std::function<void(ScreenSteps&)>& step);
    void mostraErro(const std::exception& erro);

    TEtiqueta m_etiqueta;
    LabelWorkerParts m_parts;
    QString m_dataBaseNameThread;
    int m_quantidadeEtiquetasInternas = 0;
    std::optional<PrintLock::Ticket> m_ticket;

    bool m_validouEtq = false;
    bool m_etiquetaImpressa = false;
    bool m_impressaodll = false;
    QString m_mensagemSincronizada;
    int m_tamanhoFonteMsg = 0;
    bool m_disparaSomErro = false;
    bool m_desfeito = false;
    // The production row of the label in progress has been committed.
    bool m_registrado = false;
    // The renderer has answered for the primary layout of the label in progress.
    bool m_primariaRespondida = false;
    // What recording the label in progress changed (undone with it).
    std::optional<ProductionRecord::Gravacao> m_gravacao;

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_processoTerminado{false};
    std::thread m_thread;
    std::mutex m_joinMutex;
};

// Waits for every label worker still running (the library's finish), serving their
// screen calls meanwhile when called on the screen thread.
void waitForAllWorkers();
// Label workers not yet ended.
int runningWorkers();

}  // namespace labels
