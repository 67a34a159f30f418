#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

namespace labels {

// The process-wide print lock: a label worker holds it for its whole run, so boxes
// are numbered, recorded and printed one at a time across the process.
//
// It grants in request order. A worker takes a ticket on the screen thread when it
// is created and gets the lock when its ticket comes up; with a plain mutex a later
// box could be printed before an earlier one and carry the other box's label.
// Every ticket taken must end in release() (after acquire) or abandon().
class PrintLock {
public:
    using Ticket = quint64;

    Ticket takeTicket();
    // Waits until every earlier ticket has been released or abandoned.
    void acquire(Ticket ticket);
    void release(Ticket ticket);
    // A ticket that will never acquire: the turn passes over it.
    void abandon(Ticket ticket);
    // The lock at once when nobody holds or waits for it (a ticket to release), else
    // none: for short side work that must never delay a label.
    std::optional<Ticket> tryAcquire();

    // The lock is held by a worker now.
    bool held() const;
    // Tickets taken and not yet released or abandoned.
    int waiting() const;

private:
    void advance();  // needs m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_turn;
    Ticket m_next = 0;     // next ticket to hand out
    Ticket m_serving = 0;  // the ticket whose turn it is
    bool m_held = false;
    std::set<Ticket> m_abandoned;
};

// The one lock of the process. Made on first use, never destroyed: a worker still
// running at process exit must not find it gone.
PrintLock& printLock();

}  // namespace labels
