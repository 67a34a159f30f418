// Time per box of a label's rendering and printing, for the demo ZPL template and the
// demo field layout, until the virtual printer (over tcp://, no pictures) has stored
// the label:
//   Render/<layout>/<rows>  ImprimirLayout alone, for boxes already recorded;
//   Worker/<layout>/<rows>  the label worker with it: label checks, box number,
//                           production record, slaughter-lot link, shelf position,
//                           rendering, printing (no confirmation pause, no screen);
//   GateCost/<rows>         the worker's statements alone (no printer) through the
//                           station's row policies and without them, box for box.
// The production table holds 10,000 or 5,000,000 boxes of the shared benchmark
// fixture (bench/support, other orders inserted order by order) plus the bench order
// (1,000 boxes, 500 of them on this terminal; the worker adds at most 300).
//
// Every box timed must be recorded and printed: the counters `recorded` and `printed`
// are per box (1 each) and a box that is not stops the benchmark with an error. Also
// per box, from the server: `round_trips` (statements the server ran for the station,
// BEGIN and COMMIT included), `commits` (WAL flushes: commits that waited for the
// disk) and `server_xacts`; with mean and p95 in ms and the machine's load (`load1`).
// The costliest statements of the cycle go to standard error. Run it on the
// benchmarks' cluster (fsync on): eval "$(scripts/db.sh --bench env)".
//
// The rows are built once per size into databases (kaldo_bench_*_rotulo) that later
// runs use in place: a run first removes the boxes earlier runs recorded. The small
// size alone: --benchmark_filter=/10000.
#include "support/BenchFixture.h"

#include "db/DataModule.h"
#include "db/Query.h"
#include "labels/EtiquetaZPL.h"
#include "labels/ScreenSteps.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "labels/ValidacaoEtiqueta.h"
#include "support/TestDatabase.h"
#include "support/VirtualPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// Bump when the fixture's statements change.
const char* kVersao = "rotulo-5";
const int kCaixasOrdem = 1000;

// The bench order 2901 (line 1, item 290101 of Picanha, started) with its 1,000 boxes,
// half of them on ESTACAO-SERIAL, on top of the shared production records.
void constroi(PGconn* c) {
    benchsupport::exec(c, QStringLiteral(R"SQL(
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao,
       prioridade, descricao, operacao)
VALUES (2901, 1, 1, 'A', CAST('2024-03-10 00:00:00' AS timestamp(0)), 1, 'Ordem do benchmark', 'P');
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio)
VALUES (2901, 'A', CAST('2024-03-10 06:00:00' AS timestamp(0)));
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       prioridade_producao, origem, quantidade_produzir, tipo_unidade_medida, id_parametro_lote)
VALUES (290101, 2901, 1001, 'A', 1, 'P', 100000, 'P', 1);
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
       id_parametro_lote, data_validade, quantidade, tara_total, tara_embalagem, tara_caixa, codigo_sif,
       id_linha_producao, id_tabela_pcp, id_item_tabela_pcp, nome_terminal, producao)
SELECT 600000000 + g.n, 'B' || lpad(CAST(g.n AS varchar), 11, '0'),
       CAST('2024-03-10 00:00:00' AS timestamp(0)), 1001, 10 + (g.n % 50) * 0.1,
       1, CAST('2024-04-09 00:00:00' AS timestamp(0)), 8, 0.8, 0.2, 0.6, '4567',
       1, 2901, 290101, CASE WHEN g.n % 2 = 0 THEN 'ESTACAO-SERIAL' ELSE 'ESTACAO-REDE' END, 1
  FROM generate_series(1, %1) AS g(n);
-- The slaughter lots the boxes come from.
INSERT INTO kaldo_pec.lote_abate (id_lote_abate, numero_lote, sequencia, codigo_empresa, data_abate, quantidade_cabeca)
VALUES (501, 250501, 501, 1, CAST('2024-03-09 00:00:00' AS timestamp(0)), 40),
       (502, 250502, 502, 1, CAST('2024-03-09 00:00:00' AS timestamp(0)), 40);
INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto)
SELECT 90000 + s, s, 'C' || (s / 5), 1001 FROM generate_series(1, 10) s;
INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)
SELECT 9000000 + s * 1000 + o, 90000 + s, o FROM generate_series(1, 10) s, generate_series(1, 100) o;
SELECT setval('kaldo_pcp.sq_lote_entrada', 1950000000);
SELECT setval('kaldo_pcp.sq_numero_caixa', 500000);
)SQL").arg(kCaixasOrdem));
}

// The template of one size, built when missing or outdated.
QString modelo(qint64 caixas) {
    benchsupport::Fixture f;
    f.base = benchsupport::productionTemplate(caixas);
    f.name = f.base + QStringLiteral("_rotulo");
    f.version = QLatin1String(kVersao);
    f.build = constroi;
    return benchsupport::ensureTemplate(f);
}

class Job : public labels::RenderJob {
public:
    labels::TEtiqueta e;
    int falhas = 0;
    const labels::TEtiqueta& etiqueta() const override { return e; }
    QString dataBaseNameThread() const override { return QStringLiteral("data_base"); }
    void MostraMensagem(const QString& m, int, bool) override {
        ++falhas;
        std::fprintf(stderr, "[bench] message: %s\n", qPrintable(m));
    }
    bool DesfazGeracao(const QString&) override { return true; }
    void setImpressaodll(bool) override {}
};

// Boxes the worker recorded at this terminal since the fixture was built.
const char* const kCaixasGravadas = "SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada > 1950000000";

void medidas(benchmark::State& state, const std::vector<double>& tempos) {
    state.counters["load1"] = benchsupport::loadAverage();
    if (tempos.empty())
        return;
    std::vector<double> ordenados = tempos;
    std::sort(ordenados.begin(), ordenados.end());
    state.counters["mean_ms"] = std::accumulate(tempos.begin(), tempos.end(), 0.0) / double(tempos.size());
    state.counters["p95_ms"] = ordenados[size_t(double(ordenados.size() - 1) * 0.95)];
}

// The rows of one size in place, reached as the demo operator, and a virtual printer.
struct Ambiente {
    std::unique_ptr<benchsupport::InPlace> base;
    PGconn* conn = nullptr;
    std::unique_ptr<db::TDataModule_Library> modulo;
    std::unique_ptr<testsupport::VirtualPrinter> impressora;

    explicit Ambiente(qint64 linhas) {
        base = std::make_unique<benchsupport::InPlace>(modelo(linhas));
        base->pinClock(QStringLiteral("2024-03-10 12:00:00"));
        // What earlier runs recorded goes; their links go with the boxes (cascade)
        // and their shelf positions are free again (set null).
        base->exec(QStringLiteral("DELETE FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada > 1950000000; "
                                  "DELETE FROM kaldo_pcp.lote_entrada_nao_impressa; "
                                  "UPDATE kaldo_pcp.item_prateleira SET id_lote_entrada = NULL "
                                  " WHERE id_prateleira BETWEEN 90001 AND 90010 AND id_lote_entrada IS NOT NULL"));
        conn = base->connect(QStringLiteral("OPERADOR"));
        modulo = std::make_unique<db::TDataModule_Library>();
        modulo->Database1.adopt(conn);
        impressora = std::make_unique<testsupport::VirtualPrinter>();
        qputenv("ClientName", "ESTACAO-SERIAL");
    }
    ~Ambiente() {
        qunsetenv("ClientName");
        impressora.reset();
        modulo.reset();
        PQfinish(conn);
    }
};

// The request the station makes for a weighed box of the bench order.
labels::TEtiqueta pedido(double layout, const QString& porta) {
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idLinhaProducao = 1;
    e.codigoEmpresa = 1;
    e.codigoFabricaCodBar = QStringLiteral("4567");
    e.imprimeCodigoFabricaCodBar = true;
    e.idTabelaPcp = 2901;
    e.idItemTabelaPcp = 290101;
    e.sequencialProduto = 1001;
    e.codigoProduto = QStringLiteral("1001");
    e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
    e.pesoLiquido = 12.345;
    e.pesoBruto = 13.145;
    e.tara = 0.8;
    e.qtdPC = 8;
    e.idParametroLote = 1;
    e.numeroLote = 1;
    e.codigoSif = QStringLiteral("4567");
    e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    e.idLayoutImpressao = layout;
    e.portaImpressora = porta;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = std::vector<labels::TLoteAbate>{{501, 4}, {502, 4}};
    // The checks a deboning station runs on every box.
    e.validaTesteira = true;
    e.origemProcessoLinha = QStringLiteral("D");
    e.unidadeMedidaProduto = QStringLiteral("P");
    e.validaTara = e.validaPeso = true;
    e.validaQtdMinima = e.validaQtdMaxima = true;
    e.qtdPcMinima = 6;
    e.qtdPcMaxima = 10;
    e.validaPesoMinimoMaximo = true;
    e.pesoMinimo = 5;
    e.pesoMaximo = 30;
    e.validaIdiomaProduto = true;
    e.idIdioma = 1;
    e.validarDataValidade = true;
    e.producao = 1;
    return e;
}

// Per-box counters from what the server and the printer saw; recorded < 0: the
// benchmark records nothing.
void relata(benchmark::State& state, const benchsupport::ServerCounts& servidor, PGconn* conn, const char* nome,
            qint64 linhas, int caixas, int gravadas, int impressas) {
    if (caixas <= 0)
        return;
    const auto porCaixa = [&](double v) { return benchmark::Counter(v / caixas); };
    const benchsupport::ServerCounts::Counts c = servidor.read(conn, 4);
    if (gravadas >= 0)
        state.counters["recorded"] = porCaixa(gravadas);
    state.counters["printed"] = porCaixa(impressas);
    // Statements are counted by pg_stat_statements, which only the benchmark cluster
    // loads (scripts/db.sh --bench): elsewhere there is no figure, not a wrong one.
    if (c.statements >= 0)
        state.counters["round_trips"] = porCaixa(c.statements);
    else
        std::fprintf(stderr, "[bench] %s: no round-trip count on this cluster (use scripts/db.sh --bench)\n", nome);
    state.counters["commits"] = porCaixa(c.walFlushes);
    state.counters["server_xacts"] = porCaixa(c.transactions);
    for (const QString& t : c.top)
        std::fprintf(stderr, "[bench] %s/%lld %s\n", nome, static_cast<long long>(linhas), qPrintable(t));
}

void renderizacao(benchmark::State& state, double layout, const char* nome) {
    const qint64 linhas = state.range(0);
    std::unique_ptr<Ambiente> amb;
    try {
        amb = std::make_unique<Ambiente>(linhas);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Job job;
    job.e = pedido(layout, amb->impressora->portName());
    labels::EtiquetaZPL renderizador;
    std::vector<double> tempos;
    int n = 0, impressos = 0;
    benchsupport::ServerCounts servidor(amb->base->name());
    servidor.reset(amb->conn);
    for (auto _ : state) {
        // The boxes of this terminal, one after the other.
        job.e.numeroCaixa = QStringLiteral("B%1").arg(2 * (n % (kCaixasOrdem / 2)) + 2, 11, 10, QLatin1Char('0'));
        ++n;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = renderizador.ImprimirLayout(job, false);
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        impressos = amb->impressora->jobsAtLeast(n);
        amb->impressora->discardOutput();
        state.ResumeTiming();
        if (!ok || impressos != n) {
            state.SkipWithError("label not printed");
            break;
        }
    }
    relata(state, servidor, amb->conn, nome, linhas, n, -1, impressos);
    medidas(state, tempos);
}

// No station screen: what the operator would read goes to standard error.
class SemTela : public labels::ScreenSteps {
public:
    void MostraTotalEtiquetas(const labels::TEtiqueta&) override {}
    void IniciaBarraProgresso(const labels::TEtiqueta&) override {}
    void AvancaBarraProgresso(const labels::TEtiqueta&) override {}
    void MostraContagem(const labels::TEtiqueta&) override {}
    void MostraMensagem(const QString& m, int, bool) override { std::fprintf(stderr, "[bench] message: %s\n", qPrintable(m)); }
    void ReabreRastreabilidade(const labels::TEtiqueta&) override {}
    void ReabreResumo(const labels::TEtiqueta&) override {}
    void ReabreBuscaPallet(const labels::TEtiqueta&) override {}
    void ReabreSaldoProducao(const labels::TEtiqueta&) override {}
    void MostraConfirmacao(const labels::TEtiqueta&) override {}
    void OcultaConfirmacao(const labels::TEtiqueta&) override {}
    std::optional<std::vector<double>> LeEtiquetasInternas(const labels::TEtiqueta&) override { return {}; }
    void ReabreEtiquetasInternas(const labels::TEtiqueta&) override {}
    void MostraErro(const std::exception& e) override { std::fprintf(stderr, "[bench] error: %s\n", e.what()); }
};

void trabalhador(benchmark::State& state, double layout, const char* nome) {
    const qint64 linhas = state.range(0);
    std::unique_ptr<Ambiente> amb;
    try {
        amb = std::make_unique<Ambiente>(linhas);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    labels::LabelWorkerParts partes;
    partes.renderer = std::make_shared<labels::EtiquetaZPL>();
    partes.validator = std::make_shared<labels::ValidacaoEtiqueta>();
    partes.screen = std::make_shared<SemTela>();
    partes.pause = [](std::chrono::milliseconds) {};
    std::vector<double> tempos;
    const int antes = amb->base->scalar(QString::fromLatin1(kCaixasGravadas)).toInt();
    int impressas = 0, gravadas = 0;
    benchsupport::ServerCounts servidor(amb->base->name());
    servidor.reset(amb->conn);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto w = labels::TGeraEtiquetaTesteira::CriarEtq(pedido(layout, amb->impressora->portName()), false, partes);
        w->WaitFor();
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        impressas = amb->impressora->jobsAtLeast(int(tempos.size()));
        amb->impressora->discardOutput();
        state.ResumeTiming();
        if (impressas != int(tempos.size())) {
            state.SkipWithError("label not printed");
            break;
        }
    }
    // A box printed but not kept (undone after the print) fails the run as well.
    gravadas = amb->base->scalar(QString::fromLatin1(kCaixasGravadas)).toInt() - antes;
    relata(state, servidor, amb->conn, nome, linhas, int(tempos.size()), gravadas, impressas);
    if (gravadas != int(tempos.size()) && !tempos.empty()) {
        static std::string falta;  // the benchmark keeps the text it is given
        falta = QStringLiteral("%1 of %2 boxes recorded").arg(gravadas).arg(tempos.size()).toStdString();
        state.SkipWithError(falta.c_str());
    }
    medidas(state, tempos);
}

// Prints at once: the gate's cost is that of the worker's statements.
class SemImpressora : public labels::LabelRenderer {
public:
    std::atomic<int> etiquetas{0};
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira&, bool segundaPassada) override {
        if (!segundaPassada)
            ++etiquetas;
        return true;
    }
};

// A login like the operator's that the row policies do not apply to, made for this
// comparison only (its password is the demo operators', sent as a SCRAM verifier).
const char* const kSemPortao = "KALDO_BENCH_SEM_PORTAO";

void criaPapelSemPortao(const benchsupport::InPlace& base, PGconn* conn) {
    const QByteArray senha = testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")).toUtf8();
    char* verificador = PQencryptPasswordConn(conn, senha.constData(), kSemPortao, "scram-sha-256");
    if (!verificador)
        throw std::runtime_error(PQerrorMessage(conn));
    const QString v = QString::fromLatin1(verificador);
    PQfreemem(verificador);
    base.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                             "CREATE ROLE \"%1\" LOGIN BYPASSRLS IN ROLE \"KALDO_USER\"; END IF; END $$; "
                             "ALTER ROLE \"%1\" PASSWORD '%2'")
                  .arg(QLatin1String(kSemPortao), v));
}

// The label worker's statements for one box (number, checks, record, links, shelf;
// no printer) through the station's gate (row policies on every table, the operator's
// session marked by the role password) and, box for box in turn, through a session
// the policies do not apply to: gate_ms, no_gate_ms and their ratio (bound 1.10).
void custoDoPortao(benchmark::State& state) {
    const qint64 linhas = state.range(0);
    std::unique_ptr<Ambiente> amb;
    PGconn* livre = nullptr;
    try {
        amb = std::make_unique<Ambiente>(linhas);
        criaPapelSemPortao(*amb->base, amb->conn);
        livre = amb->base->connect(QString::fromLatin1(kSemPortao));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    db::Database semPortao(QStringLiteral("sem_portao"));
    semPortao.adopt(livre);
    auto impressora = std::make_shared<SemImpressora>();
    labels::LabelWorkerParts partes;
    partes.renderer = impressora;
    partes.validator = std::make_shared<labels::ValidacaoEtiqueta>();
    partes.screen = std::make_shared<SemTela>();
    partes.pause = [](std::chrono::milliseconds) {};
    const int antes = amb->base->scalar(QString::fromLatin1(kCaixasGravadas)).toInt();
    std::vector<double> com, sem;
    int caixas = 0;
    for (auto _ : state) {
        for (const bool portao : {true, false}) {
            labels::TEtiqueta e = pedido(1, QString());
            e.dataBaseName = portao ? QStringLiteral("data_base") : QStringLiteral("sem_portao");
            const auto t0 = std::chrono::steady_clock::now();
            labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, partes)->WaitFor();
            (portao ? com : sem)
                .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++caixas;
        }
        if (impressora->etiquetas != caixas) {
            state.SkipWithError("label not printed");
            break;
        }
    }
    const int gravadas = amb->base->scalar(QString::fromLatin1(kCaixasGravadas)).toInt() - antes;
    semPortao.detach();
    PQfinish(livre);
    state.counters["load1"] = benchsupport::loadAverage();
    if (com.empty())
        return;
    auto media = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
    auto p95 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[size_t(double(v.size() - 1) * 0.95)];
    };
    state.counters["gate_ms"] = media(com);
    state.counters["no_gate_ms"] = media(sem);
    state.counters["gate_p95_ms"] = p95(com);
    state.counters["no_gate_p95_ms"] = p95(sem);
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["ratio"] = media(com) / media(sem);
    // A busy machine's outliers land on either side; the medians' ratio stands apart.
    state.counters["ratio_median"] = mediana(com) / mediana(sem);
    state.counters["recorded"] = double(gravadas) / caixas;
    state.counters["printed"] = double(impressora->etiquetas) / caixas;
    if (gravadas != caixas) {
        static std::string falta;
        falta = QStringLiteral("%1 of %2 boxes recorded").arg(gravadas).arg(caixas).toStdString();
        state.SkipWithError(falta.c_str());
    }
}

void RenderTemplate(benchmark::State& state) { renderizacao(state, 1, "Render/template"); }
void RenderFields(benchmark::State& state) { renderizacao(state, 2, "Render/fields"); }
void WorkerTemplate(benchmark::State& state) { trabalhador(state, 1, "Worker/template"); }
void WorkerFields(benchmark::State& state) { trabalhador(state, 2, "Worker/fields"); }

// The database and the printer are other processes: wall time is what counts. The
// worker records a box each time: 300 of them on an order of 1,000.
BENCHMARK(RenderTemplate)->Arg(10000)->Arg(5000000)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RenderFields)->Arg(10000)->Arg(5000000)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WorkerTemplate)->Arg(10000)->Arg(5000000)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WorkerFields)->Arg(10000)->Arg(5000000)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
// 300 boxes each way, in turn.
BENCHMARK(custoDoPortao)->Name("GateCost")->Arg(10000)->Arg(5000000)->Iterations(300)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
