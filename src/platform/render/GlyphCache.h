#pragma once
// Glyph images of one renderer, packed into a few atlas textures and keyed by face, pixel size and code
// point. A string costs one lookup per character and no texture of its own; the cache starts over when it
// grows past a few atlases or the fonts change (checked at BeginFrame, never in the middle of a frame).
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/Fonts.h"

struct Glyph {
    SDL_Texture* atlas = nullptr;  // null: nothing to draw (space, missing font)
    SDL_Rect src{0, 0, 0, 0};      // in the atlas
    int offsetX = 0;               // image's left edge from the pen position
    int offsetY = 0;               // image's top edge from the baseline (down is positive)
    int advance = 0;
};

class GlyphCache {
public:
    static constexpr int AtlasSize = 1024;
    static constexpr int MaxAtlases = 6;

    explicit GlyphCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    void BeginFrame();
    // The glyph of `codepoint` in `face` at `pixelSize`; null when that face has no font.
    const Glyph* Get(FontFace face, int pixelSize, uint32_t codepoint);
    int atlasCount() const { return static_cast<int>(_atlases.size()); }
    size_t glyphCount() const { return _glyphs.size(); }
    void Clear();

private:
    struct Atlas {
        SDL_Texture* texture = nullptr;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    bool Place(int w, int h, int& atlasIndex, SDL_Rect& where);

    SDL_Renderer* _renderer;
    std::vector<Atlas> _atlases;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    uint32_t _fontGeneration = 0;
};
