// Every test program runs without a sound card: SDL and OpenAL Soft get their silent drivers unless the
// caller chose others (the audio tests pick OpenAL's wave writer themselves). Window runs started by a
// test read no configuration file of the machine's user: the config folder is one that cannot exist. The
// texts are English whatever the machine's language, unless a test asks for Japanese
// (Application::SetSystemLanguage).
#include <cstdlib>

namespace {
const bool kSilent = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LANGUAGE", "en", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("XDG_CONFIG_HOME", "/dev/null/loopburst-tests", 1);
    return true;
}();
}  // namespace
