/*
 * Keeps the last known status of each port in a map guarded by one mutex. Status reports go
 * through record(), which edits the entry, stamps it and then tells the listeners. clear() empties
 * the map without telling them.
 */
#include "labels/PrinterStatusBoard.h"

#include <QDeadlineTimer>

#include <vector>

namespace labels {

namespace {
qint64 nowMs() {
    // Monotonic, never 0.
    return QDeadlineTimer::current().deadline() + 1;
}
}  // namespace

PrinterStatusBoard::View PrinterStatusBoard::view(const QString& port) const {
    std::lock_guard<std::mutex> l(m_mutex);
    // A port without an entry yields a default View, and looking it up adds none.
    return m_ports.value(port);
}

void PrinterStatusBoard::record(const QString& port, const std::function<void(View&)>& change) {
    // Listeners are copied under the lock and called after its release, so one may call view() or
    // unsubscribe() without deadlocking. One unsubscribed meanwhile can still get a last call.
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        View& v = m_ports[port];
        // Runs with the mutex held, so it must not call back into the board.
        change(v);
        v.atMs = nowMs();
        for (const auto& [id, f] : m_listeners)
            listeners.push_back(f);
    }
    for (const Listener& f : listeners)
        f(port);
}

void PrinterStatusBoard::answered(const QString& port, const HostStatus& status) {
    record(port, [&](View& v) {
        v.support = Support::Answers;
        v.notReadyText = status.notReadyText();
    });
}

PrinterStatusBoard::Support PrinterStatusBoard::silent(const QString& port) {
    Support left = Support::Unknown;
    record(port, [&](View& v) {
        if (v.support == Support::Answers)
            v.notReadyText = estadoimpressora::naoResponde();
        else
            v.support = Support::Silent;
        left = v.support;
    });
    return left;
}

void PrinterStatusBoard::notReady(const QString& port, const QString& text) {
    record(port, [&](View& v) {
        v.support = Support::Answers;
        v.notReadyText = text;
    });
}

int PrinterStatusBoard::subscribe(Listener listener) {
    std::lock_guard<std::mutex> l(m_mutex);
    // Ids start at 1, which leaves 0 free to mean no subscription.
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void PrinterStatusBoard::unsubscribe(int id) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_listeners.erase(id);
}

void PrinterStatusBoard::clear() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_ports.clear();
}

PrinterStatusBoard& printerStatusBoard() {
    // Threads still running during static destruction can go on using the board.
    static PrinterStatusBoard* board = new PrinterStatusBoard;
    return *board;
}

}  // namespace labels
