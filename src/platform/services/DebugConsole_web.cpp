#include <emscripten/heap.h>
#include <malloc.h>

#include "platform/app/AppRunner.h"
#include "platform/services/DebugConsole.h"

double DebugConsole::lastUpdateSeconds() { return AppRunner::lastUpdateSeconds(); }
double DebugConsole::lastRenderSeconds() { return AppRunner::lastRenderSeconds(); }

// A page has one WebAssembly memory: the allocator's figures inside it, and the memory itself as both
// the reserved and the allocated size (it only grows).
DebugConsole::Memory DebugConsole::ReadMemory() {
    static int64_t s_lastHeapSize = -1;
    static int32_t s_changes = 0;

    Memory m;
    struct mallinfo info = mallinfo();
    m.heapUsedBytes = static_cast<int64_t>(info.uordblks) + static_cast<int64_t>(info.hblkhd);
    m.heapSizeBytes = static_cast<int64_t>(info.arena) + static_cast<int64_t>(info.hblkhd);
    if (m.heapSizeBytes != s_lastHeapSize) ++s_changes;
    s_lastHeapSize = m.heapSizeBytes;
    m.collectionCount = s_changes;
    m.reservedBytes = static_cast<int64_t>(emscripten_get_heap_size());
    m.allocatedBytes = m.reservedBytes;
    return m;
}
