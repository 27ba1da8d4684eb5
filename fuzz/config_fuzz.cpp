// libFuzzer target for the player's configuration file. Whatever the bytes, reading it must not crash or
// throw, may set only the window size, full screen, language and ad stand-ins (each to a value its option
// accepts), and must keep every warning short, at most one a line.
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLB_FUZZ=ON && cmake --build build-fuzz
//   --target config_fuzz && build-fuzz/config_fuzz -max_total_time=600 build-fuzz/fuzz-out/config_fuzz/corpus
//   fuzz/corpus/config_fuzz
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/ProgramOptions.h"
#include "platform/io/UserConfig.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
bool SideOk(int v) { return v == 0 || (v >= 16 && v <= 16384); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UserConfig::kMaxBytes) return 0;  // the reader refuses larger files before parsing
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProgramOptions o;
    std::vector<std::string> warnings;
    UserConfig::Apply(text, "f", o, warnings);

    Check(SideOk(o.windowWidth) && SideOk(o.windowHeight) && (o.windowWidth == 0) == (o.windowHeight == 0));
    Check(o.lang.empty() || o.lang == "en" || o.lang == "ja");
    // Nothing but those four: the rest is as a fresh ProgramOptions has it.
    ProgramOptions fresh;
    fresh.windowWidth = o.windowWidth;
    fresh.windowHeight = o.windowHeight;
    fresh.fullscreen = o.fullscreen;
    fresh.lang = o.lang;
    fresh.noAds = o.noAds;
    Check(o.headless == fresh.headless && o.frames == fresh.frames && o.seed == fresh.seed &&
          o.width == fresh.width && o.height == fresh.height && o.inputFile.empty() && o.recordFile.empty() &&
          o.traceFile.empty() && o.dataDir.empty() && o.scene.empty() && o.screenshots.empty() &&
          !o.safeArea && !o.bot && !o.mute && o.noAds == fresh.noAds && !o.debugOverlay && !o.help &&
          !o.version);

    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    Check(warnings.size() <= lines);
    for (const auto& w : warnings) Check(!w.empty() && w.size() < 300);
    return 0;
}
