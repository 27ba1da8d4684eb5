#pragma once
// What the debug overlay measures of the running process: the last frame's logic and drawing times and
// the memory figures. C++ has no garbage collector, so the "collections" the overlay counts are the
// changes of the malloc heap's size (it grew or gave memory back), the closest thing to a collection
// this runtime has.
#include <cstdint>

class DebugConsole {
public:
    struct Memory {
        int32_t collectionCount = 0;  // heap-size changes seen so far by the reads (the first read is one)
        int64_t heapUsedBytes = 0;    // malloc heap in use
        int64_t heapSizeBytes = 0;    // malloc heap obtained from the system
        int64_t allocatedBytes = 0;   // process memory resident
        int64_t reservedBytes = 0;    // process address space reserved
    };

    // Wall time of the last frame's game logic and of its drawing, in seconds.
    static double lastUpdateSeconds();
    static double lastRenderSeconds();
    // Reads the figures now; a figure that cannot be read stays 0.
    static Memory ReadMemory();
};
