/*
 * Forwards both calls through function pointers that stay null until a counter linked into the
 * program sets them.
 */
#include "alloc_counter.h"

namespace holdrace {

int64_t (*g_allocationCounter)() = nullptr;
void (*g_allocationCountStarter)() = nullptr;

int64_t AllocationCount() {
    return g_allocationCounter ? g_allocationCounter() : -1;
}

void StartCountingAllocations() {
    if (g_allocationCountStarter)
        g_allocationCountStarter();
}

}  // namespace holdrace
