#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/alext.h>  // the browser's OpenAL has no loopback device
#include <AL/efx.h>    // nor effects
#endif

#include <cstdlib>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/audio/DevicePause.h"
#include "platform/io/Assets.h"

namespace {
ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
bool g_failed = false;
bool g_disabled = false;
bool g_paused = false;
bool g_loopback = false;
uint32_t g_generation = 0;
#if !defined(__EMSCRIPTEN__)
LPALCRENDERSAMPLESSOFT g_renderSamples = nullptr;
#endif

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

// OpenAL Soft takes the length of its mixing periods from its configuration only (a context's ALC_REFRESH
// is ignored), and its default of three periods of 1024 frames holds a tap's sound back by 70 ms. Unless
// the player names a configuration of their own, the game's alsoft.conf, read after the system's and the
// player's files, asks for short periods; everything else stays as they set it.
void AskForShortPeriods() {
#if !defined(__EMSCRIPTEN__)
    if (std::getenv("ALSOFT_CONF")) return;
    const std::string conf = Assets::Find("alsoft.conf");
    if (!conf.empty()) setenv("ALSOFT_CONF", conf.c_str(), 0);
#endif
}

bool MakeCurrent(ALCdevice* device, ALCcontext* context) {
    if (context && alcMakeContextCurrent(context) == ALC_TRUE) {
        g_device = device;
        g_context = context;
        ++g_generation;
        // A device left open at exit is reported by OpenAL on every run, and a wave-file output would keep
        // an unfinished header.
        static const bool closeAtExit = std::atexit(AudioDevice::Close) == 0;
        (void)closeAtExit;
        return true;
    }
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
}
}  // namespace

bool AudioDevice::Ensure() {
    if (g_context) return true;
    if (g_failed || g_disabled || Application::headless()) return false;
    AskForShortPeriods();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        g_failed = true;
        Log::Warning("no audio device could be opened; the game runs without sound");
        return false;
    }
    if (!MakeCurrent(device, CreateContext(device))) {
        g_failed = true;
        Log::Warning("the audio device would not start; the game runs without sound");
        return false;
    }
    return true;
}

bool AudioDevice::OpenLoopback(int frequency, bool outputLimiter) {
#if defined(__EMSCRIPTEN__)
    (void)frequency;
    (void)outputLimiter;
    return false;
#else
    if (g_context || g_disabled || frequency <= 0 || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open && render ? open(nullptr) : nullptr;
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 outputLimiter ? ALC_TRUE : ALC_FALSE,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 0};
    if (!MakeCurrent(device, alcCreateContext(device, attributes))) return false;
    g_loopback = true;
    g_renderSamples = render;
    return true;
#endif
}

bool AudioDevice::isLoopback() { return g_loopback && g_context; }

bool AudioDevice::Render(float* interleavedStereo, int frames) {
#if defined(__EMSCRIPTEN__)
    (void)interleavedStereo;
    (void)frames;
    return false;
#else
    if (!isLoopback() || frames < 0) return false;
    g_renderSamples(g_device, interleavedStereo, frames);
    return true;
#endif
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
    g_loopback = false;
}

uint32_t AudioDevice::generation() { return g_generation; }

int AudioDevice::periodFrames() {
    if (!g_device || g_loopback) return 0;
    ALCint frequency = 0, refresh = 0;
    alcGetIntegerv(g_device, ALC_FREQUENCY, 1, &frequency);
    alcGetIntegerv(g_device, ALC_REFRESH, 1, &refresh);
    return refresh > 0 ? frequency / refresh : 0;
}

bool AudioDevice::SetPaused(bool paused) {
    if (!g_device) return false;
    if (paused == g_paused) return true;
    if (!DevicePause::Set(g_device, paused)) return false;
    g_paused = paused;
    return true;
}

bool AudioDevice::paused() { return g_paused; }
