#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace labels {

// Hands calls of label workers to the screen thread (the application's main
// thread) and lets them wait for the answer, the way a worker updates the screen.
//
// A posted event runs the waiting calls; a screen-thread wait for a worker runs
// them as well (waitUntil), so such a wait cannot hang on a worker that is itself
// waiting for the screen.
namespace screencalls {

// Runs `call` on the screen thread and returns when it has run; its exception is
// raised again here. On the screen thread itself, or without an application
// object, it runs at once.
void run(const std::function<void()>& call);

// Screen thread: runs the calls waiting now. Returns how many ran.
int serve();

// Waits until done() holds, running the waiting calls meanwhile when called on the
// screen thread. done() is checked again after every call and after every wake().
// With a timeout: false when it passed first.
bool waitUntil(const std::function<bool()>& done,
               std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Makes every waitUntil look at its condition again.
void wake();

bool onScreenThread();

}  // namespace screencalls
}  // namespace labels
