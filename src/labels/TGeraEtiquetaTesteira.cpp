#include "labels/TGeraEtiquetaTesteira.h"

#include "core/Prompt.h"
#include "core/SilentStop.h"
#include "db/Database.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelValidator.h"
#include "labels/LimitesCaixa.h"
#include "labels/PrinterReadiness.h"
#include "labels/ProductionRecord.h"
#include "labels/ScreenCalls.h"
#include "labels/ScreenSteps.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace labels {

namespace {

const QString kCR = QStringLiteral("\r");

// How long an undo waits for a database that went away.
constexpr std::chrono::seconds kEsperaDesfazer{30};

db::DbError erroDesfazer(const TEtiqueta& e, const QString& motivo, const QString& erro) {
    return db::DbError(QStringLiteral("Não foi possível desfazer a etiqueta %1 (%2).").arg(e.numeroCaixa, motivo.left(3)) +
                       kCR + QStringLiteral("Estorne a caixa %1 se ela constar na produção.").arg(e.numeroCaixa) + kCR +
                       kCR + erro);
}

QString problemasAoGerar(const QString& erro) {
    return QStringLiteral("Problemas ao gerar Etiqueta Testeira! ") + kCR + erro;
}

// Workers not yet ended, for the library's finish.
std::mutex g_registryMutex;
std::vector<std::weak_ptr<TGeraEtiquetaTesteira>>& registry() {
    static auto* r = new std::vector<std::weak_ptr<TGeraEtiquetaTesteira>>;
    return *r;
}

std::vector<TGeraEtiquetaTesteira::Handle> liveWorkers() {
    std::lock_guard<std::mutex> l(g_registryMutex);
    auto& r = registry();
    std::vector<TGeraEtiquetaTesteira::Handle> out;
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const std::weak_ptr<TGeraEtiquetaTesteira>& w) {
                               auto h = w.lock();
                               if (!h || h->processoTerminado())
                                   return true;
                               out.push_back(h);
                               return false;
                           }),
            r.end());
    return out;
}

}  // namespace

// ---------------------------------------------------------------- ScreenSteps

void ScreenSteps::MostraErro(const std::exception& erro) { core::handleError(nullptr, erro); }

QString textoTotalEtiquetas(const TEtiqueta& e) {
    return QStringLiteral("Etiquetas : 1 de ") + QString::number(e.qtdEtiquetas);
}

QString textoContagem(const TEtiqueta& e) {
    return QStringLiteral("Etiquetas Impressas: ") + QString::number(e.iteracaoEtiquetas) + QStringLiteral(" de ") +
           QString::number(e.qtdEtiquetas);
}

// ---------------------------------------------------------------- construction

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(TEtiqueta etiqueta, bool etiquetasInternas, LabelWorkerParts parts)
    : m_etiqueta(std::move(etiqueta)), m_parts(std::move(parts)) {
    if (etiquetasInternas) {
        m_etiqueta.etiquetaInterna = true;
        m_quantidadeEtiquetasInternas = m_etiqueta.qtdEtiquetas;
        m_etiqueta.qtdEtiquetas = 1;
    } else {
        m_etiqueta.Q_ParametrosAdicionais = ScreenRef();
        m_etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        m_etiqueta.etiquetaInterna = false;
    }
    m_dataBaseNameThread = m_etiqueta.dataBaseName.trimmed();
    if (m_dataBaseNameThread.isEmpty())
        m_dataBaseNameThread = QStringLiteral("data_base");
}

TGeraEtiquetaTesteira::Handle TGeraEtiquetaTesteira::CriarEtq(TEtiqueta etiqueta, bool etiquetasInternas,
                                                              LabelWorkerParts parts) {
    if (etiqueta.validaTesteira && !parts.validator)
        throw std::invalid_argument("Rotina de validação de etiquetas não disponível.");
    if (etiqueta.imprimeTesteira && !parts.renderer)
        throw std::invalid_argument("Rotina de impressão de etiquetas não disponível.");

    Handle worker(new TGeraEtiquetaTesteira(std::move(etiqueta), etiquetasInternas, std::move(parts)));
    // The turn is taken here, on the requester's thread, so that requests print in
    // the order they were made whatever order their threads start in.
    if (!worker->m_etiqueta.usaSpoolImpressora)
        worker->m_ticket = printLock().takeTicket();
    {
        std::lock_guard<std::mutex> l(g_registryMutex);
        auto& r = registry();
        // Ended workers leave the list as new ones come, so it never grows with the shift.
        r.erase(std::remove_if(r.begin(), r.end(),
                               [](const std::weak_ptr<TGeraEtiquetaTesteira>& w) {
                                   auto h = w.lock();
                                   return !h || h->processoTerminado();
                               }),
                r.end());
        r.push_back(worker);
    }
    try {
        // The thread owns the worker while it runs; the requester's handle may go.
        worker->m_thread = std::thread([self = worker] { self->Execute(); });
    } catch (...) {
        if (worker->m_ticket)
            printLock().abandon(*worker->m_ticket);
        worker->m_processoTerminado = true;
        throw;
    }
    return worker;
}

TGeraEtiquetaTesteira::~TGeraEtiquetaTesteira() {
    if (!m_thread.joinable())
        return;
    // The last owner may be the worker's own thread, which cannot join itself.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void TGeraEtiquetaTesteira::WaitFor() { WaitFor(std::chrono::milliseconds::max()); }

bool TGeraEtiquetaTesteira::WaitFor(std::chrono::milliseconds timeout) {
    if (std::this_thread::get_id() == m_thread.get_id())
        return false;
    const bool ended =
        screencalls::waitUntil([this] { return processoTerminado(); },
                               timeout == std::chrono::milliseconds::max()
                                   ? std::nullopt
                                   : std::optional<std::chrono::milliseconds>(timeout));
    if (ended) {
        std::lock_guard<std::mutex> l(m_joinMutex);
        if (m_thread.joinable())
            m_thread.join();
    }
    return ended;
}

void waitForAllWorkers() {
    for (auto& worker : liveWorkers())
        worker->WaitFor();
}

int runningWorkers() { return int(liveWorkers().size()); }

// ---------------------------------------------------------------- screen steps

void TGeraEtiquetaTesteira::naTela(const std::function<void(ScreenSteps&)>& step) {
    std::shared_ptr<ScreenSteps> screen = m_parts.screen;
    if (!screen)
        return;
    screencalls::run([&] { step(*screen); });
}

void TGeraEtiquetaTesteira::MostraMensagem(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) {
    m_mensagemSincronizada = mensagem;
    m_tamanhoFonteMsg = tamanhoFonte;
    m_disparaSomErro = disparaSomErro;
    naTela([this](ScreenSteps& s) { s.MostraMensagem(m_mensagemSincronizada, m_tamanhoFonteMsg, m_disparaSomErro); });
}

void TGeraEtiquetaTesteira::mostraErro(const std::exception& erro) {
    if (dynamic_cast<const core::SilentStop*>(&erro))
        return;
    try {
        if (m_parts.screen)
            naTela([&](ScreenSteps& s) { s.MostraErro(erro); });
        else
            screencalls::run([&] { core::handleError(nullptr, erro); });
    } catch (...) {
        // Nothing is left to tell the operator with.
    }
}

void TGeraEtiquetaTesteira::refreshScreen() {
    naTela([this](ScreenSteps& s) {
        s.AvancaBarraProgresso(m_etiqueta);
        s.MostraContagem(m_etiqueta);
        s.ReabreRastreabilidade(m_etiqueta);
        s.ReabreResumo(m_etiqueta);
        s.ReabreBuscaPallet(m_etiqueta);
        s.ReabreSaldoProducao(m_etiqueta);
    });
}

// ---------------------------------------------------------------- the run

void TGeraEtiquetaTesteira::Execute() {
    bool locked = false;
    try {
        if (m_ticket) {
            printLock().acquire(*m_ticket);
            locked = true;
        }
        IniciaProcesso();
        const qint32 total = m_etiqueta.qtdEtiquetas;
        for (qint32 i = 0; i < total; ++i) {
            if (m_terminated)
                break;
            if (produzEtiqueta() == Outcome::EndRun)
                break;
        }
    } catch (const std::exception& e) {
        mostraErro(e);
    } catch (...) {
        mostraErro(std::runtime_error("Erro inesperado na geração de etiquetas."));
    }
    m_processoTerminado = true;
    if (m_ticket) {
        if (locked)
            printLock().release(*m_ticket);
        else
            printLock().abandon(*m_ticket);
    }
    screencalls::wake();
}

void TGeraEtiquetaTesteira::IniciaProcesso() {
    m_processoTerminado = false;
    m_etiqueta.iteracaoEtiquetas = 0;
    naTela([this](ScreenSteps& s) { s.MostraTotalEtiquetas(m_etiqueta); });
    if (m_etiqueta.qtdEtiquetas <= 0)
        m_etiqueta.qtdEtiquetas = 1;
    naTela([this](ScreenSteps& s) { s.IniciaBarraProgresso(m_etiqueta); });
}

TGeraEtiquetaTesteira::Outcome TGeraEtiquetaTesteira::produzEtiqueta() {
    TEtiqueta& e = m_etiqueta;
    ++e.iteracaoEtiquetas;
    e.idLoteEntradaGerado.reset();
    m_desfeito = false;
    m_registrado = false;
    m_primariaRespondida = false;
    m_gravacao.reset();
    m_etiquetaImpressa = false;
    m_validouEtq = true;
    e.retornoValidacaoTesteira = true;

    try {
        numeraCaixa();

        if (e.validaTesteira && m_validouEtq) {
            m_parts.validator->ValidaEtiqueta(*this);
            if (e.etiquetaRetornoMateriaPrima) {
                e.pesoRetornoMateriaPrima -= e.pesoLiquido;
                e.qtdeEtiquetaRetorno -= 1;
                if (!m_validouEtq)
                    return Outcome::EndRun;
            }
        }
        if (!m_validouEtq && e.etiquetaRetornoMateriaPrima)
            return Outcome::EndRun;

        // A network printer that is paused, out of labels or open would swallow the
        // label: no box is recorded for it.
        if (m_validouEtq && e.imprimeTesteira) {
            const PrinterReadiness pronta = PrinterReadiness::check(e.portaImpressora, PrinterTimeouts::fromSettings());
            if (pronta.kind == PrinterReadiness::Kind::NotReady) {
                m_validouEtq = false;
                MostraMensagem(mensagemImpressoraNaoPronta(e.portaImpressora, pronta.text), 20, true);
            }
        }

        // A recorded box got its links and its shelf position in its own transaction.
        bool seguimentoGravado = false;
        if (m_validouEtq && e.geraLoteEntrada) {
            e.producao = 1;
            if (!gravaLoteEntrada())
                return Outcome::EndRun;
            seguimentoGravado = m_registrado;
        }
        if (!seguimentoGravado && e.atualizaLoteAbate == 1 && m_validouEtq && e.listaLoteAbate && e.idLoteEntradaGerado) {
            if (!gravaLotesAbate())
                return Outcome::EndRun;
        }
        if (!seguimentoGravado && m_validouEtq && e.atualizaPrateleira)
            reservaPrateleira();
        // The label of a pallet that an undo reopened after it was asked for would
        // speak of a pallet still being assembled.
        if (m_validouEtq && e.imprimeTesteira && !e.geraLoteEntrada && e.idPallet &&
            e.numeroCaixa.toUpper() == QLatin1String("ISENTO") &&
            !LimitesCaixa(m_dataBaseNameThread).PalletEncerrado(*e.idPallet))
            m_validouEtq = false;
        if (m_validouEtq && e.imprimeTesteira)
            imprime();
    } catch (const std::exception& erro) {
        desfazNaoImpressa(dynamic_cast<const core::SilentStop*>(&erro) ? QStringLiteral("Operation aborted")
                                                                        : textoErro(erro));
        throw;
    } catch (...) {
        desfazNaoImpressa(QStringLiteral("Erro inesperado na geração de etiquetas."));
        throw;
    }

    e.retornoValidacaoTesteira = m_validouEtq;
    refreshScreen();
    if (m_validouEtq && (m_etiquetaImpressa || !e.imprimeTesteira))
        confirma();
    else
        e.retornoValidacaoTesteira = m_etiquetaImpressa;
    return Outcome::Next;
}

void TGeraEtiquetaTesteira::desfazNaoImpressa(const QString& erro) {
    // A box recorded for printing is never left neither printed nor undone; the undo
    // comes before anything is shown. A numbered box an error stopped before it was
    // recorded (the database failed under its checks) is listed as not printed too.
    if (m_desfeito)
        return;
    if (m_registrado && m_etiqueta.imprimeTesteira && !m_primariaRespondida)
        DesfazGeracao(QStringLiteral("03-") + erro);
    else if (!m_registrado && m_etiqueta.geraLoteEntrada && !m_etiqueta.numeroCaixa.isEmpty() &&
             m_etiqueta.numeroCaixa.toUpper() != QLatin1String("ISENTO"))
        DesfazGeracao(QStringLiteral("05-") + problemasAoGerar(erro));
}

void TGeraEtiquetaTesteira::numeraCaixa() {
    TEtiqueta& e = m_etiqueta;
    if (e.numeroCaixa.toUpper() == QLatin1String("ISENTO"))
        return;
    // A number the requester supplied serves the first label only.
    if (!e.numeroCaixa.isEmpty() && e.iteracaoEtiquetas <= 1)
        return;
    try {
        e.numeroCaixa = ProductionRecord(m_dataBaseNameThread).GeraNumeroCaixa(e);
    } catch (const std::exception& erro) {
        // A box without a number would be recorded and printed empty.
        e.numeroCaixa.clear();
        m_validouEtq = false;
        MostraMensagem(problemasAoGerar(textoErro(erro)), 12, true);
    }
}

bool TGeraEtiquetaTesteira::gravaLoteEntrada() {
    TEtiqueta& e = m_etiqueta;
    // Read before the transaction: the worker never waits for the screen while it
    // holds the connection.
    // The labels read when the box was asked for; a request without them reads the
    // screen's list.
    std::optional<std::vector<double>> internas = e.idsEtiquetasInternas;
    const bool daTela = !internas && e.Q_EtiquetaInterna && m_parts.screen;
    if (daTela)
        screencalls::run([&] { internas = m_parts.screen->LeEtiquetasInternas(e); });
    ProductionRecord::Gravacao aoConfirmar;
    ProductionRecord::Seguimento seguimento;
    seguimento.lotesAbate = e.atualizaLoteAbate == 1 && e.listaLoteAbate.has_value();
    seguimento.prateleira = e.atualizaPrateleira;
    try {
        m_gravacao = ProductionRecord(m_dataBaseNameThread).GravaLoteEntrada(e, internas, &aoConfirmar, seguimento);
        m_registrado = true;
    } catch (const ProductionRecord::FalhaSeguimento& falha) {
        // Nothing of the box was kept; the undo leaves its motive row, as for a box
        // whose step failed after its record.
        m_validouEtq = false;
        if (falha.etapa() == ProductionRecord::FalhaSeguimento::Etapa::LotesAbate) {
            const QString mensagem = problemasAoGerar(falha.texto());
            DesfazGeracao(QStringLiteral("06-") + mensagem);
            MostraMensagem(mensagem, 12, true);
            return false;
        }
        // A box without its shelf position is not printed; the next label goes on.
        DesfazGeracao(QStringLiteral("01-") + falha.texto());
        MostraMensagem(problemasAoGerar(falha.texto()), 12, true);
        return true;
    } catch (const CaixaRecusada& recusa) {
        // Another station closed the item or filled the pallet meanwhile.
        m_validouEtq = false;
        DesfazGeracao(QStringLiteral("05-") + recusa.mensagem());
        if (e.idPallet)
            naTela([this](ScreenSteps& s) { s.RecarregaPallet(m_etiqueta); });
        MostraMensagem(recusa.mensagem(), recusa.tamanhoFonte(), true);
        return true;
    } catch (const std::exception& erro) {
        const QString mensagem = problemasAoGerar(textoErro(erro));
        m_validouEtq = false;
        // A commit lost with the session may have recorded the box: its undo reopens
        // what it closed, if its row is there to take out.
        if (dynamic_cast<const db::ConnectionLost*>(&erro))
            m_gravacao = aoConfirmar;
        DesfazGeracao(QStringLiteral("05-") + mensagem);
        MostraMensagem(mensagem, 12, true);
        return false;
    }
    if (daTela && internas)
        naTela([this](ScreenSteps& s) { s.ReabreEtiquetasInternas(m_etiqueta); });
    if (m_gravacao->mudouPallet)
        naTela([this](ScreenSteps& s) { s.RecarregaPallet(m_etiqueta); });
    return true;
}

bool TGeraEtiquetaTesteira::gravaLotesAbate() {
    try {
        ProductionRecord(m_dataBaseNameThread).GravaLotesAbate(m_etiqueta);
    } catch (const std::exception& erro) {
        const QString mensagem = problemasAoGerar(textoErro(erro));
        m_validouEtq = false;
        DesfazGeracao(QStringLiteral("06-") + mensagem);
        MostraMensagem(mensagem, 12, true);
        return false;
    }
    return true;
}

void TGeraEtiquetaTesteira::reservaPrateleira() {
    try {
        ProductionRecord(m_dataBaseNameThread).ReservaPrateleira(m_etiqueta);
    } catch (const std::exception& erro) {
        // The box is gone again: its label must not be printed.
        const QString texto = textoErro(erro);
        m_validouEtq = false;
        DesfazGeracao(QStringLiteral("01-") + texto);
        MostraMensagem(problemasAoGerar(texto), 12, true);
    }
}

void TGeraEtiquetaTesteira::imprime() {
    TEtiqueta& e = m_etiqueta;
    ProductionRecord record(m_dataBaseNameThread);
    if (e.seta2ViaImpressa && !record.MarcaSegundaVia(e)) {
        // Another copy of the box went first and used up its limit: nothing printed.
        m_etiquetaImpressa = false;
        MostraMensagem(textoLimiteSegundaVia(e.numeroCaixa, e.limiteSegundaVia.value_or(0)), 15, true);
        return;
    }

    bool impressa = false;
    try {
        impressa = m_parts.renderer->ImprimirLayout(*this, false);
        m_primariaRespondida = true;
        m_impressaodll = false;
        if (impressa) {
            impressa = m_parts.renderer->ImprimirLayout(*this, true);
            m_impressaodll = false;
        }
    } catch (...) {
        // A layout that stops the label (none found, a silent stop after its message)
        // did not print the copy either.
        m_impressaodll = false;
        if (e.seta2ViaImpressa)
            record.DesmarcaSegundaVia(e);
        throw;
    }
    m_etiquetaImpressa = impressa;
    if (!impressa && e.seta2ViaImpressa)
        record.DesmarcaSegundaVia(e);
}

void TGeraEtiquetaTesteira::confirma() {
    naTela([this](ScreenSteps& s) { s.MostraConfirmacao(m_etiqueta); });
    if (m_parts.pause)
        m_parts.pause(std::chrono::milliseconds(800));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    naTela([this](ScreenSteps& s) { s.OcultaConfirmacao(m_etiqueta); });
}

bool TGeraEtiquetaTesteira::DesfazGeracao(const QString& motivo) {
    if (m_desfeito)
        return false;
    m_desfeito = true;
    // The undo needs a live session: a lost one is reset by its next statement, and
    // while the database is away (a restart) the undo waits for it, because a box
    // must not stay recorded without its label. The undo may run twice.
    const auto limite = std::chrono::steady_clock::now() + kEsperaDesfazer;
    for (;;) {
        try {
            ProductionRecord(m_dataBaseNameThread).DesfazGeracao(m_etiqueta, motivo, m_gravacao);
            return true;
        } catch (const db::ConnectionLost&) {
            if (std::chrono::steady_clock::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                continue;
            }
            mostraErro(erroDesfazer(m_etiqueta, motivo, db::ConnectionLost::operatorText()));
            return false;
        } catch (const std::exception& erro) {
            mostraErro(erroDesfazer(m_etiqueta, motivo, textoErro(erro)));
            return false;
        }
    }
}

}  // namespace labels
