#pragma once

#include <exception>

namespace core {

// Abandons the current handler without showing anything: the operator has already
// been told what went wrong. Caught by the guard every handler enters through.
struct SilentStop : std::exception {
    const char* what() const noexcept override { return "silent stop"; }
};

[[noreturn]] inline void silentStop() { throw SilentStop(); }

}  // namespace core
