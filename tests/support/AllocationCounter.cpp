/*
 * Counts the calls of CountedAllocate made between Start and Stop, on whatever thread, using
 * atomics that need no allocation themselves.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

void* CountedAllocate(std::size_t n, std::size_t align) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 32.
    return align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
}

void AllocationCounter::Start() {
    g_allocations = 0;
    g_counting = true;
}
long AllocationCounter::Stop() {
    g_counting = false;
    return g_allocations.load();
}

#include "ReplacedNew.h"
