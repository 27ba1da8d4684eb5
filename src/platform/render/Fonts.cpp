#include "platform/render/Fonts.h"

#include <cstdio>

#include "platform/app/Log.h"
#include "platform/render/FontFiles.h"

namespace {
// FontFace values index the arrays of this size, so it has to grow with the enum.
constexpr int kFaceCount = 4;
constexpr int kMaxPixelSize = 1024;

struct State {
    bool ttfReady = false;
    bool filesKnown = false;
    std::string files[kFaceCount];
    std::string searchFailure;
    // One font per face, opened once and set to whichever pixel size is asked for: reopening the file
    // for every size an animated text passes through held a face's tables once per size.
    struct Open {
        bool tried = false;
        TTF_Font* font = nullptr;
        int pixelSize = 0;
    };
    Open open[kFaceCount];
    // A new GlyphCache holds 0, so starting at 1 makes its first BeginFrame see a change and take
    // over the number.
    uint32_t generation = 1;
};
State& S() {
    static State s;
    return s;
}

bool Readable(const std::string& path) {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Resetting `tried` lets the next Get open the face again. Font pointers handed out earlier are
// invalid from here on.
void CloseAll() {
    for (auto& o : S().open) {
        if (o.font) TTF_CloseFont(o.font);
        o = {};
    }
    ++S().generation;
}

void EnsureFiles() {
    auto& st = S();
    if (st.filesKnown) return;
    st.filesKnown = true;
    st.searchFailure = FontFiles::Find(st.files[0], st.files[1], st.files[2]);
    for (auto& f : st.files)
        if (!Readable(f)) f.clear();
    st.files[3] = st.files[2];  // VL Gothic has no bold cut; it is emboldened when opened
}
}  // namespace

const std::string& Fonts::FilePath(FontFace face) {
    EnsureFiles();
    return S().files[static_cast<int>(face)];
}

TTF_Font* Fonts::Get(FontFace face, int pixelSize) {
    auto& st = S();
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize >= kMaxPixelSize) pixelSize = kMaxPixelSize - 1;
    auto& open = st.open[static_cast<int>(face)];
    if (open.tried) {
        // The new size is recorded only once SDL_ttf accepts it; after a failure this call yields
        // null and the next one tries again.
        if (open.font && open.pixelSize != pixelSize && TTF_SetFontSize(open.font, pixelSize) == 0)
            open.pixelSize = pixelSize;
        return open.font && open.pixelSize == pixelSize ? open.font : nullptr;
    }
    EnsureFiles();
    // SDL_ttf may already have been started elsewhere; a second TTF_Init would only raise its use
    // count.
    if (!st.ttfReady) st.ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
    TTF_Font* font = nullptr;
    std::string file = st.files[static_cast<int>(face)];
    bool synthesiseBold = face == FontFace::JapaneseBold;
    // Without a bold file, the regular one is opened and emboldened, so bold text still appears.
    if (face == FontFace::Bold && file.empty()) {
        file = st.files[0];
        synthesiseBold = true;
    }
    if (st.ttfReady && !file.empty()) {
        font = TTF_OpenFont(file.c_str(), pixelSize);
        if (font && synthesiseBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    if (!font && st.ttfReady) {
        // Once per face: every size of a missing face fails alike.
        static bool warned[static_cast<int>(FontFace::JapaneseBold) + 1] = {};
        bool& w = warned[static_cast<int>(face)];
        if (!w)
            Log::Warning(file.empty() ? "no font file found for a text face; its texts are not drawn"
                                      : "cannot open the font " + file + "; its texts are not drawn");
        w = true;
    }
    open = {true, font, pixelSize};  // remember failures too, so a missing file is tried once
    return font;
}

bool Fonts::AnyUsable() {
    for (FontFace face : {FontFace::Regular, FontFace::Bold, FontFace::Japanese})
        if (Get(face, 16)) return true;
    return false;
}

FontFace Fonts::FaceFor(bool bold, uint32_t codepoint, int pixelSize) {
    FontFace latin = bold ? FontFace::Bold : FontFace::Regular;
    FontFace japanese = bold ? FontFace::JapaneseBold : FontFace::Japanese;
    TTF_Font* primary = Get(latin, pixelSize);
    if (primary && TTF_GlyphIsProvided32(primary, codepoint)) return latin;
    TTF_Font* fallback = Get(japanese, pixelSize);
    // With no Latin font, the Japanese one is taken without checking for the glyph. If both are
    // open and neither has it, the Latin face is returned.
    if (fallback && (!primary || TTF_GlyphIsProvided32(fallback, codepoint))) return japanese;
    return latin;
}

// These paths skip the readability check; a bad one shows up when Get fails to open it.
void Fonts::SetFontFiles(const std::string& regular, const std::string& bold, const std::string& japanese) {
    CloseAll();
    auto& st = S();
    st.filesKnown = true;
    st.files[0] = regular;
    st.files[1] = bold;
    st.files[2] = japanese;
    st.files[3] = japanese;
}

uint32_t Fonts::generation() { return S().generation; }

std::string Fonts::SearchFailure() {
    EnsureFiles();
    return S().searchFailure.empty() ? std::string() : " (" + S().searchFailure + ")";
}

void Fonts::Reset() {
    CloseAll();
    S().filesKnown = false;
    S().searchFailure.clear();
}
