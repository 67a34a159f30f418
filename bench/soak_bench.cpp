// The soak: S stations weigh B boxes each through the real label worker, label
// checks, layout renderer and a virtual printer of their own, once with nothing
// going wrong and once for each fault:
//   printer-kill       station 1's printer killed, restarted on its port a second later
//   printer-freeze     station 1's printer frozen (SIGSTOP) for three seconds, then thawed
//   backend-terminate  station 1's database session ended by the server
//   db-restart         the database restarted (scripts/db.sh stop and start)
//   insert-fail        every k-th production insert refused by a trigger
// The fault comes when half of the boxes are done. Stations run as threads of this
// program, each with its own connection ("threads"), and as one process each, each
// with the host's connection of a real station ("processes"). Afterwards every
// station weighs one more box, which must record and print ("alive").
//
// Per scenario: boxes recorded, labels printed, duplicate numbers, records without
// labels, labels without records (those announced to the operator as "may still come
// out" apart), boxes neither recorded nor listed as not printed, stations alive,
// boxes per second and p50/p95 per box. The exit status is 1 when any fault count is
// not 0. The database is a cluster of the soak's own, made with scripts/db.sh in a
// folder of its own and removed at the end: no other cluster is restarted.
//
//   build/bench/soak_bench --stations 8 --boxes 100                 all scenarios
//   build/bench/soak_bench --stations 2 --boxes 20 --mode threads --faults db-restart
#include "support/SoakParts.h"

#include "db/DataModule.h"
#include "db/Query.h"
#include "labels/EtiquetaZPL.h"
#include "labels/ScreenCalls.h"
#include "labels/ScreenSteps.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "labels/ValidacaoEtiqueta.h"
#include "support/TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using labels::TEtiqueta;

// These names are both the accepted --faults values and the strings that prepara() and provoca()
// compare with. "none" matches no branch there, so it runs without a fault; a new name needs a
// branch of its own.
const QStringList kFalhas = {QStringLiteral("none"), QStringLiteral("printer-kill"), QStringLiteral("printer-freeze"),
                             QStringLiteral("backend-terminate"), QStringLiteral("db-restart"),
                             QStringLiteral("insert-fail")};

// Stations count from 0 in the code and from 1 in names: station 0 is SOAK-1. conta() finds the
// rows of a run by the SOAK- prefix of nome_terminal, so the prefix must stay the same in both
// places.
QString terminal(int estacao) { return QStringLiteral("SOAK-%1").arg(estacao + 1); }
// The application_name of a station's session. backend-terminate picks its victim by aplicacao(0),
// "soak-1", so the shared connection, "soak-shared", is not hit.
QString aplicacao(int estacao) { return QStringLiteral("soak-%1").arg(estacao + 1); }

// The request a station makes for a weighed box of Cupim (1006), order 2019 of the
// demo plant, with its slaughter lot and a shelf position.
TEtiqueta pedido(int estacao, const QString& porta, const QString& base) {
    TEtiqueta e;
    // In threads mode this is the alias of the station's own Database; a station process passes an
    // empty string.
    e.dataBaseName = base;
    e.geraLoteEntrada = true;
    e.imprimeTesteira = true;
    e.validaTesteira = true;
    e.qtdEtiquetas = 1;
    e.origemProcessoLinha = QStringLiteral("D");
    e.idLinhaProducao = 1;
    e.codigoEmpresa = 1;
    e.codigoFabricaCodBar = QStringLiteral("4567");
    e.imprimeCodigoFabricaCodBar = true;
    e.codigoSif = QStringLiteral("4567");
    e.idTabelaPcp = 2019;
    e.idItemTabelaPcp = 201901;
    e.codigoProduto = QStringLiteral("1006");
    e.sequencialProduto = 1006;
    e.unidadeMedidaProduto = QStringLiteral("U");
    e.numeroLote = 3;
    e.idParametroLote = 3;
    e.qtdPC = 10;
    // The weights agree with each other: 20 net plus 1 tare is 21 gross. Change them together.
    e.pesoLiquido = 20;
    e.pesoBruto = 21;
    e.tara = 1;
    e.validaTara = true;
    e.validaPeso = true;
    // The same day as the clock that prepara() pins. The expiry date below is 30 days later, 10
    // March to 9 April.
    e.dataProducao = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
    e.dataImpressa = e.dataProducao;
    e.dataValidade = QDateTime(QDate(2024, 4, 9), QTime(0, 0));
    e.idIdioma = 1;
    e.producao = 1;
    e.nomeTerminal = terminal(estacao);
    e.idLayoutImpressao = 1;
    e.portaImpressora = porta;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = std::vector<labels::TLoteAbate>{{1, 5}};
    return e;
}

// The operator: reads each message for a moment and closes it.
class Operador : public labels::ScreenSteps {
public:
    void MostraTotalEtiquetas(const TEtiqueta&) override {}
    void IniciaBarraProgresso(const TEtiqueta&) override {}
    void AvancaBarraProgresso(const TEtiqueta&) override {}
    void MostraContagem(const TEtiqueta&) override {}
    void MostraMensagem(const QString& m, int, bool) override {
        ++mensagens;
        // Counted by the start of the text. pesa() compares this count before and after a box to
        // recognise a refusal, so the prefix has to match the worker's message exactly.
        if (m.startsWith(QLatin1String("Problemas na impressora ")))
            ++naoProntas;
        // A carriage return would send the terminal back over text already printed, so it becomes
        // a space.
        std::fprintf(stderr, "[soak] message: %s\n", qPrintable(QString(m).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void ReabreRastreabilidade(const TEtiqueta&) override {}
    void ReabreResumo(const TEtiqueta&) override {}
    void ReabreBuscaPallet(const TEtiqueta&) override {}
    void ReabreSaldoProducao(const TEtiqueta&) override {}
    void MostraConfirmacao(const TEtiqueta&) override {}
    void OcultaConfirmacao(const TEtiqueta&) override {}
    // The empty braces give an optional without a value, not one that holds an empty list.
    std::optional<std::vector<double>> LeEtiquetasInternas(const TEtiqueta&) override { return {}; }
    void ReabreEtiquetasInternas(const TEtiqueta&) override {}
    void MostraErro(const std::exception& e) override {
        ++erros;
        std::fprintf(stderr, "[soak] error shown: %s\n", e.what());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Atomic because in threads mode one Operador serves all stations, and pesa() reads naoProntas
    // from the station threads while messages may be arriving.
    std::atomic<int> mensagens{0};
    std::atomic<int> erros{0};
    std::atomic<int> naoProntas{0};  // "the printer is not ready" messages
};

// One set of parts serves many workers: threads mode passes the same renderer, validator and
// screen to all its stations, while a station process makes its own set.
labels::LabelWorkerParts partes(const std::shared_ptr<Operador>& operador) {
    labels::LabelWorkerParts p;
    p.renderer = std::make_shared<labels::EtiquetaZPL>();
    p.validator = std::make_shared<labels::ValidacaoEtiqueta>();
    p.screen = operador;
    p.pause = [](std::chrono::milliseconds) {};  // the confirmation panel is not timed
    return p;
}

// What a station reports about one box. conta() uses the number as the key that joins this report
// with the database rows and the printed labels.
struct Caixa {
    QString numero;  // empty: refused before it had a number, or before it was recorded
    double ms = 0;
};

// One box through the worker, as the station's confirmation starts it. A box the
// worker refused because its printer was not ready (a frozen printer that answers
// no status) was never recorded and leaves no row: it counts as refused.
Caixa pesa(int estacao, const QString& porta, const QString& base, const labels::LabelWorkerParts& p) {
    // The worker parts hold the screen by its base type. If it were another kind of screen the
    // pointer would be null, and the check for a refusal below is skipped.
    auto* operador = dynamic_cast<Operador*>(p.screen.get());
    const int naoProntas = operador ? operador->naoProntas.load() : 0;
    const auto t0 = std::chrono::steady_clock::now();
    // A new worker for each box; WaitFor blocks until it has ended, so ms covers the whole cycle,
    // including time spent waiting for a stalled printer or database.
    auto w = labels::TGeraEtiquetaTesteira::CriarEtq(pedido(estacao, porta, base), false, p);
    w->WaitFor();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Both signs are needed: no generated record id, and a not-ready message since the box began.
    // The number is then dropped, because conta() would count a number without a row as a lost box
    // instead of a refused one.
    if (!w->etiqueta().idLoteEntradaGerado && operador && operador->naoProntas.load() > naoProntas)
        return {QString(), ms};
    // A box that failed in some other way keeps the number it had, if any, so that conta() can
    // look for it among the recorded and the undone boxes.
    return {w->etiqueta().numeroCaixa, ms};
}

// The session a host prepares, for a station's own connection and its resets.
void preparaSessao(db::Database& d) {
    // These settings belong to the database session and vanish with it. threads() therefore also
    // runs this from afterReset; without that, a station would carry on after backend-terminate or
    // db-restart in a session without them.
    db::Query nls(d);
    nls.setSql(QStringLiteral("SELECT kaldo.set_nls_parameters()"));
    nls.execSql();
    db::Query empresa(d);
    empresa.setSql(QStringLiteral("SELECT pkg_kaldo.set_empresa(1)"));
    empresa.execSql();
}

PGconn* conecta(const testsupport::TestDatabase& tdb, const QString& app) {
    // A conninfo string is a list of key=value pairs separated by spaces, hence the leading space
    // before application_name.
    const QByteArray info = tdb.conninfo(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"))) +
                            " application_name=" + app.toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c));
    // The caller owns the connection and closes it with PQfinish, after any Database that adopted
    // it is gone.
    return c;
}

// ------------------------------------------------------------------ one station process

int estacaoFilha(const QCommandLineParser& a) {
    // Runs one station in a process of its own and talks to processos() in lines: "box <number>
    // <ms>" for each box, then, once a line has arrived on stdin, "probe <number> <ms>" for the
    // last one.
    const int i = a.value(QStringLiteral("child")).toInt();
    const int caixas = a.value(QStringLiteral("boxes")).toInt();
    const QString porta = a.value(QStringLiteral("printer"));
    // The parent leaves the connection string in the environment. The station adds the same
    // application_name it would have in threads mode, so backend-terminate finds station 1 in both
    // modes.
    const QByteArray info = qgetenv("KALDO_SOAK_CONNINFO") + " application_name=" + aplicacao(i).toUtf8();
    PGconn* c = PQconnectdb(info.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "[soak] station %d: %s\n", i + 1, PQerrorMessage(c));
        // processos() does not look at this status. A station that ends here sends no probe line,
        // so it is missing from the stations alive and counts as a fault that way.
        return 2;
    }
    auto modulo = std::make_unique<db::TDataModule_Library>();
    db::DataModule_Library = modulo.get();
    // Both settings are made on the bare connection before the module adopts it, so the company is
    // already set when rememberCompany runs.
    PQclear(PQexec(c, "select kaldo.set_nls_parameters()"));
    PQclear(PQexec(c, "select pkg_kaldo.set_empresa(1)"));
    modulo->Database1.adopt(c);
    modulo->rememberCompany();
    auto operador = std::make_shared<Operador>();
    const labels::LabelWorkerParts p = partes(operador);
    QTextStream out(stdout);
    for (int b = 0; b < caixas; ++b) {
        const Caixa cx = pesa(i, porta, QString(), p);
        // endl flushes each line at once. The parent counts boxes from these lines to time the
        // fault, so a buffered line would delay it. A "-" stands for a box without a number, and
        // le() turns it back into an empty string.
        out << "box " << (cx.numero.isEmpty() ? QStringLiteral("-") : cx.numero) << ' ' << cx.ms << Qt::endl;
    }
    // The parent says when the fault is over.
    QTextStream in(stdin);
    // Blocks until the parent writes its line. The text itself is not looked at.
    in.readLine();
    const Caixa ultima = pesa(i, porta, QString(), p);
    out << "probe " << (ultima.numero.isEmpty() ? QStringLiteral("-") : ultima.numero) << ' ' << ultima.ms << Qt::endl;
    // Teardown goes from user to used: the workers end first, then the global pointer is cleared,
    // the module is destroyed, and last the connection it had adopted is closed.
    labels::waitForAllWorkers();
    db::DataModule_Library = nullptr;
    modulo.reset();
    PQfinish(c);
    return 0;
}

// ------------------------------------------------------------------ a scenario

struct Resultado {
    // The counts of one scenario. impressas includes repeated labels, duplicadas adds up extra
    // rows and extra labels of a number, and vivas counts the stations whose last box was both
    // recorded and printed.
    QString nome;
    int gravadas = 0, impressas = 0, duplicadas = 0, semEtiqueta = 0, etiquetaSemCaixa = 0, anunciadas = 0,
        perdidas = 0, recusadas = 0, desfeitas = 0, vivas = 0, estacoes = 0;
    double porSegundo = 0, p50 = 0, p95 = 0;
    // Refused, undone and announced boxes are left out, since a fault may rightly cause them. With
    // one box lost and 7 of 8 stations alive the sum is 1 + (8 - 7) = 2.
    int falhas() const { return duplicadas + semEtiqueta + etiquetaSemCaixa + perdidas + (estacoes - vivas); }
};

// Returns every row as text, a NULL as an empty string. A failed query gives an empty list, just
// as a query without rows does.
QList<QStringList> linhas(PGconn* c, const char* sql) {
    QList<QStringList> out;
    PGresult* r = PQexec(c, sql);
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
        QStringList l;
        for (int j = 0; j < PQnfields(r); ++j)
            l << QString::fromUtf8(PQgetvalue(r, i, j));
        out << l;
    }
    PQclear(r);
    return out;
}

// One fault in one mode. executa() builds the database and printers, runs the stations beside the
// fault thread and hands over to conta(), which also tears everything down. An object is good for
// one run, as m_feitas and m_falhaFeita are not set back.
class Cenario {
public:
    Cenario(benchsupport::OwnCluster& cluster, QString falha, bool processos, int estacoes, int caixas, int k)
        : m_cluster(cluster), m_falha(std::move(falha)), m_processos(processos), m_estacoes(estacoes), m_caixas(caixas),
          m_k(k) {}

    Resultado executa();

private:
    void prepara();
    void provoca();  // the fault, on its own thread
    void threads(std::vector<std::vector<Caixa>>& caixas, std::vector<Caixa>& provas);
    void processos(std::vector<std::vector<Caixa>>& caixas, std::vector<Caixa>& provas);
    Resultado conta(const std::vector<std::vector<Caixa>>& caixas, const std::vector<Caixa>& provas, double segundos);

    // Only borrowed: main owns the cluster and uses it for all scenarios, while each scenario has
    // a database of its own in it.
    benchsupport::OwnCluster& m_cluster;
    QString m_falha;
    bool m_processos;
    int m_estacoes, m_caixas, m_k;
    std::unique_ptr<testsupport::TestDatabase> m_base;
    // Declared before the printers, so it is destroyed after them and their folders exist as long
    // as they do.
    QTemporaryDir m_pasta;
    std::vector<std::unique_ptr<benchsupport::SoakPrinter>> m_impressoras;
    // Boxes finished by all stations, refused ones included but not the final probes. The
    // stations' side raises it and provoca() watches it to time the fault.
    std::atomic<int> m_feitas{0};
    // Tells the stations that the final box may start. It is also set when there was no fault to
    // cause.
    std::atomic<bool> m_falhaFeita{false};
};

void Cenario::prepara() {
    m_base = std::make_unique<testsupport::TestDatabase>();
    m_base->pinClock(QStringLiteral("2024-03-10 12:00:00"));
    // Twenty shelves of 100 positions for product 1006, the one pedido() weighs. Ids cannot
    // collide, as positions stay below the step of 1000: shelf 3, position 7 is 9503007. After the
    // setval, the sequence hands out 700001 next.
    m_base->exec(QStringLiteral(
        "INSERT INTO kaldo_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto) "
        "SELECT 95000 + s, s, 'S' || (s / 5), 1006 FROM generate_series(1, 20) s; "
        "INSERT INTO kaldo_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) "
        "SELECT 9500000 + s * 1000 + o, 95000 + s, o FROM generate_series(1, 20) s, generate_series(1, 100) o; "
        "SELECT setval('kaldo_pcp.sq_numero_caixa', 700000)"));
    // The trigger counts with a sequence because nextval is not undone by a rollback, so the count
    // moves on past a refused insert. With k = 17, inserts 17, 34, 51 and so on fail, whichever
    // station makes them. SECURITY DEFINER lets the operator's insert use the sequence without
    // rights of its own to it.
    if (m_falha == QLatin1String("insert-fail"))
        m_base->exec(QStringLiteral(
                         "CREATE SEQUENCE public.soak_falha; "
                         "CREATE FUNCTION public.soak_falha() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $f$ "
                         "BEGIN IF nextval('public.soak_falha') % %1 = 0 THEN "
                         "RAISE EXCEPTION 'falha provocada a cada %1 caixas'; END IF; RETURN NEW; END $f$; "
                         "CREATE TRIGGER soak_falha BEFORE INSERT ON kaldo_pcp.lote_entrada "
                         "FOR EACH ROW EXECUTE FUNCTION public.soak_falha();")
                         .arg(m_k));
    // Printer i belongs to station i. The printer faults strike only the first, so the other
    // stations go on undisturbed.
    for (int i = 0; i < m_estacoes; ++i)
        m_impressoras.push_back(
            std::make_unique<benchsupport::SoakPrinter>(m_pasta.filePath(QStringLiteral("impressora-%1").arg(i + 1))));
}

void Cenario::provoca() {
    // With 8 stations of 100 boxes the fault comes once 400 of the 800 are done, whichever
    // stations did them.
    const int total = m_estacoes * m_caixas;
    while (m_feitas < total / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    try {
        if (m_falha == QLatin1String("printer-kill")) {
            m_impressoras[0]->kill();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            m_impressoras[0]->restart();
        } else if (m_falha == QLatin1String("printer-freeze")) {
            m_impressoras[0]->freeze();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            m_impressoras[0]->thaw();
        } else if (m_falha == QLatin1String("backend-terminate")) {
            // The second argument makes the server wait up to 5000 ms for the session to be gone,
            // so the fault has really happened when the call returns.
            m_base->exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                        "WHERE application_name = '%1'").arg(aplicacao(0)));
        } else if (m_falha == QLatin1String("db-restart")) {
            // Ends every session of the scenario at once, the shared one included, while boxes are
            // under way.
            m_cluster.stop();
            m_cluster.start();
        }
        if (m_falha == QLatin1String("insert-fail")) {
            // The failing inserts end with the boxes: the last box of each station
            // shows whether it is still alive, not whether it met the k-th insert.
            while (m_feitas < total)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_base->exec(QStringLiteral("DROP TRIGGER soak_falha ON kaldo_pcp.lote_entrada"));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[soak] the fault %s failed: %s\n", qPrintable(m_falha), e.what());
    }
    // Set on every path, also after an error above, because the stations wait for it before their
    // last box and would otherwise never finish.
    m_falhaFeita = true;
}

// The calling thread acts as the screen thread while the stations run. No lock guards the results:
// executa() has sized both vectors already, and each station writes only to its own index.
void Cenario::threads(std::vector<std::vector<Caixa>>& caixas, std::vector<Caixa>& provas) {
    // The shared connection the renderer also uses, as in a station.
    auto modulo = std::make_unique<db::TDataModule_Library>();
    db::DataModule_Library = modulo.get();
    PGconn* compartilhada = conecta(*m_base, QStringLiteral("soak-shared"));
    // The hook only covers later resets, so the first session is prepared by the direct call after
    // adopt.
    modulo->Database1.afterReset = [](db::Database& d) { preparaSessao(d); };
    modulo->Database1.adopt(compartilhada);
    preparaSessao(modulo->Database1);

    std::vector<PGconn*> conexoes;
    std::vector<std::unique_ptr<db::Database>> bases;
    for (int i = 0; i < m_estacoes; ++i) {
        conexoes.push_back(conecta(*m_base, aplicacao(i)));
        // The alias is how a station's boxes reach its own connection: it goes through pesa() into
        // dataBaseName of the request.
        bases.push_back(std::make_unique<db::Database>(QStringLiteral("soak_%1").arg(i + 1)));
        bases.back()->afterReset = [](db::Database& d) { preparaSessao(d); };
        bases.back()->adopt(conexoes.back());
        preparaSessao(*bases.back());
    }
    auto operador = std::make_shared<Operador>();
    const labels::LabelWorkerParts p = partes(operador);
    std::atomic<int> terminadas{0};
    std::vector<std::thread> estacoes;
    // i is captured by value because the loop changes it. The rest is captured by reference, which
    // holds because the threads are joined before this method returns.
    for (int i = 0; i < m_estacoes; ++i)
        estacoes.emplace_back([&, i] {
            const QString porta = m_impressoras[size_t(i)]->portName();
            const QString base = bases[size_t(i)]->aliasName();
            for (int b = 0; b < m_caixas; ++b) {
                caixas[size_t(i)].push_back(pesa(i, porta, base, p));
                ++m_feitas;
            }
            // The last box must show the state after the fault, so a station that is done early
            // waits here.
            while (!m_falhaFeita)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            provas[size_t(i)] = pesa(i, porta, base, p);
            // Raised before the wake, so that the condition is already true when the waiting
            // thread tests it again.
            ++terminadas;
            labels::screencalls::wake();
        });
    // This thread is the stations' screen thread: it serves the workers' screen calls.
    labels::screencalls::waitUntil([&] { return terminadas == m_estacoes; });
    for (auto& t : estacoes)
        t.join();
    // Workers may still use the connections, so they end first; then the Databases go, and only
    // then the connections those had adopted.
    labels::waitForAllWorkers();
    bases.clear();
    for (PGconn* c : conexoes)
        PQfinish(c);
    db::DataModule_Library = nullptr;
    modulo.reset();
    PQfinish(compartilhada);
}

void Cenario::processos(std::vector<std::vector<Caixa>>& caixas, std::vector<Caixa>& provas) {
    // A child copies the environment when it starts, so this must be set before the loop and can
    // be removed right after it.
    qputenv("KALDO_SOAK_CONNINFO",
            m_base->conninfo(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD"))));
    std::vector<std::unique_ptr<QProcess>> filhas;
    for (int i = 0; i < m_estacoes; ++i) {
        auto f = std::make_unique<QProcess>();
        // Messages go straight to this program's stderr, while stdout stays apart for the box and
        // probe lines.
        f->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        f->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--child"), QString::number(i), QStringLiteral("--boxes"), QString::number(m_caixas),
                  QStringLiteral("--printer"), m_impressoras[size_t(i)]->portName()});
        f->waitForStarted(10000);
        filhas.push_back(std::move(f));
    }
    qunsetenv("KALDO_SOAK_CONNINFO");
    std::vector<QByteArray> buffers(filhas.size());
    std::vector<bool> provaPedida(filhas.size(), false);
    // Output arrives in arbitrary pieces, so only whole lines are taken and the rest stays in the
    // buffer. From "box 12 3.5\nbox 1" it takes one box and keeps "box 1" until more comes.
    auto le = [&](size_t i) {
        buffers[i] += filhas[i]->readAllStandardOutput();
        qsizetype fim;
        while ((fim = buffers[i].indexOf('\n')) >= 0) {
            const QStringList l = QString::fromUtf8(buffers[i].left(fim)).split(QLatin1Char(' '));
            buffers[i].remove(0, fim + 1);
            if (l.size() < 3)
                continue;
            const Caixa cx{l[1] == QLatin1String("-") ? QString() : l[1], l[2].toDouble()};
            if (l[0] == QLatin1String("box")) {
                caixas[i].push_back(cx);
                // The station has its own memory, so the box is counted here, when its line is
                // read, and not where it was weighed.
                ++m_feitas;
            } else if (l[0] == QLatin1String("probe")) {
                provas[i] = cx;
            }
        }
    };
    for (;;) {
        bool todas = true;
        for (size_t i = 0; i < filhas.size(); ++i) {
            // No event loop runs here; this call is what fetches the output and notices the end of
            // a child. The short timeout lets one loop serve all stations in turn.
            filhas[i]->waitForReadyRead(5);
            le(i);
            // The probe is asked for once per station, when all its boxes have been reported and
            // the fault is over.
            if (!provaPedida[i] && int(caixas[i].size()) == m_caixas && m_falhaFeita) {
                filhas[i]->write("probe\n");
                provaPedida[i] = true;
            }
            todas = todas && filhas[i]->state() == QProcess::NotRunning;
        }
        if (todas)
            break;
    }
    // A child's last lines, such as its probe, may still be unread when it is seen to have ended.
    for (size_t i = 0; i < filhas.size(); ++i)
        le(i);
}

Resultado Cenario::executa() {
    prepara();
    // Sized before the run, since the stations write by index and must not cause the outer vectors
    // to grow.
    std::vector<std::vector<Caixa>> caixas(static_cast<size_t>(m_estacoes));
    std::vector<Caixa> provas(static_cast<size_t>(m_estacoes));
    QElapsedTimer relogio;
    relogio.start();
    std::thread falha([this] { provoca(); });
    try {
        if (m_processos)
            processos(caixas, provas);
        else
            threads(caixas, provas);
    } catch (...) {
        // provoca() may still be waiting for boxes that will not come. Setting the full count lets
        // it go on, and the thread must be joined before it is destroyed, or the program would be
        // terminated.
        m_feitas = m_estacoes * m_caixas;
        falha.join();
        throw;
    }
    // provoca() uses the printers and the database, which conta() removes, so it has to be over
    // first. The elapsed time covers the boxes, the fault and the probes, but neither prepara()
    // nor conta().
    falha.join();
    return conta(caixas, provas, double(relogio.elapsed()) / 1000.0);
}

// Compares three independent accounts by box number: what the stations reported, which rows the
// database holds and which labels the printers stored.
Resultado Cenario::conta(const std::vector<std::vector<Caixa>>& caixas, const std::vector<Caixa>& provas,
                         double segundos) {
    // Labels the printers may still be storing (a thawed printer catching up).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Resultado r;
    r.nome = m_falha + QLatin1Char('/') + (m_processos ? QStringLiteral("processes") : QStringLiteral("threads"));
    r.estacoes = m_estacoes;
    PGconn* c = m_base->connect();
    QHash<QString, int> gravadas;
    for (const QStringList& l : linhas(c, "SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE nome_terminal LIKE 'SOAK-%'"))
        ++gravadas[l[0]];
    // Boxes listed as not printed, each with its reason. The reason decides below whether a label
    // without a record had been announced.
    QHash<QString, QString> desfeitas;
    for (const QStringList& l : linhas(c, "SELECT numero_caixa, motivo FROM kaldo_pcp.lote_entrada_nao_impressa "
                                          " WHERE nome_terminal LIKE 'SOAK-%'"))
        desfeitas.insert(l[0], l[1]);
    PQfinish(c);
    QHash<QString, int> impressas;
    for (const auto& imp : m_impressoras)
        for (const QString& n : imp->printedBoxes())
            ++impressas[n];

    std::vector<double> tempos;
    // Holds the probes as well, so a lost probe is found too; tempos leaves them out, so the
    // percentiles describe the run itself. Refused boxes are in both.
    QList<Caixa> todas;
    for (const auto& e : caixas)
        for (const Caixa& cx : e) {
            todas << cx;
            tempos.push_back(cx.ms);
        }
    for (const Caixa& cx : provas)
        todas << cx;
    for (const Caixa& cx : todas) {
        if (cx.numero.isEmpty())
            ++r.recusadas;
        else if (!gravadas.contains(cx.numero) && !desfeitas.contains(cx.numero))
            ++r.perdidas;
    }
    // A number found in three rows counts as 3 recorded and 2 duplicates.
    for (auto it = gravadas.cbegin(); it != gravadas.cend(); ++it) {
        r.gravadas += it.value();
        r.duplicadas += it.value() - 1;
        if (!impressas.contains(it.key()))
            ++r.semEtiqueta;
    }
    for (auto it = impressas.cbegin(); it != impressas.cend(); ++it) {
        r.impressas += it.value();
        if (gravadas.contains(it.key())) {
            // Extra copies of a recorded box's label. They add to the duplicate rows counted
            // above, so a number with two rows and two labels counts 2.
            r.duplicadas += it.value() - 1;
        } else if (desfeitas.value(it.key()).contains(QStringLiteral("ainda pode sair"))) {
            r.anunciadas += it.value();
        } else {
            // Either the number is unknown to the database, or the box was undone without a
            // warning that its label might still appear.
            r.etiquetaSemCaixa += it.value();
            std::fprintf(stderr, "[soak] %s: label %s without its box (%s)\n", qPrintable(r.nome), qPrintable(it.key()),
                         qPrintable(desfeitas.value(it.key(), QStringLiteral("no motive"))));
        }
    }
    r.desfeitas = int(desfeitas.size());
    // The probe has to have a number, a row and a label; a worker that merely came back does not
    // count as alive.
    for (const Caixa& cx : provas)
        if (!cx.numero.isEmpty() && gravadas.contains(cx.numero) && impressas.contains(cx.numero))
            ++r.vivas;
    std::sort(tempos.begin(), tempos.end());
    if (!tempos.empty()) {
        // For 800 times the median is the element at index 400, and p95 the one at index 759, from
        // 799 * 0.95 = 759.05 cut down.
        r.p50 = tempos[tempos.size() / 2];
        r.p95 = tempos[size_t(double(tempos.size() - 1) * 0.95)];
    }
    r.porSegundo = segundos > 0 ? r.gravadas / segundos : 0;
    // Both have been read to the end by now. Removing them here stops the printers before the next
    // scenario makes its own.
    m_impressoras.clear();
    m_base.reset();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser a;
    a.setApplicationDescription(QStringLiteral("Soak of the label cycle with faults."));
    a.addHelpOption();
    a.addOptions({
        {QStringLiteral("stations"), QStringLiteral("Stations (default 8)."), QStringLiteral("S"), QStringLiteral("8")},
        {QStringLiteral("boxes"), QStringLiteral("Boxes a station (default 100)."), QStringLiteral("B"), QStringLiteral("100")},
        {QStringLiteral("mode"), QStringLiteral("threads, processes or both (default)."), QStringLiteral("mode"),
         QStringLiteral("both")},
        {QStringLiteral("faults"), QStringLiteral("Comma-separated scenarios (default all): ") + kFalhas.join(QStringLiteral(", ")),
         QStringLiteral("list"), kFalhas.join(QLatin1Char(','))},
        {QStringLiteral("k"), QStringLiteral("insert-fail: every k-th insert fails (default 17)."), QStringLiteral("k"),
         QStringLiteral("17")},
        {QStringLiteral("child"), QStringLiteral("(internal) run as station N."), QStringLiteral("N")},
        {QStringLiteral("printer"), QStringLiteral("(internal) the station's printer."), QStringLiteral("port")},
    });
    a.process(app);
    // A frozen printer or a lost session must not hold a box for long.
    qputenv("KALDO_PRINTER_CONNECT_MS", "1000");
    // Set ahead of the --child branch, so the stations have these values in both modes.
    qputenv("KALDO_PRINTER_WRITE_MS", "1000");
    qputenv("ClientName", "SOAK-STATION");
    if (a.isSet(QStringLiteral("child")))
        return estacaoFilha(a);

    const int estacoes = std::max(1, a.value(QStringLiteral("stations")).toInt());
    // At least two boxes, so that half of the total is never 0 and the fault comes after at least
    // one finished box. Text that is not a number reads as 0 and is raised to the minimum too.
    const int caixas = std::max(2, a.value(QStringLiteral("boxes")).toInt());
    const QString modo = a.value(QStringLiteral("mode"));
    const QStringList falhas = a.value(QStringLiteral("faults")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Checked before the cluster is made, so a typing error costs nothing. Status 2 means the soak
    // could not start; 1 is kept for fault counts.
    for (const QString& f : falhas)
        if (!kFalhas.contains(f)) {
            std::fprintf(stderr, "soak_bench: unknown fault %s\n", qPrintable(f));
            return 2;
        }
    QList<bool> modos;
    // Only the exact words restrict the modes; any other value, like "both", runs threads first
    // and then processes.
    if (modo != QLatin1String("processes"))
        modos << false;
    if (modo != QLatin1String("threads"))
        modos << true;

    std::unique_ptr<benchsupport::OwnCluster> cluster;
    try {
        cluster = std::make_unique<benchsupport::OwnCluster>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_bench: %s\n", e.what());
        return 2;
    }
    std::printf("%d stations x %d boxes; cluster of its own in %s\n", estacoes, caixas, qPrintable(cluster->folder()));
    std::printf("%-28s %8s %8s %5s %8s %8s %9s %5s %7s %8s %6s %7s %7s %7s\n", "scenario", "recorded", "printed", "dup",
                "rec-nolb", "lbl-norc", "announced", "lost", "refused", "undone", "alive", "box/s", "p50ms", "p95ms");
    int falhasTotais = 0;
    for (const QString& f : falhas)
        for (bool processos : modos) {
            Resultado r;
            try {
                // The Cenario is a temporary, so its folder and whatever an exception left
                // standing are gone before the next scenario starts.
                r = Cenario(*cluster, f, processos, estacoes, caixas, a.value(QStringLiteral("k")).toInt()).executa();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "[soak] %s: %s\n", qPrintable(f), e.what());
                // A scenario that broke off has no row in the table, but it still counts as one
                // fault and so fails the run.
                ++falhasTotais;
                continue;
            }
            falhasTotais += r.falhas();
            std::printf("%-28s %8d %8d %5d %8d %8d %9d %5d %7d %8d %3d/%-2d %7.1f %7.1f %7.1f\n", qPrintable(r.nome),
                        r.gravadas, r.impressas, r.duplicadas, r.semEtiqueta, r.etiquetaSemCaixa, r.anunciadas, r.perdidas,
                        r.recusadas, r.desfeitas, r.vivas, r.estacoes, r.porSegundo, r.p50, r.p95);
            // Each row appears as soon as its scenario ends, also when the output goes to a file
            // or a pipe.
            std::fflush(stdout);
        }
    std::printf(falhasTotais == 0 ? "all fault counts 0\n" : "FAULTS: %d\n", falhasTotais);
    return falhasTotais == 0 ? 0 : 1;
}
