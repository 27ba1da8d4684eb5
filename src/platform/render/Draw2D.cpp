#include "platform/render/Draw2D.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Draw2DTarget.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace {
RenderSystem* g_target = nullptr;

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

SDL_Vertex Vertex(Vector2 out, SDL_Color c, float u, float v) {
    return SDL_Vertex{SDL_FPoint{out.x, out.y}, c, SDL_FPoint{u, v}};
}

// Draws the scratch buffers and empties them.
void FlushScratch(SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
    auto& v = g_target->scratchVertices();
    auto& idx = g_target->scratchIndices();
    if (!idx.empty())
        g_target->ScreenGeometry(texture, blend, v.data(), static_cast<int>(v.size()), idx.data(),
                                 static_cast<int>(idx.size()));
    v.clear();
    idx.clear();
}

// Queues a quad given in output pixels: corners bottom-left, bottom-right, top-right, top-left.
void QueueQuad(const Vector2 p[4], SDL_Color c, const Vector2 uv[4]) {
    auto& v = g_target->scratchVertices();
    auto& idx = g_target->scratchIndices();
    int base = static_cast<int>(v.size());
    for (int i = 0; i < 4; ++i) v.push_back(Vertex(p[i], c, uv[i].x, uv[i].y));
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
}

// Next code point of a UTF-8 string; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xfffd;
    }
    uint32_t cp = c & (0x3fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xc0) != 0x80) {
            i += static_cast<size_t>(k);
            return 0xfffd;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

struct LineMetrics {
    int height = 0, skip = 0, ascent = 0;
    bool ok = false;
};
LineMetrics Metrics(bool bold, int px) {
    LineMetrics m;
    TTF_Font* f = Fonts::Get(bold ? FontFace::Bold : FontFace::Regular, px);
    if (!f) f = Fonts::Get(bold ? FontFace::JapaneseBold : FontFace::Japanese, px);
    if (!f) return m;
    m.height = TTF_FontHeight(f);
    m.skip = TTF_FontLineSkip(f);
    m.ascent = TTF_FontAscent(f);
    m.ok = true;
    return m;
}

int Advance(bool bold, int px, uint32_t cp) {
    TTF_Font* f = Fonts::Get(Fonts::FaceFor(bold, cp, px), px);
    int minx, maxx, miny, maxy, adv = 0;
    if (!f || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
    return adv;
}

// Width of the line starting at `i` (up to '\n' or the end), in pixels of a `px` font.
int LineWidth(const std::string& s, size_t i, bool bold, int px, GlyphCache* glyphs) {
    int w = 0;
    while (i < s.size() && s[i] != '\n') {
        uint32_t cp = NextCodepoint(s, i);
        if (cp == '\r') continue;
        if (glyphs) {
            if (const Glyph* g = glyphs->Get(Fonts::FaceFor(bold, cp, px), px, cp)) w += g->advance;
        } else {
            w += Advance(bold, px, cp);
        }
    }
    return w;
}

int FontPixels(float pixelSize, float scale) {
    float px = pixelSize * scale;
    if (!(px >= 1.0f)) return 0;
    return std::min(1023, static_cast<int>(std::lround(px)));
}
}  // namespace

namespace Draw2D {
void SetTarget(RenderSystem* target) { g_target = target; }
RenderSystem* Target() { return g_target; }

bool Active() { return g_target != nullptr; }

void FillRect(Rect r, Color c) { Image(r, nullptr, c); }

void Image(Rect r, const Texture* tex, Color tint, Rect uv) {
    if (!g_target || tint.a <= 0.0f || r.width == 0.0f || r.height == 0.0f) return;
    const Letterbox& lb = g_target->letterbox();
    const Vector2 p[4] = {lb.ToOutput({r.x, r.y}), lb.ToOutput({r.xMax(), r.y}),
                          lb.ToOutput({r.xMax(), r.yMax()}), lb.ToOutput({r.x, r.yMax()})};
    // uv has its origin at the texture's top-left, like a sprite's.
    const Vector2 t[4] = {
        {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
    SDL_Texture* gpu = g_target->GpuTexture(tex);
    if (tex && !gpu) return;  // an empty texture draws nothing
    FlushScratch(nullptr);
    if (!tex && g_target->FillAsRect(p, ToSdl(tint))) return;
    if (tex && g_target->software()) {
        // Upright images (the panels' rounded corners, icons) as scaled copies: several times cheaper than
        // the triangle blitter, the same pixels but for a few at the corners' edges.
        const SDL_Color c = ToSdl(tint);
        const SDL_Vertex v[4] = {Vertex(p[0], c, t[0].x, t[0].y), Vertex(p[1], c, t[1].x, t[1].y),
                                 Vertex(p[2], c, t[2].x, t[2].y), Vertex(p[3], c, t[3].x, t[3].y)};
        if (g_target->CopyAsRect(v, gpu, SDL_BLENDMODE_BLEND)) return;
    }
    QueueQuad(p, ToSdl(tint), t);
    // An opaque fill written over what lies below looks the same as blended onto it, and a GPU's
    // rasteriser may then drop what it hides instead of shading it and blending.
    FlushScratch(gpu, !tex && tint.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void RotatedImage(Vector2 center, Vector2 size, float degrees, const Texture* tex, Color tint) {
    if (!g_target || tint.a <= 0.0f) return;
    const Letterbox& lb = g_target->letterbox();
    float rad = degrees * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    Vector2 hx{size.x * 0.5f * cs, size.x * 0.5f * sn};   // half width along the turned x axis
    Vector2 hy{-size.y * 0.5f * sn, size.y * 0.5f * cs};  // half height along the turned y axis
    const Vector2 p[4] = {lb.ToOutput(center - hx - hy), lb.ToOutput(center + hx - hy),
                          lb.ToOutput(center + hx + hy), lb.ToOutput(center - hx + hy)};
    const Vector2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Texture* gpu = g_target->GpuTexture(tex);
    if (tex && !gpu) return;
    FlushScratch(nullptr);
    QueueQuad(p, ToSdl(tint), t);
    FlushScratch(gpu);
}

void Triangle(Vector2 a, Vector2 b, Vector2 c, Color col) {
    if (!g_target || col.a <= 0.0f) return;
    const Letterbox& lb = g_target->letterbox();
    SDL_Color sc = ToSdl(col);
    auto& v = g_target->scratchVertices();
    auto& idx = g_target->scratchIndices();
    FlushScratch(nullptr);
    for (Vector2 p : {a, b, c}) {
        idx.push_back(static_cast<int>(v.size()));
        v.push_back(Vertex(lb.ToOutput(p), sc, 0, 0));
    }
    FlushScratch(nullptr);
}

Vector2 MeasureText(const std::string& utf8, float pixelSize, bool bold) {
    // Measured with the font at the game's own pixel size, so layout never depends on the output.
    int px = FontPixels(pixelSize, 1.0f);
    if (px <= 0 || utf8.empty()) return {};
    LineMetrics m = Metrics(bold, px);
    if (!m.ok) return {};
    int widest = 0, lines = 0;
    for (size_t i = 0;;) {
        widest = std::max(widest, LineWidth(utf8, i, bold, px, nullptr));
        ++lines;
        size_t nl = utf8.find('\n', i);
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    return {static_cast<float>(widest), static_cast<float>(m.height + (lines - 1) * m.skip)};
}

Rect TextInk(const std::string& utf8, Rect box, float pixelSize, TextAlign align, bool bold) {
    const int px = FontPixels(pixelSize, 1.0f);
    if (px <= 0 || utf8.empty()) return {};
    const LineMetrics m = Metrics(bold, px);
    if (!m.ok) return {};
    int lines = 1;
    for (char ch : utf8) lines += ch == '\n';
    const float blockHeight = static_cast<float>(m.height + (lines - 1) * m.skip);
    // Placed as Text places them (y downwards from the box's top edge), with each glyph's own bounds.
    const int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    const float top = row == 0   ? 0.0f
                      : row == 1 ? (box.height - blockHeight) * 0.5f
                                 : box.height - blockHeight;
    float baseline = static_cast<float>(std::lround(box.yMax() - top)) - static_cast<float>(m.ascent);
    float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    bool any = false;
    size_t i = 0;
    for (int line = 0; line < lines; ++line) {
        const float width = static_cast<float>(LineWidth(utf8, i, bold, px, nullptr));
        const float left = box.x + (col == 0   ? 0.0f
                                    : col == 1 ? (box.width - width) * 0.5f
                                               : box.width - width);
        float pen = static_cast<float>(std::lround(left));
        while (i < utf8.size() && utf8[i] != '\n') {
            const uint32_t cp = NextCodepoint(utf8, i);
            if (cp == '\r') continue;
            TTF_Font* f = Fonts::Get(Fonts::FaceFor(bold, cp, px), px);
            int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
            if (!f || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
            if (maxx > minx && maxy > miny) {
                const float gx0 = pen + static_cast<float>(minx), gx1 = pen + static_cast<float>(maxx);
                const float gy0 = baseline + static_cast<float>(miny),
                            gy1 = baseline + static_cast<float>(maxy);
                x0 = any ? std::min(x0, gx0) : gx0;
                x1 = any ? std::max(x1, gx1) : gx1;
                y0 = any ? std::min(y0, gy0) : gy0;
                y1 = any ? std::max(y1, gy1) : gy1;
                any = true;
            }
            pen += static_cast<float>(adv);
        }
        if (i < utf8.size()) ++i;  // the '\n'
        baseline -= static_cast<float>(m.skip);
    }
    return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

void Text(const std::string& utf8, Rect box, float pixelSize, Color c, TextAlign align, bool bold,
          float rasterSize) {
    if (!g_target || utf8.empty() || c.a <= 0.0f) return;
    const Letterbox& lb = g_target->letterbox();
    const int exact = FontPixels(pixelSize, lb.scale);
    if (exact <= 0) return;
    int px = exact;
    float k = 1.0f;  // glyph pixels to output pixels
    if (rasterSize > 0.0f && rasterSize != pixelSize) {
        const int raster = FontPixels(rasterSize, lb.scale);
        if (raster > 0 && raster != exact) {
            px = raster;
            k = pixelSize * lb.scale / static_cast<float>(raster);
        }
    }
    LineMetrics m = Metrics(bold, px);
    if (!m.ok) return;  // no font: nothing drawn
    GlyphCache& glyphs = g_target->glyphs();

    int lines = 1;
    for (char ch : utf8) lines += ch == '\n';
    const float blockHeight = static_cast<float>(m.height + (lines - 1) * m.skip) * k;

    Vector2 topLeft = lb.ToOutput({box.x, box.yMax()});
    float boxW = box.width * lb.scale, boxH = box.height * lb.scale;
    int col = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(align) / 3;  // 0 upper, 1 middle, 2 lower
    float top = topLeft.y + (row == 0 ? 0.0f : row == 1 ? (boxH - blockHeight) * 0.5f : boxH - blockHeight);
    // Whole pixels at the glyphs' own size (k = 1), so they land pixel for pixel.
    float baseline = static_cast<float>(std::lround(top)) + static_cast<float>(m.ascent) * k;

    SDL_Color sc = ToSdl(c);
    FlushScratch(nullptr);
    size_t i = 0;
    for (int line = 0; line < lines; ++line) {
        const float width = static_cast<float>(LineWidth(utf8, i, bold, px, &glyphs)) * k;
        float left = topLeft.x + (col == 0 ? 0.0f : col == 1 ? (boxW - width) * 0.5f : boxW - width);
        float pen = static_cast<float>(std::lround(left));
        while (i < utf8.size() && utf8[i] != '\n') {
            uint32_t cp = NextCodepoint(utf8, i);
            if (cp == '\r') continue;
            const Glyph* g = glyphs.Get(Fonts::FaceFor(bold, cp, px), px, cp);
            if (!g) continue;
            if (g->atlas) {
                // A copy, never two textured triangles: the software renderer's triangles sample a texel
                // row and column short, which cut the bottom row off small glyphs. At its own size a glyph
                // lands pixel for pixel; scaled, its edges are rounded to whole pixels so every glyph
                // keeps all its rows.
                const float x0 = pen + static_cast<float>(g->offsetX) * k,
                            y0 = baseline + static_cast<float>(g->offsetY) * k;
                SDL_Rect dst{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), g->src.w,
                             g->src.h};
                if (k != 1.0f) {
                    dst.w = std::max(
                        1, static_cast<int>(std::lround(x0 + static_cast<float>(g->src.w) * k)) - dst.x);
                    dst.h = std::max(
                        1, static_cast<int>(std::lround(y0 + static_cast<float>(g->src.h) * k)) - dst.y);
                }
                SDL_ScaleMode scale = SDL_ScaleModeNearest;
                SDL_GetTextureScaleMode(g->atlas, &scale);
                g_target->ScreenCopy(g->atlas, g->src, dst, sc, SDL_BLENDMODE_BLEND, scale);
            }
            pen += static_cast<float>(g->advance) * k;
        }
        if (i < utf8.size()) ++i;  // the '\n'
        baseline += static_cast<float>(m.skip) * k;
    }
}

void SetClip(Rect r) {
    if (!g_target) return;
    const Letterbox& lb = g_target->letterbox();
    Vector2 tl = lb.ToOutput({r.x, r.yMax()});
    Vector2 br = lb.ToOutput({r.xMax(), r.y});
    SDL_Rect want{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), 0, 0};
    want.w = std::max(0, static_cast<int>(std::lround(br.x)) - want.x);
    want.h = std::max(0, static_cast<int>(std::lround(br.y)) - want.y);
    SDL_Rect screen = g_target->screenRect(), clip{};
    if (!SDL_IntersectRect(&want, &screen, &clip)) clip = SDL_Rect{screen.x, screen.y, 0, 0};
    if (clip.w == 0 || clip.h == 0) clip = SDL_Rect{-1, -1, 1, 1};  // clip everything, not nothing
    g_target->ScreenClip(&clip);
}

void ClearClip() {
    if (!g_target) return;
    SDL_Rect screen = g_target->screenRect();
    g_target->ScreenClip(&screen);
}

void BeginPicture(const void* owner) {
    if (g_target) g_target->BeginPicture(owner);
}
void EndPicture(const void* owner) {
    if (g_target) g_target->EndPicture(owner);
}
void BeginLive() {
    if (g_target) g_target->BeginLive();
}
void EndLive() {
    if (g_target) g_target->EndLive();
}
}  // namespace Draw2D
