/*
 * Sends warnings to stderr or, while capture is on, to a list in memory.
 */
#include "platform/app/Log.h"

#include <cstdio>

namespace {
bool g_capture = false;
std::vector<std::string> g_lines;
}  // namespace

void Log::Warning(const std::string& text) {
    if (g_capture)
        g_lines.push_back(text);
    else
        std::fprintf(stderr, "loopburst: warning: %s\n", text.c_str());
}

void Log::SetCapture(bool on) {
    g_capture = on;
    // Emptied on switching off too, so read captured() before calling SetCapture(false).
    g_lines.clear();
}

const std::vector<std::string>& Log::captured() { return g_lines; }
