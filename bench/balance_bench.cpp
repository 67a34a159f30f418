// The statements of the production balance that run for every box, through the query
// layer, at 10 thousand and at 5 million production records: the label list of the
// terminal (3006 boxes of the demo order), the balance window and the produced-quantity
// check of the demo item. Each reads lote_entrada through an index, so both sizes take
// about the same time; before timing at millions of rows, the plan of each statement
// is checked for a sequential read of lote_entrada (the run fails when there is one).
//
//   build/bench/balance_bench --benchmark_filter='/10000'     small size only
//   build/bench/balance_bench                                 both (builds the 5 M fixture once)
#include "support/BenchFixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "station/SaldoProducaoSql.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <memory>

namespace {

struct Fixture {
    qint64 boxes = 0;
    std::unique_ptr<testsupport::TestDatabase> copy;
    PGconn* conn = nullptr;
    std::unique_ptr<db::Database> database;
    QString seqScan;  // the statement that reads lote_entrada sequentially, if any

    ~Fixture() {
        database.reset();
        if (conn)
            PQfinish(conn);
    }
};
std::unique_ptr<Fixture> g_fixture;

// The plan of a statement with its values, as the server would run it now.
QString plano(PGconn* c, const QStringList& sql, const QStringList& reais, const QString& valores) {
    const db::ParsedSql p = db::parseSql(sql.join('\n'));
    std::vector<unsigned> tipos;
    for (const QString& nome : p.names)
        tipos.push_back(reais.contains(nome, Qt::CaseInsensitive) ? 1700u : 0u);
    PQclear(PQprepare(c, "plano", p.text.constData(), int(tipos.size()), tipos.data()));
    PGresult* r = PQexec(c, QStringLiteral("EXPLAIN EXECUTE plano(%1)").arg(valores).toUtf8().constData());
    QStringList linhas;
    for (int i = 0; i < PQntuples(r); ++i)
        linhas << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    PQclear(PQexec(c, "DEALLOCATE plano"));
    return linhas.join('\n');
}

Fixture& fixture(qint64 boxes) {
    if (g_fixture && g_fixture->boxes == boxes)
        return *g_fixture;
    g_fixture.reset();
    auto f = std::make_unique<Fixture>();
    f->boxes = boxes;
    f->copy = std::make_unique<testsupport::TestDatabase>(benchsupport::productionTemplate(boxes));
    f->conn = f->copy->connect(QStringLiteral("SUPERVISOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    f->database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    f->database->adopt(f->conn);
    const struct {
        const char* nome;
        QStringList sql;
        QStringList reais;
        const char* valores;
    } planos[] = {
        {"Q_Resumo", station::sql::resumo(),
         {QStringLiteral("id_tabela_pcp"), QStringLiteral("filtra_processo"), QStringLiteral("id_processo")},
         "2001, 'ESTACAO-SERIAL', 0, 0"},
        {"Q_SaldoProducao", station::sql::saldoProducaoProduto(),
         {QStringLiteral("id_tabela_pcp"), QStringLiteral("sequencial_produto")}, "2001, 1001"},
        {"quantidade produzida", station::sql::quantidadeProduzida(), {QStringLiteral("id_item_tabela_pcp")},
         "200101, '1001'"},
    };
    // A small table may well be read whole; from a million rows on nothing may be.
    for (const auto& p : planos) {
        if (boxes < 1000000)
            break;
        const QString texto = plano(f->conn, p.sql, p.reais, QString::fromLatin1(p.valores));
        if (texto.isEmpty() || texto.contains(QLatin1String("Seq Scan on lote_entrada")))
            f->seqScan = QString::fromLatin1(p.nome) + QStringLiteral(":\n") + texto;
    }
    g_fixture = std::move(f);
    return *g_fixture;
}

bool prepara(benchmark::State& state, Fixture& f) {
    if (f.seqScan.isEmpty())
        return true;
    state.SkipWithError(("sequential read of lote_entrada in " + f.seqScan).toStdString().c_str());
    return false;
}

void Q_Resumo(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    if (!prepara(state, f))
        return;
    db::Query q;
    q.setSql(station::sql::resumo());
    q.paramByName(QStringLiteral("id_tabela_pcp")).setType(db::ParamType::Real).setAsFloat(2001);
    q.paramByName(QStringLiteral("nome_terminal")).setType(db::ParamType::Text).setAsString(QStringLiteral("ESTACAO-SERIAL"));
    q.paramByName(QStringLiteral("filtra_processo")).setType(db::ParamType::Real).setAsFloat(0);
    q.paramByName(QStringLiteral("id_processo")).setType(db::ParamType::Real).setAsFloat(0);
    for (auto _ : state) {
        q.close();
        q.open();
        if (q.recordCount() != 3006)
            state.SkipWithError("unexpected label list");
    }
}

void Q_SaldoProducao(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    if (!prepara(state, f))
        return;
    db::Query q;
    q.setSql(station::sql::saldoProducaoProduto());
    q.paramByName(QStringLiteral("id_tabela_pcp")).setType(db::ParamType::Real).setAsFloat(2001);
    q.paramByName(QStringLiteral("sequencial_produto")).setType(db::ParamType::Real).setAsFloat(1001);
    for (auto _ : state) {
        q.close();
        q.open();
        if (q.recordCount() != 1)
            state.SkipWithError("unexpected balance");
    }
}

void QuantidadeProduzida(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    if (!prepara(state, f))
        return;
    db::Query q;
    q.setSql(station::sql::quantidadeProduzida());
    q.paramByName(QStringLiteral("id_item_tabela_pcp")).setType(db::ParamType::Real).setAsFloat(200101);
    q.paramByName(QStringLiteral("codigo_produto")).setType(db::ParamType::Text).setAsString(QStringLiteral("1001"));
    for (auto _ : state) {
        q.close();
        q.open();
        if (q.isEmpty())
            state.SkipWithError("item not found");
    }
}

BENCHMARK(Q_Resumo)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(Q_SaldoProducao)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantidadeProduzida)->Arg(10000)->Arg(5000000)->Repetitions(30)->ReportAggregatesOnly(true)
    ->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
