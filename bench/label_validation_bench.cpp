// The label checks of one box with every database check switched on (remaining
// traceable pieces, programmed quantity, language, yield control, traced receipt,
// future-stock days) for the bench order of 2,000 recorded boxes, in a lote_entrada
// of 10 thousand and of 5 million rows (the other rows belong to other orders,
// inserted order by order), and for an order of 20,000 boxes in the large one.
// The sums come from covering indexes, so the sizes take about the same time.
//
//   build/bench/label_validation_bench --benchmark_filter='/10000/'   small size only
//   build/bench/label_validation_bench                                all (builds the 5 M fixture once)
//
// The production records are the shared benchmark fixture's (bench/support).
#include "support/BenchFixture.h"

#include "db/DataModule.h"
#include "labels/ValidacaoEtiqueta.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

namespace fx = benchsupport;

// The bench orders on top of the production records: order 3001 (2,000 boxes) and,
// in the large fixture, order 3002 (20,000 boxes). Both on deboning line 1 for
// Picanha (group 1, yield parameter), started, 10 pieces a head from their own
// deboning weighings, each box traced to the order's receipt item.
QString validationTemplate(qint64 rows, bool bigOrder) {
    fx::Fixture f;
    f.base = fx::productionTemplate(rows);
    f.name = f.base + QStringLiteral("_validacao");
    f.version = QStringLiteral("validacao-1 big=%1").arg(bigOrder ? 1 : 0);
    f.build = [bigOrder](PGconn* c) {
        struct Ordem { int id; int boxes; };
        std::vector<Ordem> ordens{{3001, 2000}};
        if (bigOrder)
            ordens.push_back({3002, 20000});
        for (const Ordem& o : ordens) {
            fx::exec(c, QStringLiteral(R"SQL(
INSERT INTO kaldo_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, situacao, data_programacao, prioridade)
VALUES (%1, 1, 1, 'A', CAST('2024-03-10' AS timestamp(0)), 50);
INSERT INTO kaldo_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio)
VALUES (%1, 'A', CAST('2024-03-10 06:00:00' AS timestamp(0)));
INSERT INTO kaldo_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
       quantidade_produzir, tolerancia, tipo_unidade_medida, fator_rastreabilidade_desossa)
VALUES (%1 * 100 + 1, %1, 1001, 'A', %2 * 3, 10, 'U', 10);
INSERT INTO kaldo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao)
VALUES (%1, 1, CAST('2024-03-08' AS timestamp(0)));
INSERT INTO kaldo_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto)
VALUES (%1, %1, 4002);
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, id_recepcao_produto,
       id_recepcao_item_rastreado) VALUES (%1 * 100 + 1, %1, 1, %1, %1);
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso)
SELECT %1 * 100000 + g, %1 * 100 + 1, 4002, 100 FROM generate_series(1, %2 * 5 / 4) AS g;
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, sequencial_produto, numero_caixa, peso, quantidade,
       id_rastreio_origem, id_item_recepcao_produto, producao)
VALUES (1500000000 + %1 * 100000, 4002, 'R' || %1, %2 * 100, 1, %1, 1, 0);
INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
       id_linha_producao, numero_caixa, peso, quantidade, data_producao, nome_terminal, producao, id_rastreio_origem)
SELECT 1500000000 + %1 * 100000 + g, %1, %1 * 100 + 1, 1001, 1, 'V' || %1 || '-' || g, 20, 10,
       CAST('2024-03-10' AS timestamp(0)), 'ESTACAO-SERIAL', 1, %1
  FROM generate_series(1, %2) AS g;
)SQL").arg(o.id).arg(o.boxes));
        }
    };
    return fx::ensureTemplate(f);
}

class Alvo : public labels::ValidationTarget {
public:
    labels::TEtiqueta etq;
    bool ok = true;
    int mensagens = 0;
    labels::TEtiqueta& etiqueta() override { return etq; }
    QString dataBaseNameThread() const override { return QStringLiteral("data_base"); }
    bool validouEtq() const override { return ok; }
    void setValidouEtq(bool v) override { ok = v; }
    void MostraMensagem(const QString&, int, bool) override { ++mensagens; }
};

labels::TEtiqueta rotulo(int ordem) {
    labels::TEtiqueta e;
    e.validaTesteira = true;
    e.origemProcessoLinha = QStringLiteral("D");
    e.idLinhaProducao = 1;
    e.idTabelaPcp = ordem;
    e.idItemTabelaPcp = ordem * 100 + 1;
    e.codigoProduto = QStringLiteral("1001");
    e.sequencialProduto = 1001;
    e.unidadeMedidaProduto = QStringLiteral("U");
    e.numeroLote = 1;
    e.qtdEtiquetas = 1;
    e.qtdPC = 10;
    e.pesoLiquido = 20;
    e.tara = 1;
    e.validaTara = e.validaPeso = true;
    e.validaQtdMinima = e.validaQtdMaxima = true;
    e.qtdPcMinima = 8;
    e.qtdPcMaxima = 12;
    e.validaPesoMinimoMaximo = true;
    e.pesoMinimo = 10;
    e.pesoMaximo = 30;
    e.validaIdiomaProduto = true;
    e.idIdioma = 1;
    e.validaPcPrdRastreabilidade = true;
    e.OrdemProducaoGenerica = true;
    e.validarDataValidade = true;
    e.utilizaRendimento = true;
    e.producao = 1;
    e.idRastreioOrigem = ordem;
    e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(0, 0));
    return e;
}

std::unique_ptr<db::TDataModule_Library> g_module;

// The fixture of one size, read in place: the checks write nothing.
struct Copia {
    qint64 rows = 0;
    std::unique_ptr<benchsupport::InPlace> db;
    PGconn* conn = nullptr;
    ~Copia() {
        g_module->Database1.adopt(nullptr);
        if (conn)
            PQfinish(conn);
    }
};
std::unique_ptr<Copia> g_copia;

void usa(qint64 rows) {
    if (g_copia && g_copia->rows == rows)
        return;
    g_copia.reset();
    auto c = std::make_unique<Copia>();
    c->rows = rows;
    c->db = std::make_unique<benchsupport::InPlace>(validationTemplate(rows, rows >= 1000000));
    c->db->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    c->conn = c->db->connect(QStringLiteral("OPERADOR"));
    g_module->Database1.adopt(c->conn);
    g_copia = std::move(c);
}

// Processor time the database server process of a connection has used, in ms.
double serverCpuMs(PGconn* c) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(PQbackendPID(c)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Fields after the command name (which may hold blanks): utime and stime are 14 and 15.
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    return (campos[11].toDouble() + campos[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Args: rows of the production records, bench order (3001: 2,000 boxes; 3002: 20,000).
// Besides the time per label, server_cpu is the database server's processor time per
// label (the client's is the CPU column): unlike the wall time it does not grow when
// the machine is busy with other work.
void ValidaEtiqueta(benchmark::State& state) {
    usa(state.range(0));
    labels::ValidacaoEtiqueta validacao;
    Alvo alvo;
    const labels::TEtiqueta modelo = rotulo(int(state.range(1)));
    const double servidorAntes = serverCpuMs(g_copia->conn);
    for (auto _ : state) {
        alvo.etq = modelo;
        alvo.ok = true;
        validacao.ValidaEtiqueta(alvo);
        if (!alvo.ok || alvo.mensagens) {
            state.SkipWithError("the bench label was refused");
            break;
        }
    }
    state.counters["server_cpu"] =
        benchmark::Counter((serverCpuMs(g_copia->conn) - servidorAntes) / 1000.0, benchmark::Counter::kAvgIterations);
}

// The fastest repetition as well: on a machine shared with other work it tells the
// cost of the checks apart from the time spent waiting for a processor.
BENCHMARK(ValidaEtiqueta)->Args({10000, 3001})->Args({5000000, 3001})->Args({5000000, 3002})
    ->Repetitions(10)->ReportAggregatesOnly(true)->MinTime(0.3)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_module = std::make_unique<db::TDataModule_Library>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_copia.reset();
    g_module.reset();
    return 0;
}
