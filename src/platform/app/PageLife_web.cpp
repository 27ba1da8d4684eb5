// The page out of sight, frozen or being closed, as web/page.js hears of it: at once, from the browser's
// events, while no frame runs (a hidden page gets none). The page has already stopped every audio
// context; the game is told here as a window is told of a lost focus, so a round in play pauses in the
// first frame that runs again, before its clock moves.
#include <emscripten.h>

#include <string>

#include "platform/app/Application.h"
#include "platform/audio/AudioDevice.h"
#include "platform/io/Trace.h"

namespace {
// Whether the game's own state has its sound on: a device open and not paused by the game.
bool SoundWanted() { return AudioDevice::isOpen() && !AudioDevice::paused(); }
}  // namespace

extern "C" {

// `away` 1: the page went out of sight, was frozen or is closing (`why`: "hidden", "frozen", "closed");
// 0: it is back ("visible", "resumed", "restored"). Returns 1 when the page should let the sound play.
EMSCRIPTEN_KEEPALIVE int lb_web_page_away(int away, const char* why) {
    Application::SetFocus(away == 0);
    const bool sound = away == 0 && SoundWanted();
    if (Trace::enabled()) {
        Trace::Write("page", {{"state", std::string(why ? why : "")}, {"sound", sound}});
        Trace::Flush();  // no frame will flush it while the page is away
    }
    return sound ? 1 : 0;
}

// Whether the page may resume the audio contexts now (on the player's first touch, for instance).
EMSCRIPTEN_KEEPALIVE int lb_web_sound_wanted() { return SoundWanted() ? 1 : 0; }
}
