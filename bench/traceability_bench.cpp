// Piece traceability (Q_Rastreabilidade), reopened after every label: the figures of
// Picanha in the demo order 2001 (about three thousand boxes, three thousand deboning
// weighings) at 10 thousand and at 5 million production records, the deboning
// weighings of the other orders growing alike (one a box). Every growing table is read
// through an index, so both sizes take about the same time.
//
//   build/bench/traceability_bench --benchmark_filter='/10000'     small size only
//   build/bench/traceability_bench                                 both (builds the 5 M fixtures once)
#include "support/BenchFixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "station/LoteSql.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

// The production fixture plus the weighings traceability reads.
QString traceabilityTemplate(qint64 boxes) {
    benchsupport::Fixture f;
    f.base = benchsupport::productionTemplate(boxes);
    f.name = f.base + QStringLiteral("_rastreio");
    f.version = QStringLiteral("rastreio-1");
    f.build = [](PGconn* c) {
        benchsupport::exec(c, QStringLiteral(R"SQL(
UPDATE kaldo_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2 WHERE id_item_tabela_pcp = 200101;
-- The working order's deboning: 3000 hindquarters (raw material of Picanha's group) and 1000 forequarters.
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso, data_pesagem)
SELECT 10000000 + g, 20011, CASE WHEN g % 4 = 0 THEN 4001 ELSE 4002 END, 95 + g % 9,
       CAST('2024-03-09 06:00:00' AS timestamp(0)) + g * interval '5 seconds'
  FROM generate_series(1, 4000) AS g;
-- Every further order has a production order on its line that weighed one hindquarter a box.
INSERT INTO kaldo_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, descricao)
SELECT t.id_tabela_pcp, t.id_tabela_pcp, t.id_linha_producao, t.descricao
  FROM kaldo_pcp.tabela_pcp t WHERE t.id_tabela_pcp > 100000;
INSERT INTO kaldo_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto, peso, data_pesagem)
SELECT le.id_lote_entrada - 900000000, le.id_tabela_pcp, 4002, le.peso * 5, le.data_etiqueta
  FROM kaldo_pcp.lote_entrada le
 WHERE le.id_lote_entrada > 1000000000;
)SQL"));
    };
    return benchsupport::ensureTemplate(f);
}

// The fixture of one size, read in place (the benchmark writes nothing), and its
// connection as the station's "Data_Base".
struct Sessao {
    qint64 boxes = 0;
    std::unique_ptr<benchsupport::InPlace> base;
    PGconn* conn = nullptr;
    std::unique_ptr<db::Database> database;
    ~Sessao() {
        database.reset();
        if (conn)
            PQfinish(conn);
    }
};
std::unique_ptr<Sessao> g_sessao;

db::Database& sessao(qint64 boxes) {
    if (g_sessao && g_sessao->boxes == boxes)
        return *g_sessao->database;
    g_sessao.reset();
    auto s = std::make_unique<Sessao>();
    s->boxes = boxes;
    s->base = std::make_unique<benchsupport::InPlace>(traceabilityTemplate(boxes));
    s->conn = s->base->connect(QStringLiteral("OPERADOR"));
    s->database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    s->database->adopt(s->conn);
    g_sessao = std::move(s);
    return *g_sessao->database;
}

void prepara(db::Query& q) {
    q.setSql(station::sql::rastreabilidade());
    q.paramByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(200101);
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(QStringLiteral("1001"));
}

// The plan at this size: a growing table read from end to end is an error.
QString leituraSequencial(db::Database& database) {
    db::Query q(database);
    prepara(q);
    q.setSql(QStringList{QStringLiteral("EXPLAIN")} + q.sql());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString linha = q.field(0).asString();
        for (const char* tabela : {"lote_entrada", "pesagem_desossa", "item_tabela_pcp", "tabela_pcp", "ordem_producao"})
            if (linha.contains(QStringLiteral("Seq Scan on %1 ").arg(QLatin1String(tabela))))
                return linha.trimmed();
    }
    return {};
}

void Rastreabilidade(benchmark::State& state) {
    db::Database& database = sessao(state.range(0));
    // At the small size the order tables hold a few dozen rows: reading them whole is right.
    const QString seq = state.range(0) >= 1000000 ? leituraSequencial(database) : QString();
    if (!seq.isEmpty()) {
        state.SkipWithError(qPrintable(seq));
        return;
    }
    db::Query q(database);
    prepara(q);
    for (auto _ : state) {
        q.close();
        q.open();
        if (q.isEmpty())
            state.SkipWithError("no figures");
    }
    state.counters["produzidas"] = q.fieldByName(QStringLiteral("QUANTIDADE_PC_SAIDA_PRODUTO")).asFloat();
    state.counters["cabecas"] = q.fieldByName(QStringLiteral("QUANTIDADE_CABECA_ENTRADA")).asFloat();
}

BENCHMARK(Rastreabilidade)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_sessao.reset();
    return 0;
}
