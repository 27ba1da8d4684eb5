#pragma once
// Pausing an open OpenAL device's mixing as a whole: OpenAL Soft's pause extension on a desktop
// (DevicePause.cpp), the Web Audio context under emscripten's OpenAL in a browser (DevicePause_web.cpp).
#include <AL/alc.h>

class DevicePause {
public:
    // False when this device cannot pause.
    static bool Set(ALCdevice* device, bool paused);
};
