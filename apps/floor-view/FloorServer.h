#pragma once

// The HTTP side of the floor view (Qt HTTP Server): every request goes to the routes
// on the one event-loop thread; sockets are non-blocking, so an idle, slow or
// half-sent client holds no thread and delays nobody else.

#include "FloorRoutes.h"

#include <QAbstractHttpServer>

namespace floorview {

class FloorServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit FloorServer(FloorRoutes& routes, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    FloorRoutes& m_routes;
};

}  // namespace floorview
