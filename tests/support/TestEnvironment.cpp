// Every test program runs without a sound card: SDL and OpenAL Soft get their silent drivers unless the
// caller chose others (the audio tests pick OpenAL's wave writer themselves). Window runs started by a
// test read no configuration file of the machine's user: the config folder is one that cannot exist.
#include <cstdlib>

namespace {
const bool kSilent = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("XDG_CONFIG_HOME", "/dev/null/loopburst-tests", 1);
    return true;
}();
}  // namespace
