// Counts heap allocations made through operator new in this process (the executable replaces the
// global allocation functions). For the profile report: it counts only once the profiler asked it to,
// so a run without --profile pays one plain load per allocation, not an atomic add.
#pragma once

#include <cstdint>

namespace holdrace {

/// Allocations made since StartCountingAllocations(), from any thread; -1 when this program does not
/// count them (only the holdrace executable replaces the allocation functions; tests and benchmarks
/// may bring their own).
int64_t AllocationCount();

/// From now on every allocation is counted (the profiler calls it when it is switched on).
void StartCountingAllocations();

/// Set by the executable's counting allocator at start-up.
extern int64_t (*g_allocationCounter)();
extern void (*g_allocationCountStarter)();

}  // namespace holdrace
