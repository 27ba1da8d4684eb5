#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/efx.h>  // the browser's OpenAL has no effects
#endif

#include <cstdlib>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/audio/DevicePause.h"

namespace {
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
bool g_failed = false;
bool g_disabled = false;
bool g_paused = false;
uint32_t g_generation = 0;

// The game plays its voices dry: no effect sends, which OpenAL Soft would otherwise set aside for each of
// the voices it allocates up front (about a megabyte). The browser's OpenAL refuses the attribute, and a
// library that refuses it gets the default context.
ALCcontext* CreateContext(ALCdevice* device) {
#if !defined(__EMSCRIPTEN__)
    const ALCint dry[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    if (ALCcontext* context = alcCreateContext(device, dry)) return context;
#endif
    return alcCreateContext(device, nullptr);
}
}  // namespace

bool AudioDevice::Ensure() {
    if (g_context) return true;
    if (g_failed || g_disabled || Application::headless()) return false;
    g_device = alcOpenDevice(nullptr);
    if (!g_device) {
        g_failed = true;
        Log::Warning("no audio device could be opened; the game runs without sound");
        return false;
    }
    g_context = CreateContext(g_device);
    if (!g_context || alcMakeContextCurrent(g_context) != ALC_TRUE) {
        if (g_context) alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        g_failed = true;
        Log::Warning("the audio device would not start; the game runs without sound");
        return false;
    }
    ++g_generation;
    // A device left open at exit is reported by OpenAL on every run, and a wave-file output would keep
    // an unfinished header.
    static const bool closeAtExit = std::atexit(Close) == 0;
    (void)closeAtExit;
    return true;
}

bool AudioDevice::isOpen() { return g_context != nullptr; }

void AudioDevice::SetDisabled(bool disabled) {
    g_disabled = disabled;
    if (disabled) Close();
}

bool AudioDevice::disabled() { return g_disabled; }

void AudioDevice::Close() {
    if (g_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        ++g_generation;
    }
    if (g_device) alcCloseDevice(g_device);
    g_context = nullptr;
    g_device = nullptr;
    g_failed = false;
    g_paused = false;
}

uint32_t AudioDevice::generation() { return g_generation; }

bool AudioDevice::SetPaused(bool paused) {
    if (!g_device) return false;
    if (paused == g_paused) return true;
    if (!DevicePause::Set(g_device, paused)) return false;
    g_paused = paused;
    return true;
}

bool AudioDevice::paused() { return g_paused; }
