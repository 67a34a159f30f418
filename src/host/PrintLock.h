#pragma once

#include <mutex>

namespace host {

// The one process-wide print lock: a label worker holds it for its whole run, so
// boxes are numbered, recorded and printed one at a time across the process.
// It exists from the first use until the process ends (never freed by LibExit).
std::mutex& printLock();

}  // namespace host
