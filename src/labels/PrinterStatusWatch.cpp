#include "labels/PrinterStatusWatch.h"

#include "core/Settings.h"
#include "labels/PrintLock.h"
#include "labels/PrinterReadiness.h"
#include "labels/PrinterStatusBoard.h"
#include "labels/TcpPrinterLink.h"

#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace labels {

namespace {
const QString kDicaSemEstado = QStringLiteral("Impressora sem informação de estado");
const QString kDicaPronta = QStringLiteral("Impressora pronta");
// How soon a recorded status reaches the light.
constexpr int kSeguirMs = 250;
}  // namespace

// Between the screen thread, the labels' threads that record statuses and the query.
struct PrinterStatusWatch::Shared {
    std::atomic<bool> dirty{true};
    std::atomic<bool> asking{false};
};

PrinterStatusWatch::PrinterStatusWatch(QString port, QObject* parent)
    : QObject(parent), m_port(std::move(port).trimmed()), m_shared(std::make_shared<Shared>()) {
    m_network = tcplink::address(m_port).has_value();
    m_tip = kDicaSemEstado;
    if (!m_network)
        return;
    bool ok = false;
    const int ms = core::setting(QStringLiteral("KALDO_PRINTER_LIGHT_MS")).toInt(&ok);
    if (ok && ms > 0)
        m_askMs = ms;
    const std::weak_ptr<Shared> shared = m_shared;
    const QString watched = m_port;
    m_subscription = printerStatusBoard().subscribe([shared, watched](const QString& port) {
        if (port != watched)
            return;
        if (const auto s = shared.lock())
            s->dirty = true;
    });
    m_follow = new QTimer(this);
    m_follow->setInterval(kSeguirMs);
    connect(m_follow, &QTimer::timeout, this, &PrinterStatusWatch::follow);
    m_follow->start();
    m_ask = new QTimer(this);
    m_ask->setInterval(m_askMs);
    connect(m_ask, &QTimer::timeout, this, &PrinterStatusWatch::ask);
    m_ask->start();
    // The light is right from the start, not after the first period.
    QTimer::singleShot(0, this, &PrinterStatusWatch::ask);
}

PrinterStatusWatch::~PrinterStatusWatch() { stop(); }

void PrinterStatusWatch::stop() {
    if (m_subscription) {
        printerStatusBoard().unsubscribe(m_subscription);
        m_subscription = 0;
    }
    if (m_follow)
        m_follow->stop();
    if (m_ask)
        m_ask->stop();
}

void PrinterStatusWatch::follow() {
    if (!m_shared->dirty.exchange(false))
        return;
    const PrinterStatusBoard::View v = printerStatusBoard().view(m_port);
    Light light = Light::Grey;
    QString tip = kDicaSemEstado;
    if (v.support == PrinterStatusBoard::Support::Answers) {
        light = v.notReadyText.isEmpty() ? Light::Green : Light::Red;
        tip = v.notReadyText.isEmpty() ? kDicaPronta : v.notReadyText;
    }
    if (light == m_light && tip == m_tip)
        return;
    m_light = light;
    m_tip = tip;
    emit changed();
}

void PrinterStatusWatch::ask() {
    if (m_shared->asking)
        return;
    // Labels ask on their own: while they are printed the light follows them.
    // A printer that never answered is not asked again: the query would reach a
    // printer that does not know it (behind a print server) as text to print.
    const PrinterStatusBoard::View v = printerStatusBoard().view(m_port);
    if (v.support == PrinterStatusBoard::Support::Silent)
        return;
    if (v.atMs != 0 && QDeadlineTimer::current().deadline() - v.atMs < m_askMs - kSeguirMs)
        return;
    const auto ticket = printLock().tryAcquire();
    if (!ticket)
        return;
    m_shared->asking = true;
    const std::shared_ptr<Shared> shared = m_shared;
    const QString port = m_port;
    const PrinterTimeouts timeouts = PrinterTimeouts::fromSettings();
    const PrintLock::Ticket t = *ticket;
    QThreadPool::globalInstance()->start([shared, port, timeouts, t] {
        PrinterReadiness::check(port, timeouts);
        printLock().release(t);
        shared->asking = false;
        shared->dirty = true;
    });
}

}  // namespace labels
