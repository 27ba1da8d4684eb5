#pragma once
// The one OpenAL Soft device and context of the run, opened on first use. When none opens, the run is
// headless, or sound was switched off (--mute), there is no device and every AudioSource plays silently
// on frame time instead, so the game behaves the same.
#include <cstdint>

class AudioDevice {
public:
    // Opens the device if it is not open yet and may be; true while one is open. A failed attempt is not
    // repeated until Close().
    static bool Ensure();
    static bool isOpen();
    // Opens a device that mixes into memory, only as much as Render asks for, instead of a sound card
    // (measuring what the game plays: a run stepped faster than real time still hears every frame in
    // step). Stereo floats at `frequency`; `outputLimiter` is OpenAL Soft's own limiter at full scale.
    // False while another device is open or where OpenAL has no loopback device (the browser).
    static bool OpenLoopback(int frequency, bool outputLimiter);
    static bool isLoopback();
    // Mixes the loopback device's next `frames` frames into `interleavedStereo`.
    static bool Render(float* interleavedStereo, int frames);
    // Switched off, no device is opened (an open one is closed).
    static void SetDisabled(bool disabled);
    static bool disabled();
    // Closes the device (a wave-file output is finished here). Sources and clips made before stay usable
    // and fall back to silent playback.
    static void Close();
    // The frames the open device mixes at a time (its period), 0 without one or where OpenAL cannot say.
    static int periodFrames();
    // Changes whenever a device opens or closes: AL names made under another generation are stale.
    static uint32_t generation();
    // Stops and restarts the device's mixing as a whole, as a phone does for an app in the background:
    // every source keeps its place. False when there is no device or it cannot pause.
    static bool SetPaused(bool paused);
    static bool paused();
};
