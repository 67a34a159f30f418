#pragma once

// Numbers, dates and durations the way the floor reads them (Brazilian Portuguese):
// "1.234,567", "10/03/2026 14:25", "há 2 min 05 s".

#include <QString>

namespace floorview::format {

QString kg(double v);            // three decimals
QString inteiro(qint64 v);       // thousands grouped
QString percentual(double v);    // one decimal
// From "yyyy-MM-ddTHH:mm:ss"; empty for an empty or bad text.
QString dataHora(const QString& iso);
QString hora(const QString& iso);  // "14:25"
// Time since something, for seconds >= 0: "há 45 s", "há 2 min 05 s", "há 1 h 03 min", "há 3 dias".
QString desde(qint64 segundos);
// Elapsed time as "hh:mm:ss" (hours may exceed 24).
QString cronometro(qint64 segundos);
QString html(const QString& text);  // escaped for HTML text and attributes

}  // namespace floorview::format
