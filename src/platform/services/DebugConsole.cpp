#include "platform/services/DebugConsole.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "platform/app/AppRunner.h"

double DebugConsole::lastUpdateSeconds() { return AppRunner::lastUpdateSeconds(); }
double DebugConsole::lastRenderSeconds() { return AppRunner::lastRenderSeconds(); }

DebugConsole::Memory DebugConsole::ReadMemory() {
    // The first read counts as a change, so the first sample already shows the heap.
    static int64_t s_lastHeapSize = -1;
    static int32_t s_changes = 0;

    Memory m;
    struct mallinfo2 info = mallinfo2();
    // hblkhd: blocks big enough to get their own mapping; they are part of the heap in use and of its size.
    m.heapUsedBytes = static_cast<int64_t>(info.uordblks + info.hblkhd);
    m.heapSizeBytes = static_cast<int64_t>(info.arena + info.hblkhd);
    if (m.heapSizeBytes != s_lastHeapSize) ++s_changes;
    s_lastHeapSize = m.heapSizeBytes;
    m.collectionCount = s_changes;

    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long long size = 0, resident = 0;
        if (std::fscanf(f, "%lld %lld", &size, &resident) == 2) {
            long page = sysconf(_SC_PAGESIZE);
            if (page > 0) {
                m.reservedBytes = size * page;
                m.allocatedBytes = resident * page;
            }
        }
        std::fclose(f);
    }
    return m;
}
