/*
 * Grants the lock in ticket order: takeTicket() fixes a caller's place, acquire() sleeps until
 * that number is served, and release() or abandon() passes the turn on. One mutex guards the
 * counters, the held flag and the set of abandoned tickets. When m_next equals m_serving, no
 * ticket is outstanding.
 */
#include "labels/PrintLock.h"

namespace labels {

PrintLock::Ticket PrintLock::takeTicket() {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_next++;
}

void PrintLock::acquire(Ticket ticket) {
    std::unique_lock<std::mutex> l(m_mutex);
    m_turn.wait(l, [&] { return m_serving == ticket && !m_held; });
    m_held = true;
}

void PrintLock::release(Ticket ticket) {
    std::lock_guard<std::mutex> l(m_mutex);
    if (!m_held || m_serving != ticket)
        return;
    m_held = false;
    ++m_serving;
    advance();
    // Wakes all waiters because each waits for a different number; waking one could pick the wrong
    // thread.
    m_turn.notify_all();
}

void PrintLock::abandon(Ticket ticket) {
    std::lock_guard<std::mutex> l(m_mutex);
    if (ticket < m_serving || ticket >= m_next)
        return;
    if (ticket == m_serving) {
        // Its turn (held by it, or not yet taken): pass it on.
        m_held = false;
        ++m_serving;
        advance();
        m_turn.notify_all();
    } else {
        // With 3 being served, an abandoned 5 stays here until 4 ends; advance() then moves on to
        // 6.
        m_abandoned.insert(ticket);
    }
}

std::optional<PrintLock::Ticket> PrintLock::tryAcquire() {
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_held || m_next != m_serving)
        return std::nullopt;
    m_held = true;
    return m_next++;
}

void PrintLock::advance() {
    while (!m_abandoned.empty() && *m_abandoned.begin() == m_serving) {
        m_abandoned.erase(m_abandoned.begin());
        ++m_serving;
    }
}

bool PrintLock::held() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_held;
}

int PrintLock::waiting() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return int(m_next - m_serving) - int(m_abandoned.size());
}

PrintLock& printLock() {
    static PrintLock* lock = new PrintLock;
    return *lock;
}

}  // namespace labels
