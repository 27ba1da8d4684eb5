/*
 * Looks up OpenAL Soft's pause or resume function at run time and calls it, returning false when
 * it is unavailable.
 */
#include "platform/audio/DevicePause.h"

#include <AL/alext.h>

bool DevicePause::Set(ALCdevice* device, bool paused) {
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device") != ALC_TRUE) return false;
    auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (!fn) return false;
    fn(device);
    return true;
}
