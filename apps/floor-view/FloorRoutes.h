#pragma once

// The floor view's answers, apart from the HTTP server so that tests and benchmarks
// can ask in-process: the page and its files, the live part of the page and the JSON
// of plant IT. Nothing here writes to the database.
//
//   GET /                            the page (index.html, floor.css, floor.js)
//   GET /painel                      the page's live part (HTML), polled every 2 s
//   GET /api/lines                   lines with the shift's figures and boxes per hour
//   GET /api/lines/{id}/stations     the stations of a line
//   GET /api/orders/{id}/items       an order and its items' progress
//   GET /api/refusals?since=&limit=  boxes refused or undone since a moment
//
// Bad ids, dates and limits: 400 naming the parameter; unknown paths and ids: 404;
// other methods: 405; the database away: 503 "Sem conexão com o banco de dados".

#include "FloorData.h"
#include "FloorDb.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace floorview {

struct Reply {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // besides the common ones
};

class FloorRoutes {
public:
    FloorRoutes(FloorDb& db, qint64 empresa);

    // method: "GET", "HEAD", ...; url: path and query as the client sent them.
    Reply answer(const QByteArray& method, const QUrl& url);

    // Everything the page shows, in one piece (also what /painel draws).
    QJsonObject snapshot();

    static const char* noDatabaseText();  // "Sem conexão com o banco de dados"

private:
    Reply route(const QString& path, const QUrlQuery& query);
    Reply refusals(const QUrlQuery& query);

    FloorDb& m_db;
    FloorData m_data;
};

}  // namespace floorview
