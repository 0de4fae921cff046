// Counts heap allocations made through operator new in this process (the executable replaces the
// global allocation functions). For the profile report; relaxed atomics, cheap enough to leave on.
#pragma once

#include <cstdint>

namespace holdrace {

/// Allocations made since the process started, from any thread; -1 when this program does not count
/// them (only the holdrace executable replaces the allocation functions; tests and benchmarks may
/// bring their own).
int64_t AllocationCount();

/// Set by the executable's counting allocator at start-up.
extern int64_t (*g_allocationCounter)();

}  // namespace holdrace
