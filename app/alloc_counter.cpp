/*
 * Replaces the global allocation functions with ones built on malloc and free, and counts requests
 * once counting is switched on. A static object hands the reading and starting functions to the
 * query pointers during start-up. The array forms of new forward to the single-object forms, so a
 * request is counted once.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Built into the holdrace executable only (see app/CMakeLists.txt).
namespace holdrace {
namespace {
// Constant initialization gives both atomics their values before a static constructor can
// allocate.
std::atomic<uint64_t> g_allocations{0};
std::atomic<bool> g_counting{false};
int64_t CountAllocations() {
    return static_cast<int64_t>(g_allocations.load(std::memory_order_relaxed));
}
void StartCounting() {
    g_counting.store(true, std::memory_order_relaxed);
}
struct InstallCounter {
    InstallCounter() {
        g_allocationCounter = &CountAllocations;
        g_allocationCountStarter = &StartCounting;
    }
} g_installCounter;
}  // namespace

// Relaxed order is enough, since no other data is published through the count.
inline void CountOne() {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace holdrace

// Replacing the global allocation functions (ordinary and aligned) is what lets the profile see every
// allocation the game makes, including those inside the standard library.
void* operator new(std::size_t size) {
    holdrace::CountOne();
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    holdrace::CountOne();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return ::operator new(size, t);
}
void* operator new(std::size_t size, std::align_val_t align) {
    holdrace::CountOne();
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc gets a multiple of the alignment: 40 bytes at 32 become (40 + 31) / 32 * 32 =
    // 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// free also takes memory from aligned_alloc, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
