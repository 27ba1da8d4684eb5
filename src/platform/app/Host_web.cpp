#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <utility>

#include "platform/app/Host.h"

namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<int()> finish;
};
Loop* g_loop = nullptr;

void Step() {
    if (!g_loop) return;
    if (g_loop->frame()) return;
    // The run is over: the page stays, showing the last frame; the exit code goes to the page's script.
    emscripten_cancel_main_loop();
    Loop* loop = g_loop;
    g_loop = nullptr;
    const int code = loop->finish();
    delete loop;
    EM_ASM(
        {
            if (Module.onRunEnded) Module.onRunEnded($0);
        },
        code);
}
}  // namespace

int Host::RunFrames(std::function<bool()> frame, std::function<int()> finish) {
    g_loop = new Loop{std::move(frame), std::move(finish)};
    // 0 frames per second: on the browser's animation frames. No simulated infinite loop: main returns and
    // the runtime stays alive for the frames.
    emscripten_set_main_loop(Step, 0, 0);
    return 0;
}

bool Host::browserPaced() { return true; }
bool Host::canQuit() { return false; }

void Host::WindowSizeFor(int& w, int& h) {
    // The page's canvas is sized in CSS pixels; its drawing buffer is that times the device pixel ratio.
    const double ratio = emscripten_get_device_pixel_ratio();
    if (ratio > 0.0) {
        w = static_cast<int>(std::lround(w / ratio));
        h = static_cast<int>(std::lround(h / ratio));
    }
}

std::string Host::PageParameter(const std::string& name) {
    char buffer[128] = {};
    EM_ASM(
        {
            var v = "";
            try {
                v = new URLSearchParams(location.search).get(UTF8ToString($0)) || "";
            } catch (e) {
            }
            if (v.length > 100 || !new RegExp("^[A-Za-z0-9_-]*$").test(v)) v = "";
            stringToUTF8(v, $1, $2);
        },
        name.c_str(), buffer, sizeof buffer);
    return buffer;
}
