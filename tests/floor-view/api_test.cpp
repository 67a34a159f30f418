// The JSON of plant IT against the rows the worker recorded, bad input, the read-only
// role, the database going away and coming back, and many open connections.
#include "FloorViewFixture.h"

#include <QJsonArray>

#include <cmath>

namespace floorviewtest {
namespace {

// An empty object means that the id is not in the list, which the tests also use to show that
// something is left out. An element without an id reads as 0, so search for ids above 0.
QJsonObject findById(const QJsonArray& a, qint64 id) {
    for (const QJsonValue& v : a)
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
            return v.toObject();
    return {};
}

// The totals of 3 boxes and 1 refusal hold only while nothing else has recorded boxes in the
// shared database. Tests run in the order they are written, so a test that calls recordBox belongs
// after this one.
TEST_F(FloorViewTest, FiguresOfLinesStationsItemsAndRefusalsAreThoseOfTheRows) {
    const QString b1 = recordBox(10.5);
    const QString b2 = recordBox(12.25);
    ASSERT_FALSE(b1.isEmpty());
    ASSERT_FALSE(b2.isEmpty());
    // The failed print returns an empty string, so the number comes from lastBoxNumber. It must be
    // copied now, because the next recordBox overwrites it.
    recordBox(9.75, /*falhaImpressao=*/true);
    const QString refused = lastBoxNumber;
    ASSERT_FALSE(refused.isEmpty());
    const QString b3 = recordBox(8.0);
    ASSERT_FALSE(b3.isEmpty());

    // The demo's day shift "Diurno" runs from 06:00; the clock says 14:25:36.
    const HttpReply lines = http(port, "/api/lines");
    ASSERT_EQ(lines.status, 200) << lines.text().toStdString();
    const QJsonObject turno = lines.json().value(QStringLiteral("turno")).toObject();
    EXPECT_EQ(turno.value(QStringLiteral("descricao")).toString(), QStringLiteral("Diurno"));
    EXPECT_EQ(turno.value(QStringLiteral("inicio")).toString(), QStringLiteral("2026-03-10T06:00:00"));
    const QJsonObject l1 = findById(lines.json().value(QStringLiteral("linhas")).toArray(), 1);
    // A lower bound is enough, because the boxes carry the pinned time and none is later.
    const QString shiftRows = QStringLiteral(
        "FROM kaldo_pcp.lote_entrada WHERE id_linha_producao = 1 AND data_etiqueta >= '2026-03-10 06:00:00'");
    // The count is checked against the table and then against a plain 3. The query alone would
    // also agree if the worker had recorded too few or too many rows.
    EXPECT_EQ(l1.value(QStringLiteral("caixas_turno")).toInteger(), scalar("SELECT count(*) " + shiftRows).toLongLong());
    EXPECT_EQ(l1.value(QStringLiteral("caixas_turno")).toInteger(), 3);  // the refused box is not counted
    // 10.5 + 12.25 + 8.0 = 30.75; the 9.75 of the refused box stays out.
    EXPECT_NEAR(l1.value(QStringLiteral("kg_turno")).toDouble(), 30.75, 1e-9);
    EXPECT_NEAR(l1.value(QStringLiteral("kg_turno")).toDouble(), scalar("SELECT sum(peso) " + shiftRows).toDouble(), 1e-9);
    const QJsonArray hours = l1.value(QStringLiteral("por_hora")).toArray();
    // Eight whole hours ending with the current one: 14 - 7 = 7, so the first column is 07:00 and
    // the shift's own first hour, 06:00, has already dropped off. The three boxes all bear
    // 14:25:36 and land in the last column.
    ASSERT_EQ(hours.size(), 8);
    EXPECT_EQ(hours.first().toObject().value(QStringLiteral("hora")).toString(), QStringLiteral("2026-03-10T07:00:00"));
    EXPECT_EQ(hours.last().toObject().value(QStringLiteral("hora")).toString(), QStringLiteral("2026-03-10T14:00:00"));
    EXPECT_EQ(hours.last().toObject().value(QStringLiteral("caixas")).toInteger(), 3);
    EXPECT_EQ(findById(lines.json().value(QStringLiteral("linhas")).toArray(), 8).isEmpty(), true)
        << "the demo's inactive line 8 is not shown";

    const HttpReply st = http(port, "/api/lines/1/stations");
    ASSERT_EQ(st.status, 200);
    // The station is picked by terminal name, since the answer's order is not part of what is
    // tested. If it is missing, the object stays empty and the assertion prints the whole reply.
    QJsonObject serial;
    for (const QJsonValue& v : st.json().value(QStringLiteral("estacoes")).toArray())
        if (v.toObject().value(QStringLiteral("estacao")).toString() == QLatin1String("ESTACAO-SERIAL"))
            serial = v.toObject();
    ASSERT_FALSE(serial.isEmpty()) << st.text().toStdString();
    const QJsonObject box = serial.value(QStringLiteral("ultima_caixa")).toObject();
    // b3 was recorded after the refused box, so the newest stored box is the 8.0 kg one.
    EXPECT_EQ(box.value(QStringLiteral("numero")).toString(), b3);
    EXPECT_NEAR(box.value(QStringLiteral("peso_liquido")).toDouble(), 8.0, 1e-9);
    EXPECT_EQ(box.value(QStringLiteral("data_hora")).toString(), QStringLiteral("2026-03-10T14:25:36"));
    // The box's time equals the pinned clock, so the difference is exactly zero however long the
    // test takes.
    EXPECT_EQ(box.value(QStringLiteral("segundos_desde")).toInteger(), 0);
    // The name of the database role that the fixture's worker connection logged in with.
    EXPECT_EQ(serial.value(QStringLiteral("operador")).toString(), QStringLiteral("OPERADOR"));
    EXPECT_EQ(serial.value(QStringLiteral("nome")).toString(), QStringLiteral("Estação Desossa 1"));
    EXPECT_EQ(serial.value(QStringLiteral("ordem")).toObject().value(QStringLiteral("id")).toInteger(), 2001);
    EXPECT_EQ(serial.value(QStringLiteral("produto")).toObject().value(QStringLiteral("codigo")).toString(),
              QStringLiteral("1001"));

    const HttpReply items = http(port, "/api/orders/2001/items");
    ASSERT_EQ(items.status, 200);
    const QJsonObject item = findById(items.json().value(QStringLiteral("itens")).toArray(), 200101);
    ASSERT_FALSE(item.isEmpty());
    // Item totals have no shift limit, so they are compared with queries over all the item's rows
    // and not with the 30.75 of this test.
    const double produced = scalar("SELECT sum(peso) FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = 200101").toDouble();
    const double programmed = scalar("SELECT quantidade_produzir FROM kaldo_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 200101").toDouble();
    EXPECT_EQ(item.value(QStringLiteral("caixas")).toInteger(),
              scalar("SELECT count(*) FROM kaldo_pcp.lote_entrada WHERE id_item_tabela_pcp = 200101").toLongLong());
    EXPECT_NEAR(item.value(QStringLiteral("produzido_kg")).toDouble(), produced, 1e-6);
    EXPECT_NEAR(item.value(QStringLiteral("programado_kg")).toDouble(), programmed, 1e-6);
    EXPECT_NEAR(item.value(QStringLiteral("saldo_kg")).toDouble(), programmed - produced, 1e-6);
    // The percentage is rounded to two decimals. With 30.75 produced of a programmed 400, the
    // ratio 0.076875 becomes 768.75, rounds to 769 and gives 7.69.
    EXPECT_NEAR(item.value(QStringLiteral("percentual")).toDouble(), std::round(produced / programmed * 10000) / 100, 1e-9);
    EXPECT_EQ(items.json().value(QStringLiteral("ordem")).toObject().value(QStringLiteral("descricao")).toString(),
              QStringLiteral("Desossa Bovina Semanal"));

    const HttpReply ref = http(port, "/api/refusals");
    ASSERT_EQ(ref.status, 200);
    const QJsonArray recusas = ref.json().value(QStringLiteral("recusas")).toArray();
    // Exactly one: the successful boxes must leave no refusal behind.
    ASSERT_EQ(recusas.size(), 1) << ref.text().toStdString();
    const QJsonObject r = recusas.first().toObject();
    EXPECT_EQ(r.value(QStringLiteral("numero_caixa")).toString(), refused);
    EXPECT_EQ(r.value(QStringLiteral("motivo")).toString(), QStringLiteral("04-Falha na impressão"));
    EXPECT_EQ(r.value(QStringLiteral("estacao")).toString(), QStringLiteral("ESTACAO-SERIAL"));
    EXPECT_EQ(r.value(QStringLiteral("usuario")).toString(), QStringLiteral("OPERADOR"));
    // The refusal dates from 14:25:36, so a start of 14:30:00 leaves nothing.
    EXPECT_EQ(http(port, "/api/refusals?since=2026-03-10T14:30:00").json().value(QStringLiteral("recusas")).toArray().size(), 0);
    // The Brazilian form puts the day first. Read month first, 10/03 would be 3 October, after the
    // refusal, and the list would be empty.
    EXPECT_EQ(http(port, "/api/refusals?since=10/03/2026%2006:00").json().value(QStringLiteral("recusas")).toArray().size(), 1);
    // Here the space between date and time is written as a plus sign, and a second parameter
    // follows.
    EXPECT_EQ(http(port, "/api/refusals?since=10/03/2026+06:00&limit=1").json().value(QStringLiteral("recusas")).toArray().size(), 1);

    // The page draws the same figures, in Brazilian form.
    const HttpReply painel = http(port, "/painel");
    ASSERT_EQ(painel.status, 200);
    // The same 30.75 as in the JSON, with a decimal comma and three decimals.
    EXPECT_TRUE(painel.text().contains(QStringLiteral("<b class=\"kg-turno\">30,750</b>"))) << painel.text().left(600).toStdString();
    EXPECT_TRUE(painel.text().contains(b3));
    EXPECT_TRUE(painel.text().contains(QStringLiteral("04-Falha na impressão")));
    EXPECT_TRUE(painel.text().contains(QStringLiteral("10/03/2026 14:25:36")));
    EXPECT_TRUE(painel.text().contains(QStringLiteral("<svg class=\"grafico\"")));
}

TEST_F(FloorViewTest, BadInputIsRefusedNamingTheParameter) {
    struct Case {
        const char* method;
        const char* path;
        int status;
        // Null where the answer has no parameter to blame, as for an unknown path, a missing row
        // or a wrong method.
        const char* parametro;  // named in the answer
    };
    // An id that is not a positive whole number gives 400, while a well-formed id with no row,
    // such as 9999, gives 404. The twenty-digit order id is beyond a 64-bit integer and must be
    // refused, not wrapped round to some other order. An empty since counts as bad input and not
    // as an absent one. Known paths asked with another method give 405.
    const Case cases[] = {
        {"GET", "/nada", 404, nullptr},
        {"GET", "/api/nada", 404, nullptr},
        {"GET", "/api/lines/abc/stations", 400, "id"},
        {"GET", "/api/lines/0/stations", 400, "id"},
        {"GET", "/api/lines/-1/stations", 400, "id"},
        {"GET", "/api/lines/1%20OR%201=1/stations", 400, "id"},
        {"GET", "/api/lines/9999/stations", 404, nullptr},
        {"GET", "/api/orders/2001;DELETE/items", 400, "id"},
        {"GET", "/api/orders/99999999999999999999/items", 400, "id"},
        {"GET", "/api/orders/424242/items", 404, nullptr},
        {"GET", "/api/refusals?since=ontem", 400, "since"},
        {"GET", "/api/refusals?since=", 400, "since"},
        {"GET", "/api/refusals?since=2026-13-40", 400, "since"},
        {"GET", "/api/refusals?since=2026-03-10'--", 400, "since"},
        {"GET", "/api/refusals?limit=0", 400, "limit"},
        {"GET", "/api/refusals?limit=abc", 400, "limit"},
        {"GET", "/api/refusals?limit=1000000", 400, "limit"},
        {"POST", "/api/lines", 405, nullptr},
        {"DELETE", "/api/orders/2001/items", 405, nullptr},
    };
    for (const Case& c : cases) {
        // Names the request in each failure message, since all the cases share the same checks.
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        const HttpReply r = http(port, c.path, c.method);
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        // Even the answers that blame no parameter must say something.
        EXPECT_FALSE(r.body.trimmed().isEmpty());
        // The parameter is named twice, in a field for programs and inside the message for people.
        if (c.parametro) {
            EXPECT_EQ(r.json().value(QStringLiteral("parametro")).toString(), QString::fromLatin1(c.parametro));
            EXPECT_TRUE(r.json().value(QStringLiteral("erro")).toString().contains(QString::fromLatin1(c.parametro)));
        }
    }
    // Nothing of that reached the database as a statement that changed anything.
    EXPECT_EQ(scalar("SELECT count(*) FROM kaldo_pcp.tabela_pcp WHERE id_tabela_pcp = 2001"), QStringLiteral("1"));
    EXPECT_EQ(http(port, "/api/lines").status, 200);
}

TEST_F(FloorViewTest, TheViewerRoleReadsAndCannotWrite) {
    // A direct session with the role, so the database's own limits are tested without the server's
    // checks in front.
    PGconn* c = tdb->connect(QStringLiteral("KALDO_VIEWER"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
    // Gives "ok" or the SQLSTATE of the error. The code's text belongs to the result, so it is
    // copied into a QString before PQclear frees it.
    auto run = [&](const char* sql) {
        PGresult* r = PQexec(c, sql);
        const ExecStatusType st = PQresultStatus(r);
        // Null when the error did not come from the server, as with a lost connection; that shows
        // as "?".
        const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const QString out = st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK ? QStringLiteral("ok")
                                                                            : QString::fromLatin1(code ? code : "?");
        PQclear(r);
        return out;
    };
    EXPECT_EQ(run("SELECT count(*) FROM kaldo_pcp.lote_entrada"), QStringLiteral("ok"));
    // Its sessions are read-only...
    EXPECT_EQ(run("INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada) VALUES (1)"), QStringLiteral("25006"));
    // ...and the role itself has no right to write, even in a session made writable.
    run("SET default_transaction_read_only = off");
    // 42501 means insufficient privilege. The list covers direct writes, a function that would
    // record a refusal, and plain reads of tables outside the viewer's reach.
    for (const char* sql : {"INSERT INTO kaldo_pcp.lote_entrada (id_lote_entrada) VALUES (1)",
                            "UPDATE kaldo_pcp.lote_entrada SET peso = 0",
                            "DELETE FROM kaldo_pcp.lote_entrada_nao_impressa",
                            "SELECT pkg_lote_entrada.registra_nao_impressa(1, '1', 'x', 'y')",
                            "SELECT count(*) FROM kaldo_rh.funcionario",
                            "SELECT count(*) FROM kaldo.role_protegida"}) {
        SCOPED_TRACE(sql);
        const QString code = run(sql);
        EXPECT_TRUE(code == QLatin1String("42501")) << code.toStdString();
    }
    PQfinish(c);
}

TEST_F(FloorViewTest, TheDatabaseGoingAwayShowsOnThePageAndTheServerComesBackByItself) {
    // Shows that the server works beforehand, so the 503 below can only come from the cut.
    ASSERT_EQ(http(port, "/api/lines").status, 200);
    // New connections are barred before the old session is ended; in the other order the server
    // could reconnect in between.
    tdb->acceptConnections(false);
    // The viewer's session goes too, as at a restart (from the cluster's own database:
    // this one takes no connections now).
    const testsupport::ClusterInfo ci = testsupport::cluster();
    PGconn* su = PQconnectdb(QStringLiteral("host='%1' port='%2' dbname=postgres user=postgres").arg(ci.host, ci.port).toUtf8());
    ASSERT_EQ(PQstatus(su), CONNECTION_OK) << PQerrorMessage(su);
    // Only the viewer's sessions are ended. The operator's connection in the same database must
    // survive, because later tests record boxes through it.
    PQclear(PQexec(su, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                                      "AND usename = 'KALDO_VIEWER'").arg(tdb->name()).toUtf8()));
    PQfinish(su);
    const HttpReply painel = http(port, "/painel");
    // 503 and not an empty panel, so an outage cannot be taken for a shift without boxes. The
    // panel gives the message as plain text and the API gives it in its JSON error field.
    EXPECT_EQ(painel.status, 503);
    EXPECT_EQ(painel.text().trimmed(), QStringLiteral("Sem conexão com o banco de dados"));
    const HttpReply api = http(port, "/api/lines");
    EXPECT_EQ(api.status, 503);
    EXPECT_EQ(api.json().value(QStringLiteral("erro")).toString(), QStringLiteral("Sem conexão com o banco de dados"));
    // The page itself is still served, and the server is still there.
    EXPECT_EQ(http(port, "/").status, 200);
    // Losing the database must not end the process.
    EXPECT_EQ(server->state(), QProcess::Running);

    tdb->acceptConnections(true);
    int status = 0;
    QElapsedTimer t;
    t.start();
    // The time is checked first, then the status is stored and compared. The server may need a
    // moment to reconnect, so it is asked again every 200 ms; after 15 s the last status fails the
    // check below.
    while (t.elapsed() < 15000 && (status = http(port, "/api/lines").status) != 200)
        QThread::msleep(200);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(http(port, "/painel").status, 200);
}

TEST_F(FloorViewTest, HundredOpenConnectionsAndSlowClientsDoNotHoldOtherAnswers) {
    // The vector keeps the sockets open; destroying one would close its connection and take away
    // the load.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // The remainder by 3 picks the kind of client: 34 connect and stay silent, 33 stop in the
    // middle of a header and 33 ask for a page they never read.
    for (int i = 0; i < 100; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(s->waitForConnected(5000)) << i;
        if (i % 3 == 1)  // half a request, never finished
            s->write("GET /api/lines HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lento: ");
        else if (i % 3 == 2)  // a whole page asked for and never read
            s->write("GET /painel HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Nothing runs an event loop here, so the bytes are pushed out by hand. The processEvents
        // call after the loop lets the sockets send what is left.
        s->flush();
        held.push_back(std::move(s));
    }
    QCoreApplication::processEvents();
    // Five requests in a row, so that one lucky answer does not pass for a responsive server.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpReply r = http(port, "/api/lines/1/stations");
        EXPECT_EQ(r.status, 200);
        // Far more than an answer takes, far less than a client held up behind others.
        EXPECT_LT(t.elapsed(), 3000);
    }
    // The slow clients must still be connected at the end, or the times above would say nothing
    // about answering under that load.
    for (auto& s : held)
        EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace floorviewtest

namespace floorviewtest {
namespace {

// Stoppages and printer states appear when their tables exist and the viewer may read
// them, and the page works without them. Whatever table the plant database already
// has is set aside for the test and put back.
TEST_F(FloorViewTest, StoppagesAndPrintersShowWhenTheirTablesExist) {
    // Gives the station a box of its own, even when this test is run alone.
    recordBox(11.0);
    const HttpReply before = http(port, "/painel");
    ASSERT_EQ(before.status, 200);
    // to_regclass gives NULL for a table that does not exist, which arrives here as an empty
    // string.
    const bool hadStoppages = !scalar("SELECT to_regclass('kaldo_pcp.controle_parada_producao')").isEmpty();
    const bool hadPrinters = !scalar("SELECT to_regclass('kaldo_pcp.estado_impressora')").isEmpty();
    // The heading must be missing only if the table was; a plant database that has the table may
    // rightly show it.
    if (!hadStoppages)
        EXPECT_FALSE(before.text().contains(QStringLiteral("Paradas abertas")));
    if (!hadPrinters)
        EXPECT_FALSE(before.text().contains(QStringLiteral("<h2>Impressoras</h2>")));
    // Renaming keeps the existing rows and frees the name for the test's own table.
    if (hadStoppages)
        tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.controle_parada_producao RENAME TO controle_parada_producao_fora"));
    if (hadPrinters)
        tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.estado_impressora RENAME TO estado_impressora_fora"));

    // One stoppage has no end and is still open; the other ended at 09:30. The printer is marked
    // not ready, with a message of its own to look for on the page.
    tdb->exec(QStringLiteral(
        "CREATE TABLE kaldo_pcp.controle_parada_producao (id_controle_parada_producao numeric PRIMARY KEY, "
        "  id_linha_producao numeric, id_tabela_pcp numeric, estacao_trabalho varchar(100), "
        "  data_hora_inicio timestamp(0), operador varchar(128), data_hora_final timestamp(0));"
        "INSERT INTO kaldo_pcp.controle_parada_producao VALUES "
        "  (1, 1, 2001, 'ESTACAO-SERIAL', '2026-03-10 14:10:00', 'OPERADOR', NULL),"
        "  (2, 1, 2001, 'ESTACAO-SERIAL', '2026-03-10 09:00:00', 'OPERADOR', '2026-03-10 09:30:00');"
        "CREATE TABLE kaldo_pcp.estado_impressora (nome_terminal varchar(100), porta varchar(200), pronta numeric, "
        "  situacao varchar(200), data_hora timestamp(0));"
        "INSERT INTO kaldo_pcp.estado_impressora VALUES "
        "  ('ESTACAO-SERIAL', 'tcp://10.0.0.7:9100', 0, 'Impressora sem etiquetas', '2026-03-10 14:20:00');"));
    // Not yet granted: the viewer may not read them, so the page leaves them out.
    EXPECT_FALSE(http(port, "/painel").text().contains(QStringLiteral("Paradas abertas")));
    // The quotes keep the role's capitals; PostgreSQL folds an unquoted name to lower case and
    // would not find it.
    tdb->exec(QStringLiteral("GRANT SELECT ON kaldo_pcp.controle_parada_producao, kaldo_pcp.estado_impressora "
                             "TO \"KALDO_VIEWER\""));
    const HttpReply after = http(port, "/painel");
    ASSERT_EQ(after.status, 200);
    const QString page = after.text();
    EXPECT_TRUE(page.contains(QStringLiteral("Paradas abertas")));
    // Open since 14:10:00, the clock at 14:25:36: 15 min 36 s; the closed one is not shown.
    EXPECT_TRUE(page.contains(QStringLiteral("parada desde 10/03/2026 14:10:00 <span class=\"cronometro\">00:15:36</span>")))
        << page.toStdString();
    // The start of the stoppage that ended at 09:30, which must appear nowhere on the page.
    EXPECT_FALSE(page.contains(QStringLiteral("10/03/2026 09:00:00")));
    // The short mark repeats the duration of the open stoppage: 14:25:36 less 14:10:00.
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"parada\">Parada 00:15:36</span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Impressora sem etiquetas")));
    EXPECT_TRUE(page.contains(QStringLiteral("<li class=\"falha\">")));

    // The test's tables go first, because the originals cannot take their names back while these
    // exist.
    tdb->exec(QStringLiteral("DROP TABLE kaldo_pcp.controle_parada_producao; DROP TABLE kaldo_pcp.estado_impressora"));
    if (hadStoppages)
        tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.controle_parada_producao_fora RENAME TO controle_parada_producao"));
    if (hadPrinters)
        tdb->exec(QStringLiteral("ALTER TABLE kaldo_pcp.estado_impressora_fora RENAME TO estado_impressora"));
    // The panel must still answer once the tables it was reading have been dropped or replaced
    // under a running server.
    EXPECT_EQ(http(port, "/painel").status, 200);
}

}  // namespace
}  // namespace floorviewtest
