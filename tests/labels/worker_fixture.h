#pragma once

// Label workers against a demo plant database of the suite's own, connected as the
// demo operator. The test thread is the screen thread: a recording screen answers the
// workers' screen steps there (handed over and waited for, as the station does), and
// scripted validation and rendering stand in for the real rules and printers.

#include "db/Database.h"
#include "db/Query.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelValidator.h"
#include "labels/ProductionRecord.h"
#include "labels/ScreenSteps.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace labeltest {

using labels::TEtiqueta;
using labels::TGeraEtiquetaTesteira;

// The station's side of the steps, recorded as text lines.
class RecordingScreen : public labels::ScreenSteps {
public:
    // The screen has closed: steps do nothing from now on.
    std::atomic<bool> closed{false};
    // Steps that ran on another thread than the screen thread.
    std::atomic<int> offThread{0};
    // Run inside MostraMensagem and MostraErro, on the screen thread.
    std::function<void(const QString&)> onMessage;
    std::function<void(const QString&)> onError;

    std::vector<QString> events() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_events;
    }
    std::vector<QString> messages() const { return withPrefix(QStringLiteral("MostraMensagem|")); }
    std::vector<QString> errors() const { return withPrefix(QStringLiteral("MostraErro|")); }
    std::vector<QString> withPrefix(const QString& prefix) const {
        std::vector<QString> out;
        for (const QString& e : events())
            if (e.startsWith(prefix))
                out.push_back(e.mid(prefix.size()));
        return out;
    }
    int count(const QString& step) const {
        int n = 0;
        for (const QString& e : events())
            if (e == step || e.startsWith(step + QLatin1Char('|')))
                ++n;
        return n;
    }

    void MostraTotalEtiquetas(const TEtiqueta& e) override { add(QStringLiteral("Status|") + labels::textoTotalEtiquetas(e)); }
    void IniciaBarraProgresso(const TEtiqueta& e) override {
        add(QStringLiteral("Barra|0/") + QString::number(e.qtdEtiquetas));
    }
    void AvancaBarraProgresso(const TEtiqueta& e) override { add(QStringLiteral("Avanca")); }
    void MostraContagem(const TEtiqueta& e) override { add(QStringLiteral("Status|") + labels::textoContagem(e)); }
    void MostraMensagem(const QString& m, int tamanho, bool som) override {
        if (!add(QStringLiteral("MostraMensagem|%1|%2|%3").arg(tamanho).arg(som ? 1 : 0).arg(m)))
            return;
        if (onMessage)
            onMessage(m);
    }
    void ReabreRastreabilidade(const TEtiqueta&) override { add(QStringLiteral("ReabreRastreabilidade")); }
    void ReabreResumo(const TEtiqueta&) override { add(QStringLiteral("ReabreResumo")); }
    void ReabreBuscaPallet(const TEtiqueta&) override { add(QStringLiteral("ReabreBuscaPallet")); }
    void ReabreSaldoProducao(const TEtiqueta&) override { add(QStringLiteral("ReabreSaldoProducao")); }
    void MostraConfirmacao(const TEtiqueta& e) override { add(QStringLiteral("MostraConfirmacao|") + e.numeroCaixa); }
    void OcultaConfirmacao(const TEtiqueta&) override { add(QStringLiteral("OcultaConfirmacao")); }
    std::optional<std::vector<double>> LeEtiquetasInternas(const TEtiqueta& e) override {
        if (!add(QStringLiteral("LeEtiquetasInternas")))
            return std::nullopt;
        // The test's list stands for the station's internal-label query.
        if (auto* ids = e.Q_EtiquetaInterna.as<std::vector<double>>())
            return *ids;
        return std::nullopt;
    }
    void ReabreEtiquetasInternas(const TEtiqueta&) override { add(QStringLiteral("ReabreEtiquetasInternas")); }
    void RecarregaPallet(const TEtiqueta& e) override {
        add(QStringLiteral("RecarregaPallet|") + (e.idPallet ? QString::number(qint64(*e.idPallet)) : QString()));
    }
    void MostraErro(const std::exception& erro) override {
        const QString text = labels::textoErro(erro);
        {
            std::lock_guard<std::mutex> l(m_mutex);
            checkThread();
            m_events.push_back(QStringLiteral("MostraErro|") + text);
        }
        if (onError)
            onError(text);
    }

private:
    bool add(const QString& event) {
        std::lock_guard<std::mutex> l(m_mutex);
        checkThread();
        if (closed)
            return false;
        m_events.push_back(event);
        return true;
    }
    void checkThread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
    }
    mutable std::mutex m_mutex;
    std::vector<QString> m_events;
};

class ScriptedValidator : public labels::LabelValidator {
public:
    std::function<void(TGeraEtiquetaTesteira&)> rule;
    void ValidaEtiqueta(TGeraEtiquetaTesteira& w) override {
        if (rule)
            rule(w);
    }
};

class ScriptedRenderer : public labels::LabelRenderer {
public:
    struct Call {
        QString numeroCaixa;
        bool secundario;
        int iteracao;
    };
    // Answer for a call; the default prints.
    std::function<bool(TGeraEtiquetaTesteira&, bool)> answer;
    bool ImprimirLayout(TGeraEtiquetaTesteira& w, bool secundario) override {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_calls.push_back({w.etiqueta().numeroCaixa, secundario, w.etiqueta().iteracaoEtiquetas});
        }
        if (secundario && int(w.etiqueta().idLayoutImpressaoSecundaria) < 1)
            return true;
        return answer ? answer(w, secundario) : true;
    }
    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_calls;
    }
    std::vector<QString> printedBoxes() const {
        std::vector<QString> out;
        for (const Call& c : calls())
            if (!c.secundario)
                out.push_back(c.numeroCaixa);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

class WorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        // The slaughter lots the boxes are linked to (a box's lot must exist).
        tdb->exec(QStringLiteral("INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, codigo_empresa) "
                                 "VALUES (12, 241012, 112, 1), (13, 241013, 113, 1)"));
        dataBase = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        connectAsOperator();
        qputenv("ClientName", "ESTACAO-SERIAL");
    }
    static void TearDownTestSuite() {
        labels::waitForAllWorkers();
        dataBase.reset();
        for (PGconn* c : conns)
            PQfinish(c);
        conns.clear();
        tdb.reset();
    }
    // The host hands over a new connection of the demo operator.
    static void connectAsOperator() {
        PGconn* c = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        conns.push_back(c);
        dataBase->adopt(c);
    }

    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        validator = std::make_shared<ScriptedValidator>();
        renderer = std::make_shared<ScriptedRenderer>();
        pauses.clear();
        tdb->pinClock(QStringLiteral("2026-03-10 14:25:36"));
    }

    labels::LabelWorkerParts parts() {
        labels::LabelWorkerParts p;
        p.validator = validator;
        p.renderer = renderer;
        p.screen = screen;
        p.pause = [this](std::chrono::milliseconds ms) {
            std::lock_guard<std::mutex> l(pauseMutex);
            pauses.push_back(int(ms.count()));
        };
        return p;
    }

    // A box request of the demo line 1 as the station makes it: recorded, validated,
    // printed, one label.
    static TEtiqueta boxRequest() {
        TEtiqueta e;
        e.geraLoteEntrada = true;
        e.validaTesteira = true;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLinhaProducao = 1;
        e.codigoFabricaCodBar = QStringLiteral("4567");
        e.imprimeCodigoFabricaCodBar = true;
        e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        e.sequencialProduto = 1;
        e.codigoProduto = QStringLiteral("1001");
        e.pesoLiquido = 12.345;
        e.pesoBruto = 13.0;
        e.qtdPC = 4;
        e.dataProducao = QDateTime(QDate(2026, 3, 10), QTime(14, 25, 36));
        e.dataImpressa = e.dataProducao;
        e.dataValidade = QDateTime(QDate(2026, 4, 9), QTime(14, 25, 36));
        e.idLayoutImpressao = 1;
        e.tipoEmbalagem = 1;
        return e;
    }

    // Starts a worker and waits for its end as the station's screen thread would.
    TGeraEtiquetaTesteira::Handle run(TEtiqueta e) {
        auto w = TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, parts());
        w->WaitFor();
        return w;
    }

    static QString scalar(const QString& sql) { return tdb->scalar(sql); }
    static int count(const QString& sql) { return scalar(sql).toInt(); }
    // The next box the worker draws gets this sequence value.
    static void nextBoxNumber(qint64 n) {
        tdb->exec(QStringLiteral("SELECT setval('kaldo_pcp.sq_numero_caixa', %1, false)").arg(n));
    }

    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<ScriptedValidator> validator;
    std::shared_ptr<ScriptedRenderer> renderer;
    std::mutex pauseMutex;
    std::vector<int> pauses;

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::Database> dataBase;
    static inline std::vector<PGconn*> conns;
};

}  // namespace labeltest
