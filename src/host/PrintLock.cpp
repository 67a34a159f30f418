#include "host/PrintLock.h"

namespace host {

std::mutex& printLock() {
    // Never destroyed: a worker still running at process exit must not find it gone.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace host
