/*
 * Answers the floor view's HTTP requests: the page with its style and script, the live panel as
 * HTML, and JSON for lines, stations, orders and refusals. answer() is the outer shell: it lets
 * GET and HEAD through to route() and turns whatever is thrown below it into a status and a
 * message. That is why the handlers read through m_data without catching database errors
 * themselves. snapshot() gathers in one object all that FloorPage::render() draws.
 */
#include "FloorRoutes.h"

#include "FloorPage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cstdio>

namespace floorview {

namespace {

// How much the page shows at most.
constexpr int kOrdersPerLine = 6;
constexpr int kItemsPerLine = 12;
constexpr int kRefusalsOnPage = 50;
// These two apply to the "limit" parameter of /api/refusals: the first when it is absent, the
// second as the highest value accepted. A larger value is refused with 400, not cut down.
constexpr int kRefusalsDefault = 200;
constexpr int kRefusalsMax = 1000;

const QByteArray kJson = "application/json; charset=utf-8";
const QByteArray kText = "text/plain; charset=utf-8";
const QByteArray kHtml = "text/html; charset=utf-8";

// Thrown by the parameter readers and turned into a 400 by answer(). It does not derive from
// std::exception, so it needs its own catch. `expected` is a phrase that completes "esperado ...".
struct BadParameter {
    QString name;
    QString expected;
};

Reply json(const QJsonObject& o, int status = 200) {
    return Reply{status, kJson, QJsonDocument(o).toJson(QJsonDocument::Compact), {}};
}

// The "parametro" key is present only when a parameter is to blame, so a client can test for it.
Reply jsonError(int status, const QString& text, const QString& parameter = {}) {
    QJsonObject o{{QStringLiteral("erro"), text}};
    if (!parameter.isEmpty())
        o[QStringLiteral("parametro")] = parameter;
    return json(o, status);
}

Reply text(int status, const QString& t) { return Reply{status, kText, t.toUtf8() + '\n', {}}; }

// The ":/" prefix reads from the resources built into the program, so a failure to open means the
// build lacks the file, hence 500 and not 404.
Reply resource(const QString& name, const QByteArray& type) {
    QFile f(QStringLiteral(":/floor-view/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return text(500, QStringLiteral("Arquivo da página ausente: ") + name);
    return Reply{200, type, f.readAll(), {}};
}

// A positive whole number of at most 15 digits (ids are numerics of the plant).
qint64 idParameter(const QString& value, const QString& name) {
    // Fifteen digits always fit a qint64, so toLongLong() cannot overflow. "007" is accepted as 7,
    // while "0" passes the pattern and is stopped by the second test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(value).hasMatch() || value.toLongLong() <= 0)
        throw BadParameter{name, QStringLiteral("um número inteiro positivo")};
    return value.toLongLong();
}

QDateTime dateParameter(const QString& value, const QString& name) {
    static const char* formats[] = {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm", "yyyy-MM-dd HH:mm:ss",
                                    "yyyy-MM-dd HH:mm",    "yyyy-MM-dd",       "dd/MM/yyyy HH:mm:ss",
                                    "dd/MM/yyyy HH:mm",    "dd/MM/yyyy"};
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(value, QString::fromLatin1(f));
        if (!d.isValid()) {
            const QDate day = QDate::fromString(value, QString::fromLatin1(f));
            // startOfDay() gives the first moment that exists on that day, which is later than
            // 00:00 where a clock change skips midnight.
            if (day.isValid())
                d = day.startOfDay();
        }
        if (d.isValid() && d.date().year() >= 1900 && d.date().year() <= 9999)
            return d;
    }
    throw BadParameter{name, QStringLiteral("uma data como 2026-03-10T06:00:00 ou 10/03/2026 06:00")};
}

}  // namespace

const char* FloorRoutes::noDatabaseText() { return "Sem conexão com o banco de dados"; }

// m_data keeps a reference to db, so db must outlive this object.
FloorRoutes::FloorRoutes(FloorDb& db, qint64 empresa) : m_db(db), m_data(db, empresa) {}

// The shift is read once and passed on, so lines, stations, refusals and stoppages all refer to
// the same moment. An exception from one read abandons the whole snapshot.
QJsonObject FloorRoutes::snapshot() {
    const Shift s = m_data.shift();
    QJsonObject o;
    o[QStringLiteral("turno")] = s.json();
    o[QStringLiteral("linhas")] = m_data.lines(s);
    const QJsonArray stations = m_data.stations(s);
    // The stations are read before the items because their current orders go into activeItems() as
    // `working`. Two stations on the same order put its id in twice.
    QList<qint64> working;
    for (const QJsonValue& v : stations) {
        const QJsonValue id = v.toObject().value(QStringLiteral("ordem")).toObject().value(QStringLiteral("id"));
        if (!id.isNull())
            working << id.toInteger();
    }
    o[QStringLiteral("estacoes")] = stations;
    o[QStringLiteral("itens")] = m_data.activeItems(kOrdersPerLine, kItemsPerLine, working);
    o[QStringLiteral("recusas")] = m_data.refusals(s.inicio, kRefusalsOnPage);
    bool paradas = false, impressoras = false;
    o[QStringLiteral("paradas")] = m_data.openStoppages(s, &paradas);
    o[QStringLiteral("paradas_disponivel")] = paradas;
    o[QStringLiteral("impressoras")] = m_data.printers(&impressoras);
    o[QStringLiteral("impressoras_disponivel")] = impressoras;
    return o;
}

Reply FloorRoutes::answer(const QByteArray& method, const QUrl& url) {
    QElapsedTimer t;
    t.start();
    Reply r;
    const QString path = url.path();
    // Worked out before the try block because the handlers below need it: API callers get errors
    // as JSON, the other paths as plain text.
    const bool api = path.startsWith(QLatin1String("/api/"));
    if (method != "GET" && method != "HEAD") {
        r = text(405, QStringLiteral("Método não permitido: esta página só lê (GET)."));
        r.headers.push_back({"Allow", "GET, HEAD"});
    } else {
        try {
            r = route(path, QUrlQuery(url));
        } catch (const BadParameter& b) {
            // Always JSON, since only paths under /api/ read parameters. This and the next handler
            // must stay ahead of the last one: Unavailable is a std::exception too and would
            // otherwise end as a 500 without Retry-After.
            r = jsonError(400, QStringLiteral("Parâmetro inválido '%1': esperado %2").arg(b.name, b.expected), b.name);
        } catch (const Unavailable& e) {
            std::fprintf(stderr, "floor-view: %s: %s\n", FloorRoutes::noDatabaseText(), e.what());
            r = api ? jsonError(503, QString::fromUtf8(noDatabaseText())) : text(503, QString::fromUtf8(noDatabaseText()));
            r.headers.push_back({"Retry-After", "2"});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "floor-view: %s %s: %s\n", method.constData(), qPrintable(path), e.what());
            const QString msg = QStringLiteral("Erro ao consultar o banco de dados");
            r = api ? jsonError(500, msg) : text(500, msg);
        }
    }
    // Added to every reply, errors included. The value is in milliseconds: 12,345,678 ns is
    // written as 12.35.
    r.headers.push_back({"Server-Timing", "app;dur=" + QByteArray::number(t.nsecsElapsed() / 1e6, 'f', 2)});
    return r;
}

Reply FloorRoutes::route(const QString& path, const QUrlQuery& query) {
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return resource(QStringLiteral("index.html"), kHtml);
    if (path == QLatin1String("/floor.css"))
        return resource(QStringLiteral("floor.css"), "text/css; charset=utf-8");
    if (path == QLatin1String("/floor.js"))
        return resource(QStringLiteral("floor.js"), "text/javascript; charset=utf-8");
    if (path == QLatin1String("/painel"))
        return Reply{200, kHtml, FloorPage::render(snapshot()), {}};
    if (path == QLatin1String("/api/lines")) {
        const Shift s = m_data.shift();
        return json(QJsonObject{{QStringLiteral("turno"), s.json()}, {QStringLiteral("linhas"), m_data.lines(s)}});
    }
    if (path == QLatin1String("/api/refusals"))
        return refusals(query);

    // The id part may match anything but a slash, even nothing, so a malformed id reaches
    // idParameter() and gets a 400 that names the parameter instead of a general 404.
    static const QRegularExpression stations(QStringLiteral("^/api/lines/([^/]*)/stations$"));
    static const QRegularExpression items(QStringLiteral("^/api/orders/([^/]*)/items$"));
    if (const auto m = stations.match(path); m.hasMatch()) {
        const qint64 id = idParameter(m.captured(1), QStringLiteral("id"));
        // Looked up first so that an unknown line gives 404, while a known line without stations
        // gives 200 and an empty list.
        const auto line = m_data.line(id);
        if (!line)
            return jsonError(404, QStringLiteral("Linha de produção %1 não existe").arg(id));
        const Shift s = m_data.shift();
        return json(QJsonObject{{QStringLiteral("turno"), s.json()},
                                {QStringLiteral("linha"), *line},
                                {QStringLiteral("estacoes"), m_data.stations(s, id)}});
    }
    if (const auto m = items.match(path); m.hasMatch()) {
        const qint64 id = idParameter(m.captured(1), QStringLiteral("id"));
        const auto order = m_data.order(id);
        if (!order)
            return jsonError(404, QStringLiteral("Ordem de produção %1 não existe").arg(id));
        return json(*order);
    }
    if (path.startsWith(QLatin1String("/api/")))
        return jsonError(404, QStringLiteral("Não encontrado: ") + path);
    return text(404, QStringLiteral("Não encontrado: ") + path);
}

Reply FloorRoutes::refusals(const QUrlQuery& query) {
    int limit = kRefusalsDefault;
    // Both parameters are checked before the first database read, so a bad one gets its 400 even
    // while the database is down. An empty or overflowing limit fails toInt() and is refused as
    // well.
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        const QString v = query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded);
        bool ok = false;
        limit = v.toInt(&ok);
        if (!ok || limit < 1 || limit > kRefusalsMax)
            throw BadParameter{QStringLiteral("limit"), QStringLiteral("um número inteiro de 1 a %1").arg(kRefusalsMax)};
    }
    std::optional<QDateTime> since;
    // "10/03/2026+06:00" is read as "10/03/2026 06:00". An encoded plus sign becomes a space too,
    // which loses nothing because no accepted format contains one.
    if (query.hasQueryItem(QStringLiteral("since")))
        // A form sends its spaces as "+".
        since = dateParameter(query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded).replace(QLatin1Char('+'), QLatin1Char(' ')).trimmed(),
                              QStringLiteral("since"));
    // Needed even when "since" is given, because the reply carries the shift either way; its start
    // is the default for "desde".
    const Shift s = m_data.shift();
    const QDateTime from = since ? *since : s.inicio;
    return json(QJsonObject{{QStringLiteral("turno"), s.json()},
                            {QStringLiteral("desde"), from.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                            {QStringLiteral("recusas"), m_data.refusals(from, limit)}});
}

}  // namespace floorview
