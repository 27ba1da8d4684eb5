// Preloaded into the program by the benchmarks (LD_PRELOAD): counts the program's C++ allocations, the
// game's own (C libraries and drivers, the GL driver among them, allocate with malloc and are not
// counted), and at exit writes the count to the file named by LB_ALLOC_PROBE_OUT.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};

struct Report {
    ~Report() {
        const char* path = std::getenv("LB_ALLOC_PROBE_OUT");
        if (!path) return;
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%ld\n", g_allocations.load());
            std::fclose(f);
        }
    }
} g_report;
}  // namespace

void* CountedAllocate(std::size_t n, std::size_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    return align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
}

#include "support/ReplacedNew.h"
