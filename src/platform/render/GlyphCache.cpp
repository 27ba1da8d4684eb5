#include "platform/render/GlyphCache.h"

#include <algorithm>

GlyphCache::~GlyphCache() { Clear(); }

void GlyphCache::Clear() {
    for (auto& a : _atlases)
        if (a.texture) SDL_DestroyTexture(a.texture);
    _atlases.clear();
    _glyphs.clear();
    ++_changes;
}

long GlyphCache::atlasPixels() const {
    long pixels = 0;
    for (const auto& a : _atlases) pixels += static_cast<long>(a.size) * a.size;
    return pixels;
}

// A 512 page has 262144 pixels, so 24 pages exactly meet the budget and the 25th makes the next
// frame start over.
void GlyphCache::BeginFrame() {
    if (_fontGeneration != Fonts::generation() || atlasPixels() > MaxAtlasPixels) {
        Clear();
        _fontGeneration = Fonts::generation();
    }
}

bool GlyphCache::Place(int w, int h, int& atlasIndex, SDL_Rect& where) {
    constexpr int pad = 1;
    // The padding counts towards the limit: 2047 pixels is the longest side accepted.
    if (w + pad > MaxGlyphSize || h + pad > MaxGlyphSize) return false;
    // The first pass tries the newest page, the second the page just added. Earlier pages are not
    // searched again.
    for (int pass = 0; pass < 2; ++pass) {
        if (!_atlases.empty()) {
            Atlas& a = _atlases.back();
            // Glyphs 20 wide take 21 with padding: 24 of them reach 504 on a 512 page, and the
            // next would need 525, so it opens a new shelf below the tallest glyph of this one.
            if (a.shelfX + w + pad > a.size) {  // next shelf
                a.shelfY += a.shelfHeight + pad;
                a.shelfX = 0;
                a.shelfHeight = 0;
            }
            if (a.shelfX + w + pad <= a.size && a.shelfY + h + pad <= a.size) {
                where = {a.shelfX, a.shelfY, w, h};
                a.shelfX += w + pad;
                a.shelfHeight = std::max(a.shelfHeight, h);
                atlasIndex = static_cast<int>(_atlases.size()) - 1;
                return true;
            }
        }
        int size = AtlasSize;
        while (size < w + pad || size < h + pad) size *= 2;
        SDL_Texture* t =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
        if (!t) return false;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);  // glyphs are drawn pixel for pixel
        _atlases.push_back(Atlas{t, size, 0, 0, 0});
    }
    return false;
}

const Glyph* GlyphCache::Get(FontFace face, int pixelSize, uint32_t codepoint) {
    pixelSize = std::clamp(pixelSize, 1, 1023);
    uint64_t key = (static_cast<uint64_t>(face) << 40) | (static_cast<uint64_t>(pixelSize) << 24) |
                   (codepoint & 0xffffffu);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return &it->second;
    TTF_Font* font = Fonts::Get(face, pixelSize);
    if (!font) return nullptr;

    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (s && s->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // Crop to the inked pixels: the surface spans the whole line height.
        SDL_LockSurface(s);
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        }
        int atlasIndex = 0;
        SDL_Rect where{};
        if (x1 >= x0 && Place(x1 - x0 + 1, y1 - y0 + 1, atlasIndex, where)) {
            const uint8_t* first = static_cast<const uint8_t*>(s->pixels) + y0 * s->pitch + x0 * 4;
            SDL_UpdateTexture(_atlases[static_cast<size_t>(atlasIndex)].texture, &where, first, s->pitch);
            g.atlas = _atlases[static_cast<size_t>(atlasIndex)].texture;
            g.src = where;
            // The rendered image starts at the pen plus the glyph's left bearing when that is negative.
            g.offsetX = std::min(0, minx) + x0;
            g.offsetY = y0 - TTF_FontAscent(font);
        }
        SDL_UnlockSurface(s);
    }
    if (s) SDL_FreeSurface(s);
    ++_changes;
    return &_glyphs.emplace(key, g).first->second;
}
