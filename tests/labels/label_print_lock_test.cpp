// The print lock grants in the order tickets were taken, whatever order the waiting
// threads arrive in.
#include "labels/PrintLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using labels::PrintLock;

TEST(PrintLock, GrantsInTicketOrderNotArrivalOrder) {
    PrintLock lock;
    std::vector<PrintLock::Ticket> tickets;
    for (int i = 0; i < 5; ++i)
        tickets.push_back(lock.takeTicket());

    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread> threads;
    // The last ticket's thread starts first.
    for (int i = 4; i >= 0; --i) {
        threads.emplace_back([&, i] {
            lock.acquire(tickets[i]);
            {
                std::lock_guard<std::mutex> l(m);
                order.push_back(i);
            }
            lock.release(tickets[i]);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.waiting(), 0);
}

TEST(PrintLock, AbandonedTicketsPassTheTurnOn) {
    PrintLock lock;
    auto a = lock.takeTicket();
    auto b = lock.takeTicket();  // never used
    auto c = lock.takeTicket();
    auto d = lock.takeTicket();  // never used, given up while it is still far off

    lock.abandon(d);
    std::atomic<bool> cRan{false};
    std::thread tc([&] {
        lock.acquire(c);
        cRan = true;
        lock.release(c);
    });
    lock.acquire(a);
    EXPECT_TRUE(lock.held());
    lock.abandon(b);  // given up while a holds the lock
    EXPECT_FALSE(cRan);
    lock.release(a);
    tc.join();
    EXPECT_TRUE(cRan);

    // The next ticket gets its turn at once.
    auto e = lock.takeTicket();
    lock.acquire(e);
    lock.release(e);
    EXPECT_EQ(lock.waiting(), 0);
}
