#pragma once
// The game's fonts: DejaVu Sans (regular and bold) for Latin text, VL Gothic for Japanese, found through
// fontconfig once. Text falls back per glyph from the Latin face to the Japanese one. A face whose file is
// missing yields null and its glyphs are simply not drawn.
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

enum class FontFace { Regular, Bold, Japanese, JapaneseBold };

class Fonts {
public:
    // The font of `face` at `pixelSize` (em size in pixels), opened on first use; null when unavailable.
    // A face is one font set to the size last asked for: use the result before asking for another size.
    static TTF_Font* Get(FontFace face, int pixelSize);
    // The face that draws `codepoint` in text of the given weight (Latin first, then Japanese).
    static FontFace FaceFor(bool bold, uint32_t codepoint, int pixelSize);
    // The file behind a face ("" when none was found).
    static const std::string& FilePath(FontFace face);
    // Replaces the looked-up files (tests, tools); "" means no font for that face. Closes open fonts.
    static void SetFontFiles(const std::string& regular, const std::string& bold,
                             const std::string& japanese);
    // Whether any face opens, so that text can be drawn at all.
    static bool AnyUsable();
    // The fonts looked for, for a message when none is usable.
    static const char* LookedFor() {
        return "DejaVu Sans, DejaVu Sans Bold and VL Gothic, through fontconfig";
    }
    // Why the search for the font files could not run, as " (reason)", or "".
    static std::string SearchFailure();
    // Bumped whenever the open fonts are dropped, so glyph caches start again.
    static uint32_t generation();
    // Closes every font and forgets the files (they are looked up again on the next use).
    static void Reset();
};
