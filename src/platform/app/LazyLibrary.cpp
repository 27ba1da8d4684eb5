/*
 * Opens the library at the first Symbol call and keeps the handle for later lookups.
 */
#include "platform/app/LazyLibrary.h"

#include <dlfcn.h>

#include <string>

#include "platform/app/Log.h"

void* LazyLibrary::Symbol(const char* name) {
    if (!_tried) {
        // Set before the outcome is known, so a library that fails to open is neither tried nor
        // reported again.
        _tried = true;
        _handle = dlopen(_soname, RTLD_NOW | RTLD_LOCAL);
        if (!_handle) {
            const char* why = dlerror();
            Log::Warning(std::string("cannot open ") + _soname + ": " + (why ? why : "unknown error"));
        }
    }
    if (!_handle) return nullptr;
    void* symbol = dlsym(_handle, name);
    if (!symbol) Log::Warning(std::string("no ") + name + " in " + _soname);
    return symbol;
}
