// Every test program runs without a sound card: SDL and OpenAL Soft get their silent drivers unless the
// caller chose others (the audio tests pick OpenAL's wave writer themselves).
#include <cstdlib>

namespace {
const bool kSilent = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
}  // namespace
