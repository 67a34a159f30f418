/*
 * Passes each request's method name and URL to FloorRoutes::answer and writes the Reply it returns
 * to the socket. This runs synchronously, so the next request waits for the answer. The routes are
 * held by reference and must outlive the server.
 */
#include "FloorServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace floorview {

namespace {
// A method without a case, such as CONNECT, still reaches the routes, as "OTHER".
QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "OTHER";
    }
}
}  // namespace

FloorServer::FloorServer(FloorRoutes& routes, QObject* parent) : QAbstractHttpServer(parent), m_routes(routes) {}

bool FloorServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QByteArray method = methodName(request.method());
    Reply r = m_routes.answer(method, request.url());
    QHttpServerResponder responder = makeResponder(request, socket);
    // Status line, headers and body must be written in this order.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(r.status));
    responder.writeHeader("Content-Type", r.contentType);
    // Counted before HEAD drops the body: a 512-byte reply announces 512 either way.
    responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    // Inline styles work, but inline scripts are blocked.
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
                          "frame-ancestors 'none'");
    for (const auto& [k, v] : r.headers)
        responder.writeHeader(k, v);
    // HEAD still needs the empty write, which ends the header block.
    if (method != "HEAD")
        responder.writeBody(r.body);
    else
        responder.writeBody(QByteArray());
    // False would pass the request to missingHandler.
    return true;
}

void FloorServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Every request is answered by handleRequest; this is never reached.
    makeResponder(request, socket).write("Não encontrado\n", "text/plain; charset=utf-8",
                                         QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace floorview
