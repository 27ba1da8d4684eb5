#pragma once
// Glyph images of one renderer, packed into a few atlas textures and keyed by face, pixel size and code
// point. A string costs one lookup per character and no texture of its own; the cache starts over when its
// atlases grow past a budget of pixels or the fonts change (checked at BeginFrame, never in the middle of a
// frame). Atlases are small pages added as glyphs come: a round's texts fill one, and a page costs the
// driver its whole size however empty it is.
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
    static constexpr int AtlasSize = 512;  // a page; a glyph larger than that gets a page its size
    static constexpr int MaxGlyphSize = 2048;
    static constexpr long MaxAtlasPixels = 6L * 1024 * 1024;

    explicit GlyphCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    void BeginFrame();
    // The glyph of `codepoint` in `face` at `pixelSize`; null when that face has no font.
    const Glyph* Get(FontFace face, int pixelSize, uint32_t codepoint);
    int atlasCount() const { return static_cast<int>(_atlases.size()); }
    long atlasPixels() const;
    size_t glyphCount() const { return _glyphs.size(); }
    // Counts every glyph added and every clear: what the atlases hold changed when it did.
    uint64_t changes() const { return _changes; }
    void Clear();

private:
    struct Atlas {
        SDL_Texture* texture = nullptr;
        int size = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    bool Place(int w, int h, int& atlasIndex, SDL_Rect& where);

    SDL_Renderer* _renderer;
    std::vector<Atlas> _atlases;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    uint32_t _fontGeneration = 0;
    uint64_t _changes = 0;
};
