// The page in headless Chromium, driven through its DevTools socket: a box recorded
// after the page opened appears by itself; screenshots of the floor screen and of a
// phone land in the build folder.
#include "FloorViewFixture.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTimer>
#include <QWebSocket>

#include <unistd.h>

namespace floorviewtest {
namespace {

// One DevTools connection: commands with ids, answers waited for in the event loop.
class DevTools {
public:
    // Blocks in a local event loop until the socket connects, drops or 10 seconds pass. The result
    // comes from the socket's state, so a refused connection and a timeout both return false, and
    // the caller can then read error().
    bool open(const QString& url) {
        QEventLoop loop;
        QObject::connect(&m_ws, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&m_ws, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        // Stays connected for the life of the socket, so it also serves each later call(). Answers
        // are filed under their id; DevTools events carry no id and are dropped here.
        QObject::connect(&m_ws, &QWebSocket::textMessageReceived, [this](const QString& m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.contains(QStringLiteral("id")))
                m_answers[o.value(QStringLiteral("id")).toInt()] = o;
        });
        // The timer is bound to the loop, so when the connection comes first and open() returns,
        // the late shot finds no receiver and does nothing.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        m_ws.open(QUrl(url));
        loop.exec();
        return m_ws.state() == QAbstractSocket::ConnectedState;
    }
    QString error() const { return m_ws.errorString(); }
    QJsonObject call(const QString& method, const QJsonObject& params = {}, int timeoutMs = 20000) {
        // Counting up before use makes the first id 1. An id that is not a number would be read as
        // 0 by the handler and so match no command.
        const int id = ++m_next;
        m_ws.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                                      {QStringLiteral("params"), params}})
                .toJson(QJsonDocument::Compact)));
        QElapsedTimer t;
        t.start();
        // The answer arrives through the event loop of this same thread, so events must be
        // processed while waiting; a plain sleep would leave m_answers unchanged until the
        // timeout.
        while (!m_answers.contains(id) && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Taking the answer also removes it from the map. A timeout, or a reply that carries an
        // error instead of a result, gives an empty object, so callers see missing values rather
        // than a failure.
        return m_answers.take(id).value(QStringLiteral("result")).toObject();
    }
    // The value of a script expression in the page.
    QJsonValue eval(const QString& expression) {
        // There are two levels named result: call() strips the one of the protocol reply, and the
        // one read here is the evaluated object that holds the value. A script that throws has no
        // such value, and the caller gets an undefined QJsonValue.
        return call(QStringLiteral("Runtime.evaluate"),
                    {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}})
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }
    // Asks again until the expression is true. The time is checked only between questions, so one
    // that gets no answer can hold this for the 20 seconds of call() even when timeoutMs is
    // shorter.
    bool waitFor(const QString& expression, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // An undefined value converts to false, so a page that is still loading counts as not
            // ready yet and is asked again.
            if (eval(expression).toBool())
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    bool screenshot(const QString& file) {
        const QJsonObject r = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}});
        QFile f(file);
        // Without picture data the decoded bytes are empty and the write returns 0, which fails
        // the size check; an open file alone does not count as a screenshot.
        return f.open(QIODevice::WriteOnly) &&
               f.write(QByteArray::fromBase64(r.value(QStringLiteral("data")).toString().toLatin1())) > 1000;
    }

private:
    QWebSocket m_ws;
    int m_next = 0;
    QHash<int, QJsonObject> m_answers;
};

QByteArray plainGet(quint16 port, const QByteArray& path) { return http(port, path).body; }

TEST_F(FloorViewTest, ThePageShowsABoxRecordedAfterItOpenedByItself) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is missing: run scripts/install-deps.sh";
    QTemporaryDir profile;
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--disable-quic"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--user-data-dir=") + profile.path(),
                     QStringLiteral("--remote-debugging-port=0"),
                     QStringLiteral("--window-size=1920,1080"),
                     QStringLiteral("about:blank")};
    // Chromium refuses to run as root with its sandbox on. Position 7 is just before the profile
    // option, which keeps about:blank as the last argument.
    if (geteuid() == 0)
        args.insert(7, QStringLiteral("--no-sandbox"));
    QProcess browser;
    // With both channels merged, the readAll() in the port check below also shows what the browser
    // wrote to standard error.
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium, args);
    ASSERT_TRUE(browser.waitForStarted(10000));
    // However the test ends, the browser goes with it.
    struct Closer {
        QProcess& p;
        // A failed ASSERT returns from the test early, and this still runs. The closer is declared
        // after the browser and the profile, so it is destroyed first: the process has been told
        // to die before its QProcess goes and its profile folder is removed.
        ~Closer() {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } closer{browser};

    // Chromium writes the port it took, and the browser's socket path, into the profile.
    QByteArray active;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QFile f(profile.filePath(QStringLiteral("DevToolsActivePort")));
        // The file can be seen before it is fully written; the newline shows that the port on the
        // first line is complete.
        if (f.open(QIODevice::ReadOnly) && (active = f.readAll()).contains('\n'))
            break;
        QThread::msleep(100);
    }
    // The first line is the port, so "40123\n/devtools/..." gives 40123. If the file never
    // appeared, the empty text converts to 0 and the assertion stops the test.
    const quint16 devPort = quint16(active.split('\n').value(0).toUInt());
    ASSERT_GT(devPort, 0) << "no DevTools port: " << browser.readAll().constData();
    QString pageSocket;
    // The port file names the browser's own socket, but the Page and Runtime commands below need
    // the socket of a page, so it is looked up in the target list.
    for (const QJsonValue& v : QJsonDocument::fromJson(plainGet(devPort, "/json/list")).array())
        if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("page"))
            pageSocket = v.toObject().value(QStringLiteral("webSocketDebuggerUrl")).toString();
    ASSERT_FALSE(pageSocket.isEmpty());

    DevTools page;
    ASSERT_TRUE(page.open(pageSocket)) << pageSocket.toStdString() << ": " << page.error().toStdString();
    page.call(QStringLiteral("Page.enable"));
    page.call(QStringLiteral("Page.navigate"),
              {{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/").arg(port)}});
    ASSERT_TRUE(page.waitFor(QStringLiteral("document.querySelector('article.linha[data-linha=\"1\"]') !== null"), 20000))
        << "the lines never appeared";
    EXPECT_EQ(page.eval(QStringLiteral("document.title")).toString(), QStringLiteral("Chão de fábrica — produção ao vivo"));

    // A box the worker records now shows within the page's own refresh.
    const QString box = recordBox(14.875);
    ASSERT_FALSE(box.isEmpty());
    // The box number and the weight must stand in the same station's row. The weight 14.875 is
    // looked for with a decimal comma, as 14,875.
    const QString shows = QStringLiteral(
        "(function(){var r=document.querySelector('tr[data-estacao=\"ESTACAO-SERIAL\"]');"
        "return !!r && r.textContent.indexOf('%1')>=0 && r.textContent.indexOf('14,875')>=0;})()")
                              .arg(box);
    EXPECT_TRUE(page.waitFor(shows, 10000)) << "box " << box.toStdString() << " did not appear on the page";
    const QString dir = QString::fromUtf8(qgetenv("KALDO_BINARY_DIR"));
    EXPECT_TRUE(page.screenshot(dir + QStringLiteral("/floor-view-1920x1080.png")));

    // The same page on a phone.
    page.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
              {{QStringLiteral("width"), 390}, {QStringLiteral("height"), 844},
               {QStringLiteral("deviceScaleFactor"), 2}, {QStringLiteral("mobile"), true}});
    // The new size takes effect some time after the command, so the layout is awaited before the
    // picture. The limit is in CSS pixels: 390 at a scale factor of 2 is 780 device pixels.
    EXPECT_TRUE(page.waitFor(QStringLiteral("document.querySelector('.linhas').getBoundingClientRect().width <= 390"), 5000));
    EXPECT_TRUE(page.screenshot(dir + QStringLiteral("/floor-view-phone.png")));

    // The database away: the notice, and the page comes back by itself.
    tdb->acceptConnections(false);
    const testsupport::ClusterInfo ci = testsupport::cluster();
    // Connects to the postgres database, because the test's own database is the one being taken
    // away.
    PGconn* su = PQconnectdb(QStringLiteral("host='%1' port='%2' dbname=postgres user=postgres").arg(ci.host, ci.port).toUtf8());
    // Ends the viewer's sessions that are already open, so the page cannot go on living from them;
    // sessions of other users on the same database are left alone.
    PQclear(PQexec(su, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                                      "AND usename = 'KALDO_VIEWER'").arg(tdb->name()).toUtf8()));
    PQfinish(su);
    EXPECT_TRUE(page.waitFor(QStringLiteral("!document.getElementById('aviso').hidden && "
                                            "document.getElementById('aviso').textContent === "
                                            "'Sem conexão com o banco de dados'"),
                             10000));
    tdb->acceptConnections(true);
    // Nothing reloads the page between the two waits, so the notice can only go away through the
    // page's own refresh.
    EXPECT_TRUE(page.waitFor(QStringLiteral("document.getElementById('aviso').hidden"), 10000));

    // The browser may be gone before it answers, so this waits 5 seconds at most instead of the
    // usual 20, and the result is ignored.
    page.call(QStringLiteral("Browser.close"), {}, 5000);
    if (!browser.waitForFinished(10000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
}

}  // namespace
}  // namespace floorviewtest
