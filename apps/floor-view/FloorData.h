#pragma once

// What the floor view reads, as JSON values: the shift, the lines with their figures,
// the stations, the order items, the boxes refused or undone, open stoppages and
// printer states. Every value is bound; every lookup on a growing table goes through
// an index (plantdb/schema/995_floor_view.sql and the station's own).
//
// Times are the server's (sysdate(), which tests pin) as "yyyy-MM-ddTHH:mm:ss".

#include "FloorDb.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace floorview {

struct Shift {
    QDateTime agora;   // server time now
    QDateTime inicio;  // start of the shift working now
    QString descricao;  // the shift's name; empty when no shift covers the moment
    QJsonObject json() const;
};

class FloorData {
public:
    FloorData(FloorDb& db, qint64 empresa) : m_db(db), m_empresa(empresa) {}

    // The shift that covers the server's clock now (kaldo_pcp.turno; one may run past
    // midnight); without one, the production day (the company's hora_inicio_dia, else
    // midnight).
    Shift shift();

    // Active lines of the company with the shift's boxes and kilos and boxes per hour
    // over the last eight hours (the current hour last). `only`: that line alone.
    QJsonArray lines(const Shift& s, std::optional<qint64> only = std::nullopt);
    // Whether the line exists (any company, active or not).
    std::optional<QJsonObject> line(qint64 id);

    // The company's stations (terminals) whose latest box was on the line (all lines
    // when none), with that box, its order, product and operator.
    QJsonArray stations(const Shift& s, std::optional<qint64> line = std::nullopt);

    // An order and its items with programmed, produced and balance in kilograms (the
    // station's own progress rule: weight items as programmed, others by the product's
    // gross weight) and boxes. Empty when the order is unknown.
    std::optional<QJsonObject> order(qint64 id);
    // The active items of each active line (at most `perLine` a line), in the same
    // form, each with its line and order: first those of the `working` orders (the
    // stations' current ones), then those of the line's newest active orders.
    QJsonArray activeItems(int ordersPerLine, int perLine, const QList<qint64>& working = {});

    // Boxes taken out again (refused at printing or undone) since a moment, newest first.
    QJsonArray refusals(const QDateTime& since, int limit);

    // Open stoppages, oldest first; empty (and `available` false) while the plant
    // database has no stoppage table the view may read.
    QJsonArray openStoppages(const Shift& s, bool* available = nullptr);
    // Printer states when the plant database keeps them.
    QJsonArray printers(bool* available = nullptr);

private:
    // Columns of a table the view may read, lower case; empty when it is missing or
    // not readable.
    QStringList readableColumns(const char* table);
    QJsonObject itemJson(const Rows& r, int i) const;

    FloorDb& m_db;
    qint64 m_empresa;
};

}  // namespace floorview
