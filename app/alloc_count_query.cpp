#include "alloc_counter.h"

namespace holdrace {

int64_t (*g_allocationCounter)() = nullptr;

int64_t AllocationCount() {
    return g_allocationCounter ? g_allocationCounter() : -1;
}

}  // namespace holdrace
