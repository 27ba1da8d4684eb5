#include <emscripten.h>

#include "platform/audio/DevicePause.h"

// emscripten's OpenAL mixes every context in a Web Audio context of its own; suspending those stops
// the sound where it is, and resuming carries on from there.
bool DevicePause::Set(ALCdevice*, bool paused) {
    // clang-format off
    return EM_ASM_INT({
        if (typeof AL == 'undefined' || !AL.contexts) return 0;
        var any = 0;
        for (var id in AL.contexts) {
            var ctx = AL.contexts[id];
            if (!ctx || !ctx.audioCtx) continue;
            if ($0) ctx.audioCtx.suspend(); else ctx.audioCtx.resume();
            any = 1;
        }
        return any;
    }, paused ? 1 : 0) != 0;
    // clang-format on
}
