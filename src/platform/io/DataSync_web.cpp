#include <emscripten.h>

#include "platform/io/DataSync.h"

// The page mounts the data folder on IndexedDB before the game starts (web/loopburst.js). One copy runs
// at a time: a write made while one is in flight asks for another after it, so the last write always
// lands. IndexedDB commits each copy in one transaction, so the stored folder holds the old file or the
// new one, as the atomic rename promised, never a mix.
void DataSync::AfterWrite() {
    EM_ASM({
        if (Module.persistData) Module.persistData();
    });
}
