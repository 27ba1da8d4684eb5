#include "platform/render/FontFiles.h"

#include <fontconfig/fontconfig.h>

namespace {
std::string Match(const char* pattern) {
    std::string out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* font = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
            out = reinterpret_cast<const char*>(file);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pat);
    return out;
}
}  // namespace

void FontFiles::Find(std::string& regular, std::string& bold, std::string& japanese) {
    regular.clear();
    bold.clear();
    japanese.clear();
    if (!FcInit()) return;
    regular = Match("DejaVu Sans:style=Book");
    bold = Match("DejaVu Sans:style=Bold");
    japanese = Match("VL Gothic:lang=ja");
    // The paths are all we need from fontconfig; its configuration would otherwise stay allocated (and
    // show up as a leak under the sanitizers) until the process ends.
    FcFini();
}
