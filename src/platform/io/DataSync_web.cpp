#include <emscripten.h>

#include "platform/io/DataSync.h"

// The data folder lives in memory; web/page.js keeps it. Called before the write returns, so the commit
// is kept before the game counts it as saved: the page copies the whole folder to localStorage there and
// then, and starts one IndexedDB transaction that replaces the stored folder with it.
void DataSync::AfterWrite() {
    EM_ASM({
        if (Module.persistData) Module.persistData();
    });
}
