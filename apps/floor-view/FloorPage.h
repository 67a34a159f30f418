#pragma once

// The page's live part as HTML, drawn on the server from one snapshot of the floor
// (FloorRoutes::snapshot): per line its figures, the bar chart of boxes per hour (SVG),
// its stations, open stoppages and order items; then the boxes refused or undone in
// the shift and the printers. Every text from the database is escaped.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

namespace floorview {

class FloorPage {
public:
    static QByteArray render(const QJsonObject& snapshot);
    // The eight hourly bars of a line as an SVG picture.
    static QByteArray chart(const QJsonArray& porHora);

private:
    static QByteArray lineCard(const QJsonObject& line, const QJsonArray& stations, const QJsonArray& items,
                               const QJsonArray& stoppages, bool stoppagesKnown);
    static QByteArray refusalsPanel(const QJsonArray& refusals);
    static QByteArray printersPanel(const QJsonArray& printers);
};

}  // namespace floorview
