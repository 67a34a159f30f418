/*
 * Drives the real floor-view process from outside and checks it against rows written by the real
 * label worker. The suite's setup opens the test database, pins its clock and connects the
 * operator before startServer launches the child and reads the port it printed. That state is
 * static, so the tests of a suite share one server, one database and the rows earlier tests left.
 * Boxes go in through recordBox on the operator's side and come back through http, so a test
 * compares two separate paths to the same rows. Teardown has to run in the reverse order, with the
 * workers finished first.
 */
#pragma once

// The floor-view program on a copy of the demo plant, started on a free port as the
// KALDO_VIEWER role, with boxes recorded through the real label worker as the demo
// operator at terminal ESTACAO-SERIAL, and a small HTTP client.

#include "db/Database.h"
#include "labels/LabelRenderer.h"
#include "labels/TGeraEtiquetaTesteira.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

namespace floorviewtest {

// The status stays 0 when there was no connection or no complete header, so a comparison with 200
// fails instead of passing by chance. A body that is not a JSON object gives an empty object.
struct HttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString text() const { return QString::fromUtf8(body); }
};

// One request on its own connection, read to the end.
inline HttpReply http(quint16 port, const QByteArray& path, const QByteArray& method = "GET") {
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return {};
    s.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
            "\r\nConnection: close\r\n\r\n");
    // Read up to the end of the body its Content-Length announces.
    QByteArray all;
    HttpReply r;
    // -1 means that no Content-Length was seen yet, which keeps an announced length of 0 distinct.
    // Without that header the loop ends when the server closes, or after 15 s.
    qint64 length = -1;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        all += s.readAll();
        const int end = all.indexOf("\r\n\r\n");
        // The header name is 15 characters long, so "Content-Length: 42\r" leaves " 42\r", and
        // trimming gives 42.
        if (end >= 0 && length < 0) {
            r.head = all.left(end);
            for (const QByteArray& h : r.head.split('\n'))
                if (h.toLower().startsWith("content-length:"))
                    length = h.mid(15).trimmed().toLongLong();
        }
        // The body starts 4 bytes after the header's end. With end at 100 and a length of 42, the
        // reply is complete at 146 bytes.
        if (end >= 0 && length >= 0 && all.size() - end - 4 >= length)
            break;
        // A wait that merely ran out of time goes round again. Only a closed connection ends the
        // loop, after one last read for bytes that came with the close.
        if (!s.waitForReadyRead(200) && s.state() != QAbstractSocket::ConnectedState) {
            all += s.readAll();
            break;
        }
    }
    const int end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    r.head = all.left(end);
    r.body = all.mid(end + 4);
    // "HTTP/1.1 200 OK" splits into three parts, and the second is the status.
    const QList<QByteArray> first = r.head.left(r.head.indexOf("\r\n")).split(' ');
    if (first.size() >= 2)
        r.status = first[1].toInt();
    return r;
}

// Prints when the test says so: the failed label is undone by the worker, with the
// motive the station's renderer gives a printer that did not print.
class TestRenderer : public labels::LabelRenderer {
public:
    bool falha = false;
    bool ImprimirLayout(labels::TGeraEtiquetaTesteira& w, bool secundario) override {
        // Only the first label can fail; the secondary one reports success whatever falha says.
        if (secundario)
            return true;
        if (falha) {
            // The undo comes before the false result, and its text is the motive the refusals test
            // looks for.
            w.DesfazGeracao(QStringLiteral("04-Falha na impressão"));
            return false;
        }
        return true;
    }
};

class FloorViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tdb = std::make_unique<testsupport::TestDatabase>();
        // With the database's clock fixed, the current shift, the hourly columns and the age of a
        // box have exact expected values.
        tdb->pinClock(QStringLiteral("2026-03-10 14:25:36"));
        dataBase = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        operatorConn = tdb->connect(QStringLiteral("OPERADOR"), testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")));
        dataBase->adopt(operatorConn);
        qputenv("ClientName", "ESTACAO-SERIAL");
        startServer();
    }
    static void TearDownTestSuite() {
        // A worker may still be using the operator's connection, so the workers end before
        // anything they work on is taken down. The Database that adopted the connection goes
        // before PQfinish closes it.
        labels::waitForAllWorkers();
        stopServer();
        dataBase.reset();
        PQfinish(operatorConn);
        operatorConn = nullptr;
        tdb.reset();
    }

    static void startServer() {
        dir = std::make_unique<QTemporaryDir>();
        const QString passfile = dir->filePath(QStringLiteral("pgpass"));
        QFile f(passfile);
        f.open(QIODevice::WriteOnly);
        f.write("*:*:*:KALDO_VIEWER:" + testsupport::setting(QStringLiteral("KALDO_DEMO_PASSWORD")).toUtf8() + "\n");
        f.close();
        // On Unix, libpq ignores a password file that group or others can read.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const testsupport::ClusterInfo c = testsupport::cluster();
        server = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSFILE"), passfile);
        env.insert(QStringLiteral("PGHOST"), c.host);
        env.insert(QStringLiteral("PGPORT"), c.port);
        // A PGUSER inherited from the developer's shell could name a role other than the one in
        // the password file.
        env.remove(QStringLiteral("PGUSER"));
        server->setProcessEnvironment(env);
        server->setProcessChannelMode(QProcess::SeparateChannels);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real
        // number is known only from the program's output.
        server->start(QString::fromUtf8(qgetenv("KALDO_BINARY_DIR")) + QStringLiteral("/apps/floor-view/floor-view"),
                      {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                       QStringLiteral("dbname=") + tdb->name()});
        ASSERT_TRUE(server->waitForStarted(10000)) << "floor-view did not start";
        QByteArray line;
        QElapsedTimer t;
        t.start();
        // The address line can arrive in pieces, so output is gathered until a newline or 15 s.
        while (!line.contains('\n') && t.elapsed() < 15000) {
            server->waitForReadyRead(200);
            line += server->readAllStandardOutput();
        }
        const int at = line.indexOf("127.0.0.1:");
        ASSERT_GE(at, 0) << "no address printed: " << line.constData() << server->readAllStandardError().constData();
        port = quint16(line.mid(at + 10, line.indexOf('/', at) - at - 10).toUInt());
        ASSERT_GT(port, 0);
    }
    static void stopServer() {
        if (!server)
            return;
        server->terminate();
        // A polite end gets 5 s before the kill. The second wait collects the killed process
        // before the QProcess is destroyed.
        if (!server->waitForFinished(5000))
            server->kill();
        server->waitForFinished(5000);
        server.reset();
    }

    // A box of order 2001, item 200101 (product 1001, line 1) recorded through the
    // worker; returns its box number (empty when it was undone).
    QString recordBox(double peso, bool falhaImpressao = false) {
        auto renderer = std::make_shared<TestRenderer>();
        renderer->falha = falhaImpressao;
        labels::TEtiqueta e;
        e.geraLoteEntrada = true;
        e.validaTesteira = false;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLinhaProducao = 1;
        e.idTabelaPcp = 2001;
        e.idItemTabelaPcp = 200101;
        e.codigoFabricaCodBar = QStringLiteral("4567");
        e.imprimeCodigoFabricaCodBar = true;
        e.nomeTerminal = QStringLiteral("ESTACAO-SERIAL");
        e.sequencialProduto = 1001;
        e.codigoProduto = QStringLiteral("1001");
        e.pesoLiquido = peso;
        e.pesoBruto = peso + 0.5;
        e.qtdPC = 4;
        // The same moment as the pinned clock, so a new box is 0 seconds old and falls in the hour
        // of 14:00.
        e.dataProducao = QDateTime(QDate(2026, 3, 10), QTime(14, 25, 36));
        e.dataImpressa = e.dataProducao;
        e.dataValidade = QDateTime(QDate(2026, 4, 9), QTime(14, 25, 36));
        e.idLayoutImpressao = 1;
        e.tipoEmbalagem = 1;
        labels::LabelWorkerParts parts;
        parts.renderer = renderer;
        // The worker's pauses become no-ops, so tests do not sit through them.
        parts.pause = [](std::chrono::milliseconds) {};
        auto w = labels::TGeraEtiquetaTesteira::CriarEtq(std::move(e), false, parts);
        w->WaitFor();
        // Kept even for an undone box, whose number the returned value does not give.
        lastBoxNumber = w->etiqueta().numeroCaixa;
        // No generated id means that the worker left no row to look up.
        if (!w->etiqueta().idLoteEntradaGerado)
            return {};
        return tdb->scalar(QStringLiteral("SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE id_lote_entrada = %1")
                               .arg(qint64(*w->etiqueta().idLoteEntradaGerado)));
    }

    static QString scalar(const QString& sql) { return tdb->scalar(sql); }

    static inline std::unique_ptr<testsupport::TestDatabase> tdb;
    static inline std::unique_ptr<db::Database> dataBase;
    static inline PGconn* operatorConn = nullptr;
    static inline std::unique_ptr<QProcess> server;
    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline quint16 port = 0;
    QString lastBoxNumber;
};

}  // namespace floorviewtest
