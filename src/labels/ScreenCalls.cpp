/*
 * Carries closures from worker threads to the application's thread through one process-wide queue
 * and blocks each worker until its closure has run. run() queues an entry and posts an event;
 * serve(), started by that event or by waitUntil() on the application's thread, empties the queue
 * and reports back through the entry. One mutex guards the queue and the done flags, and one
 * condition variable wakes both kinds of waiter.
 */
#include "labels/ScreenCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace labels::screencalls {

namespace {

struct Pending {
    std::function<void()> call;
    bool done = false;
    std::exception_ptr error;
};

struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Pending>> queue;
};

// Never destroyed: a worker may still hand over a call while the process ends.
Channel& channel() {
    static Channel* c = new Channel;
    return *c;
}

}  // namespace

bool onScreenThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void run(const std::function<void()>& call) {
    if (onScreenThread()) {
        call();
        return;
    }
    Channel& ch = channel();
    auto pending = std::make_shared<Pending>();
    pending->call = call;
    {
        std::lock_guard<std::mutex> l(ch.mutex);
        ch.queue.push_back(pending);
    }
    ch.changed.notify_all();
    // If a waitUntil() drains the queue first, this event finds it empty and serve() returns 0.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { serve(); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> l(ch.mutex);
    ch.changed.wait(l, [&] { return pending->done; });
    if (pending->error)
        std::rethrow_exception(pending->error);
}

int serve() {
    Channel& ch = channel();
    int ran = 0;
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard<std::mutex> l(ch.mutex);
            if (ch.queue.empty())
                break;
            next = ch.queue.front();
            ch.queue.pop_front();
        }
        // A call may open a modal window whose event loop serves further calls.
        try {
            // Runs with the mutex free, so the call may itself enter serve() or wake().
            next->call();
        } catch (...) {
            next->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> l(ch.mutex);
            // Set after error and under the mutex, so a waiter that sees done also sees the
            // exception.
            next->done = true;
        }
        ch.changed.notify_all();
        ++ran;
    }
    return ran;
}

bool waitUntil(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout) {
    Channel& ch = channel();
    const bool screen = onScreenThread();
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        if (screen)
            serve();
        if (done())
            return true;
        std::unique_lock<std::mutex> l(ch.mutex);
        // Evaluated with the mutex held: a done() that called serve() or wake() would lock it
        // twice.
        auto ready = [&] { return (screen && !ch.queue.empty()) || done(); };
        if (timeout) {
            if (!ch.changed.wait_until(l, deadline, ready))
                return done();
        } else {
            ch.changed.wait(l, ready);
        }
    }
}

void wake() {
    // Taking the mutex keeps the notification from falling between a waiter's check and its sleep;
    // change the awaited state before calling.
    Channel& ch = channel();
    { std::lock_guard<std::mutex> l(ch.mutex); }
    ch.changed.notify_all();
}

}  // namespace labels::screencalls
