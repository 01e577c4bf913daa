#pragma once

#include <cstdio>
#include <cstdlib>

namespace kirt::testing {

// A property of a fuzz target that must hold. A failed one aborts, so that libFuzzer keeps the
// input; what, when given, says which property it was.
inline void check(bool condition, const char *what = nullptr)
{
    if (condition)
        return;
    if (what)
        std::fprintf(stderr, "failed: %s\n", what);
    std::abort();
}

} // namespace kirt::testing
