/*
 * Turns numbers, ISO date texts and second counts into Brazilian Portuguese display text. Dates
 * share one parser with a fixed pattern, so a text of another shape comes out empty and not as a
 * wrong date. Both duration functions raise a negative count to zero before dividing.
 */
#include "FloorFormat.h"

#include <QDateTime>
#include <QLocale>

namespace floorview::format {

namespace {
const QLocale& brasil() {
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}
QDateTime parse(const QString& iso) { return QDateTime::fromString(iso, QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
}  // namespace

QString kg(double v) { return brasil().toString(v, 'f', 3); }
QString inteiro(qint64 v) { return brasil().toString(v); }
QString percentual(double v) { return brasil().toString(v, 'f', 1); }

QString dataHora(const QString& iso) {
    const QDateTime d = parse(iso);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString hora(const QString& iso) {
    const QDateTime d = parse(iso);
    return d.isValid() ? d.toString(QStringLiteral("HH:mm")) : QString();
}

QString desde(qint64 s) {
    if (s < 0)
        s = 0;
    if (s < 60)
        return QStringLiteral("há %1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("há %1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    // From an hour on the seconds are dropped: 3785 s gives 3785 / 3600 = 1 and 185 / 60 = 3,
    // padded to two digits, so "há 1 h 03 min".
    if (s < 86400)
        return QStringLiteral("há %1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    const qint64 d = s / 86400;
    return d == 1 ? QStringLiteral("há 1 dia") : QStringLiteral("há %1 dias").arg(d);
}

QString cronometro(qint64 s) {
    if (s < 0)
        s = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString html(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace floorview::format
