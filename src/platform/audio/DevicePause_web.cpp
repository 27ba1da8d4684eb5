#include <emscripten.h>

#include "platform/audio/DevicePause.h"

// emscripten's OpenAL mixes every context in a Web Audio context of its own; suspending those stops
// the sound where it is, and resuming carries on from there.
bool DevicePause::Set(ALCdevice*, bool paused) {
    return EM_ASM_INT(
               {
                   if (typeof AL == = 'undefined' || !AL.contexts) return 0;
                   let any = 0;
                   for (const id in AL.contexts) {
                       const ctx = AL.contexts[id];
                       if (!ctx || !ctx.audioCtx) continue;
                       if ($0)
                           ctx.audioCtx.suspend();
                       else
                           ctx.audioCtx.resume();
                       any = 1;
                   }
                   return any;
               },
               paused ? 1 : 0) != 0;
}
