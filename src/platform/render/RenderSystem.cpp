#include "platform/render/RenderSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/app/Screen.h"
#include "platform/io/OutputFile.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Draw2DTarget.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace {
// Intensity scales the colour but not the alpha, so light cannot change how transparent a face is.
// Clamping follows the multiplication: 0.8 lit at 1.5 gives 1.2 and ends at 255 instead of
// wrapping round in a byte.
SDL_Color ToSdl(Color c, float intensity) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return SDL_Color{ch(c.r * intensity), ch(c.g * intensity), ch(c.b * intensity), ch(c.a)};
}

struct ClipVertex {
    Vector3 p;  // view space
    Color c;
    Vector2 uv;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    return {a.p + (b.p - a.p) * t, a.c + (b.c - a.c) * t, a.uv + (b.uv - a.uv) * t};
}

// Cube faces: outward normal, then the right and up axes as seen from outside.
struct CubeFace {
    Vector3 n, right, up;
};
constexpr CubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front (towards a default camera)
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
};
constexpr Vector2 kQuadUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // bl, br, tr, tl; texture origin top-left

// Normal transform: the inverse-transpose of the model matrix, so scaled objects light correctly.
Vector3 TransformNormal(const Matrix4& inverseModel, Vector3 n) {
    // Row and column are swapped in the reads, which multiplies by the transpose without building
    // it. For a cube stretched to twice its width, the x part of a slanted normal is halved, as
    // the flatter slope needs. The length is lost on the way, hence the normalising.
    return Vector3{inverseModel.at(0, 0) * n.x + inverseModel.at(1, 0) * n.y + inverseModel.at(2, 0) * n.z,
                   inverseModel.at(0, 1) * n.x + inverseModel.at(1, 1) * n.y + inverseModel.at(2, 1) * n.z,
                   inverseModel.at(0, 2) * n.x + inverseModel.at(1, 2) * n.y + inverseModel.at(2, 2) * n.z}
        .Normalized();
}

// Rows of the still layer drawn again as one piece; the supersampled band is the layer's only scratch.
constexpr int BandRows = 128;
// How far past its vertices a face may touch pixels (rasterising at half-pixel precision, filtering down).
constexpr float FaceMargin = 1.5f;
// How close a face drawn on its own may come to a face in the picture painted after it: faces that
// overlap are painted in order; faces that only meet at an edge keep their own edges.
constexpr float OrderMargin = 0.5f;
// Side, in output pixels, of the grid cells with which SplitStillFaces rules out most overlaps
// before it compares polygons.
constexpr int TileSize = 16;
// Images at least this large (output pixels) go out as copies on the software renderer.
constexpr float LargeSprite = 1024.0f;

// The comparisons are strict, so rectangles that only share an edge do not overlap: 0..10 and
// 10..20 are apart.
bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_FRect Grown(const SDL_FRect& b, float by) {
    return SDL_FRect{b.x - by, b.y - by, b.w + 2 * by, b.h + 2 * by};
}

// Whether two convex polygons (output pixels) come within `margin` of each other: no edge of either
// separates them by more.
bool PolygonsTouch(const SDL_Vertex* a, int na, const SDL_Vertex* b, int nb, float margin) {
    // Projects both polygons onto the normal of each edge of p and looks for a gap. For convex
    // shapes, a gap along one such direction proves them apart.
    auto separates = [&](const SDL_Vertex* p, int np) {
        for (int i = 0; i < np; ++i) {
            const SDL_FPoint& u = p[i].position;
            const SDL_FPoint& v = p[(i + 1) % np].position;
            const float nx = v.y - u.y, ny = u.x - v.x;
            const float len = std::sqrt(nx * nx + ny * ny);
            // An edge without length has no normal; near clipping or a tiny face can produce one.
            if (len < 1e-6f) continue;
            float a0 = INFINITY, a1 = -INFINITY, b0 = INFINITY, b1 = -INFINITY;
            for (int k = 0; k < na; ++k) {
                const float d = (a[k].position.x * nx + a[k].position.y * ny) / len;
                a0 = std::min(a0, d);
                a1 = std::max(a1, d);
            }
            for (int k = 0; k < nb; ++k) {
                const float d = (b[k].position.x * nx + b[k].position.y * ny) / len;
                b0 = std::min(b0, d);
                b1 = std::max(b1, d);
            }
            // Distances are in pixels because d was divided by the normal's length. With a margin
            // of 0.5, a gap of 0.4 still counts as touching and one of 0.6 as apart.
            if (a1 + margin < b0 || b1 + margin < a0) return true;
        }
        return false;
    };
    // The edges of both are needed: a corner pointing at a side may show its gap only along the
    // normal of that side, which belongs to the other polygon.
    return !separates(a, na) && !separates(b, nb);
}

uint64_t Mix(uint64_t h, uint32_t word) { return (h ^ word) * 0x100000001b3ull; }

// Hashes the raw words of the vertices together with count and blend mode. Equal hashes only
// suggest equal faces; FindDirtyBands compares the bytes before it believes them.
uint64_t HashFace(const SDL_Vertex* v, int count, SDL_BlendMode blend) {
    uint64_t h =
        Mix(0xcbf29ce484222325ull, static_cast<uint32_t>(count) * 64u + static_cast<uint32_t>(blend));
    static_assert(sizeof(SDL_Vertex) % 4 == 0);
    uint32_t words[sizeof(SDL_Vertex) / 4];
    for (int i = 0; i < count; ++i) {
        std::memcpy(words, v + i, sizeof words);
        for (uint32_t w : words) h = Mix(h, w);
    }
    return h;
}

bool SameVertices(const SDL_Vertex* a, const SDL_Vertex* b, int count) {
    // Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 differ here. Such a
    // difference costs a repaint and cannot leave an old picture standing.
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(SDL_Vertex)) == 0;
}

// Determinant of the upper left 3 x 3 part, so translation plays no role. It is zero when an
// object is flattened along some axis, and the matrix then has no inverse for the normals.
float Determinant3(const Matrix4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}
}  // namespace

RenderSystem::RenderSystem(SDL_Renderer* renderer) : _renderer(renderer), _glyphs(renderer) {
    _vertices.reserve(4096);
    _indices.reserve(6144);
    _faces.reserve(1024);
    _faceOrder.reserve(1024);
    _draw2dVertices.reserve(1024);
    _draw2dIndices.reserve(1536);
    SDL_RendererInfo info{};
    // This flag opens the rectangle paths, FillAsRect and CopyAsRect, and selects the pixel format
    // of the layer's textures.
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The software renderer fills spans for a rectangle instead of rasterising triangles (the board's
// bands, panels and the cubes' faces towards the camera cost several times less). The pixels are those
// the triangles cover: corners at the rasteriser's half-pixel precision, a pixel taken when its centre
// is inside.
namespace {
// The pixels two triangles making the axis-aligned rectangle `p` cover; false when `p` is no such
// rectangle.
bool CoveredRect(const Vector2 p[4], SDL_Rect* r) {
    // The corners must run round the rectangle with 0 to 1 as a horizontal edge. Equality is
    // exact: a rectangle turned by the slightest angle goes to the triangles.
    if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[3].x || p[1].x != p[2].x) return false;
    // First pixel whose centre is not before v, once v is cut to half pixels: 10.3 and 10.6 both
    // give 10, 11.0 gives 11. The same rule serves the left and right edges, the right one being
    // exclusive, so rectangles sharing an edge neither overlap nor leave a gap.
    auto edge = [](float v) {
        const float half = std::trunc(v * 2.0f);
        return static_cast<int>(std::ceil((half - 1.0f) * 0.5f));
    };
    const int x0 = edge(std::min(p[0].x, p[1].x)), x1 = edge(std::max(p[0].x, p[1].x));
    const int y0 = edge(std::min(p[0].y, p[2].y)), y1 = edge(std::max(p[0].y, p[2].y));
    *r = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return true;
}
}  // namespace

bool RenderSystem::FillAsRect(const Vector2 p[4], SDL_Color c) {
    if (!_software) return false;
    SDL_Rect r{};
    if (!CoveredRect(p, &r)) return false;
    if (r.w <= 0 || r.h <= 0) return true;
    ScreenFill(r, c);
    return true;
}

RenderSystem::~RenderSystem() {
    if (Draw2D::Target() == this) Draw2D::SetTarget(nullptr);
    DropTextures();
    if (_backdrop.texture) SDL_DestroyTexture(_backdrop.texture);
    if (_backdrop.column) SDL_DestroyTexture(_backdrop.column);
    if (_layer.picture) SDL_DestroyTexture(_layer.picture);
    if (_layer.scratch) SDL_DestroyTexture(_layer.scratch);
    for (auto& [owner, picture] : _pictures)
        if (picture.texture) SDL_DestroyTexture(picture.texture);
}

void RenderSystem::SetStillLayer(bool on, int supersample) {
    _layerOn = on;
    _supersample = std::clamp(supersample, 1, 4);
    // The next frame repaints the whole picture, since the one held may have been drawn at another
    // scale.
    _layer.valid = false;
}

void RenderSystem::DropTextures() {
    ++_textureChanges;
    for (auto& [tex, cached] : _textures)
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    _textures.clear();
}

SDL_Texture* RenderSystem::GpuTexture(const Texture* t) {
    if (!t || t->width <= 0 || t->height <= 0) return nullptr;
    if (_textureGeneration != Textures::generation()) {
        DropTextures();
        _textureGeneration = Textures::generation();
    }
    CachedTexture& c = _textures[t];
    if (c.texture && c.revision == t->revision) return c.texture;
    ++_textureChanges;
    if (c.texture && (c.width != t->width || c.height != t->height)) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
    }
    // SDL's software triangle blitter samples a texture two texels wide or high wrongly (all from the
    // first texel); such tiny textures go up with every texel repeated, which looks the same.
    int fx = t->width < 4 ? (4 + t->width - 1) / t->width : 1;
    int fy = t->height < 4 ? (4 + t->height - 1) / t->height : 1;
    int gw = t->width * fx, gh = t->height * fy;
    if (!c.texture) {
        c.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, gw, gh);
        if (!c.texture) return nullptr;
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeLinear);
        c.width = t->width;
        c.height = t->height;
    }
    if (t->pixels.size() >= static_cast<size_t>(t->width) * static_cast<size_t>(t->height)) {
        if (fx == 1 && fy == 1) {
            SDL_UpdateTexture(c.texture, nullptr, t->pixels.data(), t->width * 4);
        } else {
            std::vector<uint32_t> big(static_cast<size_t>(gw) * static_cast<size_t>(gh));
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x)
                    big[static_cast<size_t>(y * gw + x)] =
                        t->pixels[static_cast<size_t>((y / fy) * t->width + x / fx)];
            SDL_UpdateTexture(c.texture, nullptr, big.data(), gw * 4);
        }
    }
    c.revision = t->revision;
    c.opaque = std::all_of(t->pixels.begin(), t->pixels.end(), [](uint32_t p) { return (p >> 24) == 0xffu; });
    return c.texture;
}

void RenderSystem::UpdateLetterbox() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _letterbox = Letterbox::Fit(Screen::width(), Screen::height(), w, h);
}

// Rounds the edges and takes the size from them. With x 10.4 and width 100.4 the right edge is
// 110.8, so the rectangle runs from 10 to 111; rounding the width by itself would end it at 110.
SDL_Rect RenderSystem::screenRect() const {
    int x0 = static_cast<int>(std::lround(_letterbox.x));
    int y0 = static_cast<int>(std::lround(_letterbox.y));
    int x1 = static_cast<int>(std::lround(_letterbox.x + _letterbox.width()));
    int y1 = static_cast<int>(std::lround(_letterbox.y + _letterbox.height()));
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

void RenderSystem::Render() {
    UpdateLetterbox();
    _glyphs.BeginFrame();

    // Cameras of every loaded scene, in increasing depth (ties: scene order).
    _cameras.clear();
    for (int si = 0; si < SceneManager::SceneCount(); ++si)
        for (auto& o : SceneManager::SceneAt(si)->objects()) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isActiveAndEnabled())
                    _cameras.push_back(cam);
        }
    // A stable insertion sort: a camera or two, and unlike std::stable_sort no buffer every frame.
    for (size_t i = 1; i < _cameras.size(); ++i) {
        Camera* c = _cameras[i];
        size_t j = i;
        for (; j > 0 && _cameras[j - 1]->depth > c->depth; --j) _cameras[j] = _cameras[j - 1];
        _cameras[j] = c;
    }

    SDL_Rect screen = screenRect();
    CollectDrawables();
    FindCover(screen);  // a face or fill that would be clipped to nothing is not drawn
    for (size_t i = 0; i < _cameras.size(); ++i) {
        Camera* cam = _cameras[i];
        _trackStill = i == 0 && _layerOn;
        CollectFaces(*cam);
        _trackStill = false;
        // The first camera's clear, fill and far backdrop come as one copy while they stay the same; with
        // the still meshes over them when the still layer holds any.
        size_t drawn = 0;
        if (i == 0 && DrawStillLayer(*cam, screen, &drawn)) {
            SDL_RenderSetClipRect(_renderer, &_worldClip);
            if (_worldShows) DrawFaces(drawn, true);
            continue;
        }
        if (i == 0 && DrawBackdrop(*cam, screen)) {
            drawn = 1;
        } else {
            if (i == 0) ClearOutput();
            SDL_RenderSetClipRect(_renderer, &_worldClip);
            if (cam->clearBackground && _worldShows) FillScreen(*cam, screen);
        }
        SDL_RenderSetClipRect(_renderer, &_worldClip);
        if (_worldShows) DrawFaces(drawn, false);
    }
    if (_cameras.empty()) ClearOutput();

    BeginScreenSpace();
    _coverKnown = true;
    for (auto& [order, index] : _drawableOrder) {
        ScreenDrawable* d = _drawables[static_cast<size_t>(index)];
        // An earlier DrawScreen may have switched this one off.
        if (d->isActiveAndEnabled()) d->DrawScreen();
    }
    EndScreenSpace();
    _coverKnown = false;
    SDL_RenderSetClipRect(_renderer, nullptr);
}

void RenderSystem::CollectDrawables() {
    _drawables.clear();
    _drawableOrder.clear();
    for (int si = 0; si < SceneManager::SceneCount(); ++si)
        for (auto& o : SceneManager::SceneAt(si)->objects()) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* d = dynamic_cast<ScreenDrawable*>(c.get()); d && d->isActiveAndEnabled()) {
                    // Pairs sort by draw order and then by index, so equal orders keep their scene
                    // order without a stable sort: (5,0), (2,1), (5,2) becomes (2,1), (5,0),
                    // (5,2).
                    _drawableOrder.emplace_back(d->drawOrder, static_cast<int>(_drawables.size()));
                    _drawables.push_back(d);
                }
        }
    std::sort(_drawableOrder.begin(), _drawableOrder.end());
}

// Works out which output pixels the opaque screen drawables leave to the world. _visible starts as
// the whole output and loses each promised rectangle; _worldClip is the bounding box of what
// remains inside the screen. The box may hold covered pixels too: they are painted and then
// hidden.
void RenderSystem::FindCover(const SDL_Rect& screen) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _visible.assign(1, SDL_Rect{0, 0, std::max(0, w), std::max(0, h)});
    // Only the drawables drawn first are asked: none of them can be switched off before its turn by a
    // DrawScreen that promised nothing.
    bool room = _coverOn;
    for (size_t k = 0; room && k < _drawableOrder.size(); ++k) {
        Rect rects[ScreenDrawable::MaxCover];
        const int n = std::min(_drawables[static_cast<size_t>(_drawableOrder[k].second)]->OpaqueCover(rects),
                               ScreenDrawable::MaxCover);
        if (n <= 0) break;
        for (int r = 0; r < n && room; ++r) {
            // The whole pixels inside the rectangle: every rasteriser paints those, the software one's
            // rectangle fill included. The screen pass is clipped to the screen.
            const Vector2 a = _letterbox.ToOutput({rects[r].x, rects[r].y}),
                          b = _letterbox.ToOutput({rects[r].xMax(), rects[r].yMax()});
            // Rounded inwards, so a pixel covered only in part still gets its world: 10.2 to 20.7
            // gives the pixels 11 to 19.
            const int x0 = static_cast<int>(std::ceil(std::min(a.x, b.x))),
                      x1 = static_cast<int>(std::floor(std::max(a.x, b.x)));
            const int y0 = static_cast<int>(std::ceil(std::min(a.y, b.y))),
                      y1 = static_cast<int>(std::floor(std::max(a.y, b.y)));
            const SDL_Rect want{x0, y0, x1 - x0, y1 - y0};
            SDL_Rect cover{};
            if (want.w > 0 && want.h > 0 && SDL_IntersectRect(&want, &screen, &cover)) room = Uncover(cover);
        }
    }
    int64_t shown = 0;
    int cx0 = INT_MAX, cy0 = INT_MAX, cx1 = INT_MIN, cy1 = INT_MIN;
    for (const SDL_Rect& v : _visible) {
        // The rectangles in _visible do not overlap, so their areas can simply be added.
        shown += static_cast<int64_t>(v.w) * v.h;
        SDL_Rect in{};
        if (!SDL_IntersectRect(&v, &screen, &in)) continue;
        cx0 = std::min(cx0, in.x);
        cy0 = std::min(cy0, in.y);
        cx1 = std::max(cx1, in.x + in.w);
        cy1 = std::max(cy1, in.y + in.h);
    }
    _layerStats.covered = static_cast<int64_t>(std::max(0, w)) * std::max(0, h) - shown;
    // An empty clip rectangle would turn clipping off: one outside the output clips everything.
    _worldShows = cx0 < cx1 && cy0 < cy1;
    _worldClip = _worldShows ? SDL_Rect{cx0, cy0, cx1 - cx0, cy1 - cy0} : SDL_Rect{-1, -1, 1, 1};
}

// Cuts the rectangle c out of each visible piece, leaving up to four parts; a piece wholly inside
// c leaves none. From 100 x 100, a cover 50 x 40 at (20,30) leaves 100 x 30 above, 100 x 30 below,
// 20 x 40 to the left and 30 x 40 to the right. The parts never overlap each other.
bool RenderSystem::Uncover(const SDL_Rect& c) {
    constexpr size_t MaxPieces = 16;  // more would cost more calls than the fill they save
    _uncovered.clear();
    for (const SDL_Rect& v : _visible) {
        SDL_Rect in{};
        if (!SDL_IntersectRect(&v, &c, &in)) {
            _uncovered.push_back(v);
            continue;
        }
        // Above and below the cover across the piece; beside it at its height.
        const SDL_Rect around[4] = {{v.x, v.y, v.w, in.y - v.y},
                                    {v.x, in.y + in.h, v.w, v.y + v.h - in.y - in.h},
                                    {v.x, in.y, in.x - v.x, in.h},
                                    {in.x + in.w, in.y, v.x + v.w - in.x - in.w, in.h}};
        for (const SDL_Rect& a : around)
            if (a.w > 0 && a.h > 0) _uncovered.push_back(a);
    }
    // Leaves _visible as it was, which only means that some hidden pixels are painted.
    if (_uncovered.size() > MaxPieces) return false;
    _visible.swap(_uncovered);
    return true;
}

// Source and target rectangles are the same, so the texture must have the output's size. Clipping
// is off afterwards, and callers that go on drawing set their own.
void RenderSystem::CopyVisible(SDL_Texture* texture) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    for (const SDL_Rect& v : _visible) SDL_RenderCopy(_renderer, texture, &v, &v);
}

// The black remains visible beside the screen rectangle, as FillScreen paints only inside that.
// Clipping is left off for the caller to set.
void RenderSystem::ClearOutput() {
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
}

void RenderSystem::FillScreen(const Camera& cam, const SDL_Rect& screen) {
    SDL_Color bg = ToSdl(cam.backgroundColor, 1.0f);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    // Alpha is written as 255 whatever the camera's colour holds: the fill replaces and does not
    // blend.
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(_renderer, &screen);
}

bool RenderSystem::DrawBackdrop(const Camera& cam, const SDL_Rect& screen) {
    if (!UpdateBackdrop(cam, screen)) return false;
    SDL_RenderSetClipRect(_renderer, nullptr);
    for (const SDL_Rect& v : _visible) CopyBackdrop(v, v);
    return true;
}

void RenderSystem::DrawBackdropFace(const Face& f) {
    int indices[9];
    int count = 0;
    for (int k = 1; k + 1 < f.vertexCount && count + 3 <= 9; ++k) {
        indices[count++] = 0;
        indices[count++] = k;
        indices[count++] = k + 1;
    }
    SDL_SetRenderDrawBlendMode(_renderer, f.blend);
    SDL_RenderGeometry(_renderer, nullptr, _vertices.data() + f.firstVertex, f.vertexCount, indices, count);
}

// The software rasteriser interpolates colours exactly, in integers, between corners it rounds to its
// grid. When those corners make an upright rectangle with one colour along its bottom edge and one along
// its top (a vertical gradient), every pixel of a row comes out in one colour, in either triangle: the
// rectangle's width is a common factor of the weights and cancels exactly. One column rasterised as
// usual then tells the colour of every row, and the backdrop is that column stretched across, instead of
// a million pixels of triangles.
bool RenderSystem::ReadBackdropRows(const Camera& cam, const SDL_Rect& screen, const Face& f) {
    if (!_software || !_backdropByRows || f.vertexCount != 4 || f.texture || screen.w <= 0 || screen.h <= 0)
        return false;
    const SDL_Vertex* v = _vertices.data() + f.firstVertex;
    // The corners on a grid of sixteenths, truncated: equal there, they are equal on the rasteriser's
    // coarser one (whole or half pixels) too.
    int x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        const SDL_FPoint& p = v[k].position;
        if (!(std::fabs(p.x) < 1e7f && std::fabs(p.y) < 1e7f)) return false;
        x[k] = static_cast<int>(p.x * 16.0f);
        y[k] = static_cast<int>(p.y * 16.0f);
    }
    auto same = [](const SDL_Color& a, const SDL_Color& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Corners bottom-left, bottom-right, top-right, top-left, drawn as the triangles (0, 1, 2) and
    // (0, 2, 3): each has its two corners of one colour on one row.
    if (y[0] != y[1] || y[2] != y[3] || x[0] != x[3] || x[1] != x[2] || !same(v[0].color, v[1].color) ||
        !same(v[2].color, v[3].color))
        return false;
    // Every column of the screen well inside the rectangle, so a row is one colour all across it.
    const float left = std::min(v[0].position.x, v[1].position.x),
                right = std::max(v[0].position.x, v[1].position.x);
    if (left > static_cast<float>(screen.x - 1) || right < static_cast<float>(screen.x + screen.w + 1))
        return false;
    const SDL_Rect column{screen.x, screen.y, 1, screen.h};
    SDL_RenderSetClipRect(_renderer, &column);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    const SDL_Color fill = cam.clearBackground ? ToSdl(cam.backgroundColor, 1.0f) : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawColor(_renderer, fill.r, fill.g, fill.b, 255);
    SDL_RenderFillRect(_renderer, &column);
    DrawBackdropFace(f);
    SDL_RenderSetClipRect(_renderer, nullptr);
    // The column of the whole output: black above and below the screen.
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    Backdrop& b = _backdrop;
    b.rows.assign(static_cast<size_t>(height), 0u);
    if (screen.y < 0 || screen.y + screen.h > height ||
        SDL_RenderReadPixels(_renderer, &column, SDL_PIXELFORMAT_RGB888, b.rows.data() + screen.y, 4) != 0)
        return false;
    if (b.column && b.columnHeight != height) {
        SDL_DestroyTexture(b.column);
        b.column = nullptr;
    }
    if (!b.column) {
        b.column = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, 1, height);
        if (!b.column) return false;
        SDL_SetTextureBlendMode(b.column, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(b.column, SDL_ScaleModeNearest);
        b.columnHeight = height;
    }
    return SDL_UpdateTexture(b.column, nullptr, b.rows.data(), 4) == 0;
}

void RenderSystem::CopyBackdrop(const SDL_Rect& src, const SDL_Rect& dst) {
    const Backdrop& b = _backdrop;
    if (!b.byRows) {
        SDL_RenderCopy(_renderer, b.texture, &src, &dst);
        return;
    }
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    // The columns of `dst` whose pixels a copy would take from the screen's columns (nearest, as SDL
    // stretches): the column stretched across them, the rows scaled as the copy scales them; black beside
    // them, as the clear left it.
    auto from = [&](int i) {
        const int64_t step = (static_cast<int64_t>(src.w) << 16) / dst.w;
        return src.x + static_cast<int>((step / 2 + step * i) >> 16);
    };
    int c0 = 0;
    while (c0 < dst.w && from(c0) < b.screen.x) ++c0;
    int c1 = c0;
    while (c1 < dst.w && from(c1) < b.screen.x + b.screen.w) ++c1;
    if (c0 < c1) {
        const SDL_Rect s{0, src.y, 1, src.h}, d{dst.x + c0, dst.y, c1 - c0, dst.h};
        SDL_RenderCopy(_renderer, b.column, &s, &d);
    }
    if (c0 > 0 || c1 < dst.w) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        const SDL_Rect left{dst.x, dst.y, c0, dst.h}, right{dst.x + c1, dst.y, dst.w - c1, dst.h};
        if (left.w > 0) SDL_RenderFillRect(_renderer, &left);
        if (right.w > 0) SDL_RenderFillRect(_renderer, &right);
    }
}

bool RenderSystem::UpdateBackdrop(const Camera& cam, const SDL_Rect& screen) {
    if (_faceOrder.empty()) return false;
    const Face& f = _faces[static_cast<size_t>(_faceOrder[0])];
    if (!f.backdrop || f.texture || !SDL_RenderTargetSupported(_renderer)) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    Backdrop& b = _backdrop;
    const SDL_Vertex* v = _vertices.data() + f.firstVertex;
    const size_t n = static_cast<size_t>(f.vertexCount);
    const SDL_Color fill = cam.clearBackground ? ToSdl(cam.backgroundColor, 1.0f) : SDL_Color{0, 0, 0, 0};
    const bool same = b.texture && b.width == w && b.height == h &&
                      std::memcmp(&b.screen, &screen, sizeof screen) == 0 &&
                      std::memcmp(&b.fill, &fill, sizeof fill) == 0 && b.fillOn == cam.clearBackground &&
                      b.blend == f.blend && b.vertices.size() == n &&
                      std::memcmp(b.vertices.data(), v, n * sizeof(SDL_Vertex)) == 0;
    if (!same) {
        if (b.texture && (b.width != w || b.height != h)) {
            SDL_DestroyTexture(b.texture);
            b.texture = nullptr;
        }
        if (!b.texture) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(_renderer, &info);
            // The software renderer's own surface format, so the copy is the very pixels it would draw.
            const Uint32 format =
                (info.flags & SDL_RENDERER_SOFTWARE) ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
            b.texture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
            if (!b.texture) return false;
            SDL_SetTextureBlendMode(b.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(b.texture, SDL_ScaleModeNearest);
            b.width = w;
            b.height = h;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
        if (SDL_SetRenderTarget(_renderer, b.texture) != 0) return false;
        b.byRows = ReadBackdropRows(cam, screen, f);
        _layerStats.rowBackdrops += b.byRows;
        if (!b.byRows) {
            ClearOutput();
            SDL_RenderSetClipRect(_renderer, &screen);
            if (cam.clearBackground) FillScreen(cam, screen);
            DrawBackdropFace(f);
        }
        SDL_SetRenderTarget(_renderer, previous);
        b.vertices.assign(v, v + n);
        b.screen = screen;
        b.fill = fill;
        b.fillOn = cam.clearBackground;
        b.blend = f.blend;
        ++_backdropRevision;
    }
    return true;
}

int RenderSystem::Around(const SDL_Rect& outer, const SDL_Rect& inner, SDL_Rect* pieces) {
    if (inner.w <= 0 || inner.h <= 0) {
        pieces[0] = outer;
        return outer.w > 0 && outer.h > 0 ? 1 : 0;
    }
    // Above and below the inner one across the outer one; beside it at its height.
    const SDL_Rect all[4] = {{outer.x, outer.y, outer.w, inner.y - outer.y},
                             {outer.x, inner.y + inner.h, outer.w, outer.y + outer.h - inner.y - inner.h},
                             {outer.x, inner.y, inner.x - outer.x, inner.h},
                             {inner.x + inner.w, inner.y, outer.x + outer.w - inner.x - inner.w, inner.h}};
    int n = 0;
    for (const SDL_Rect& a : all)
        if (a.w > 0 && a.h > 0) pieces[n++] = a;
    return n;
}

void RenderSystem::PaintBehind(const Camera& cam, const SDL_Rect& screen, bool backdrop, const SDL_Rect& r) {
    if (backdrop) {
        CopyBackdrop(r, r);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(_renderer, &r);
    SDL_Rect in{};
    if (cam.clearBackground && SDL_IntersectRect(&r, &screen, &in)) {
        const SDL_Color fill = ToSdl(cam.backgroundColor, 1.0f);
        SDL_SetRenderDrawColor(_renderer, fill.r, fill.g, fill.b, 255);
        SDL_RenderFillRect(_renderer, &in);
    }
}

bool RenderSystem::DrawStillLayer(const Camera& cam, const SDL_Rect& screen, size_t* drawn) {
    if (!_layerOn || !SDL_RenderTargetSupported(_renderer)) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    const bool backdrop = UpdateBackdrop(cam, screen);
    const bool skyHeld = _backdropRevision == _backdropSeen;
    _backdropSeen = _backdropRevision;
    const size_t from = backdrop ? 1 : 0;
    // Over a ground the picture is the ground and the still faces over it alone: smaller to copy, and
    // what lies behind the ground (the sky) shows only in the picture's rim around the ground's inside,
    // which alone is drawn again when the sky changes.
    SDL_Rect inner{0, 0, w, h};
    const size_t ground = FindGround(from, w, h, &inner);
    SDL_Rect rect = ground == SIZE_MAX ? inner : PictureAround(from, ground, inner, w, h);
    bool grounded = ground != SIZE_MAX && SplitStillFaces(from, w, h, ground, rect);
    if (!grounded) {
        // A sky that changes (the last seconds' pulse) would mean the whole picture again every frame:
        // such frames are drawn directly, and the picture waits for a sky that holds.
        if (backdrop && !skyHeld) return false;
        rect = inner = SDL_Rect{0, 0, w, h};
        SplitStillFaces(from, w, h, SIZE_MAX, rect);
    }
    if (_layerStats.stillFaces == 0) return false;  // nothing to gain: every face on its own

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    int scale = _supersample;
    while (scale > 1 && ((info.max_texture_width && scale * w > info.max_texture_width) ||
                         (info.max_texture_height && scale * BandRows > info.max_texture_height)))
        --scale;
    Layer& L = _layer;
    if (L.picture && (L.width != w || L.height != h)) {
        SDL_DestroyTexture(L.picture);
        L.picture = nullptr;
    }
    if (L.scratch && (L.width != w || L.scale != scale || scale == 1)) {
        SDL_DestroyTexture(L.scratch);
        L.scratch = nullptr;
    }
    // The software renderer's own surface format, so a copy is the very pixels it would draw.
    const Uint32 format = _software ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (!L.picture) {
        L.valid = false;
        L.picture = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!L.picture) return false;
        SDL_SetTextureBlendMode(L.picture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(L.picture, SDL_ScaleModeNearest);
    }
    if (scale > 1 && !L.scratch) {
        L.scratch =
            SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, w * scale, BandRows * scale);
        if (!L.scratch) scale = 1;
        if (L.scratch) {
            SDL_SetTextureBlendMode(L.scratch, SDL_BLENDMODE_NONE);
            // Filtering a picture twice as large down by half averages each 2 x 2 block.
            SDL_SetTextureScaleMode(L.scratch, SDL_ScaleModeLinear);
        }
    }
    const SDL_Color fill = cam.clearBackground ? ToSdl(cam.backgroundColor, 1.0f) : SDL_Color{0, 0, 0, 0};
    // What lies behind the faces: over a ground it shows in the picture's rim alone.
    const bool sameBehind = L.backdrop == backdrop &&
                            (!backdrop || L.backdropRevision == _backdropRevision) &&
                            std::memcmp(&L.fill, &fill, sizeof fill) == 0 && L.fillOn == cam.clearBackground;
    const bool sameArea = L.grounded == grounded && std::memcmp(&L.rect, &rect, sizeof rect) == 0 &&
                          std::memcmp(&L.inner, &inner, sizeof inner) == 0;
    const bool sameBase = L.valid && L.width == w && L.height == h && L.scale == scale && sameArea &&
                          (grounded || sameBehind) && std::memcmp(&L.screen, &screen, sizeof screen) == 0;
    const bool rimOnly = sameBase && !sameBehind;
    // Over a ground, what shows around the picture's rectangle while the sky changes (its pulse) is painted
    // straight into the output when that is cheap (a backdrop kept as a column): only what the bands
    // leave visible, instead of all of it into the picture first. A sky that holds is kept in the picture,
    // whose one copy shows it.
    const bool aroundDirect = grounded && rimOnly && backdrop && _backdrop.byRows;
    const bool needAround = grounded && !aroundDirect && (!sameBase || !sameBehind || !L.aroundHeld);
    L.width = w;
    L.height = h;
    L.scale = scale;
    const int bands = (h + BandRows - 1) / BandRows;
    _dirty.assign(static_cast<size_t>(bands), Dirty{INT_MAX, INT_MIN});
    bool any = false;
    L.grounded = grounded;
    L.rect = rect;
    L.inner = inner;
    any |= rimOnly || needAround;
    if (!sameBase) {
        MarkAll();
        any = true;
    } else if (!LayerMatches(from)) {
        FindDirtyBands(from);
        for (const Dirty& d : _dirty) any |= d.x0 < d.x1;
    }

    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (any) {
        L.backdrop = backdrop;
        L.backdropRevision = _backdropRevision;
        L.screen = screen;
        L.fill = fill;
        L.fillOn = cam.clearBackground;
        ++_layerStats.redraws;
        for (int row = 0; row < bands; ++row) {
            const Dirty& d = _dirty[static_cast<size_t>(row)];
            if (d.x0 >= d.x1) continue;
            RedrawBand(row, d.x0, d.x1, from, screen);
        }
        if (rimOnly) {
            // Above and below the ground's inside across the picture; beside it at its height.
            const SDL_Rect rim[4] = {
                {rect.x, rect.y, rect.w, inner.y - rect.y},
                {rect.x, inner.y + inner.h, rect.w, rect.y + rect.h - inner.y - inner.h},
                {rect.x, inner.y, inner.x - rect.x, inner.h},
                {inner.x + inner.w, inner.y, rect.x + rect.w - inner.x - inner.w, inner.h}};
            for (const SDL_Rect& r : rim) {
                if (r.w <= 0 || r.h <= 0) continue;
                for (int row = r.y / BandRows; row <= (r.y + r.h - 1) / BandRows; ++row) {
                    RedrawBand(row, r.x, r.x + r.w, from, screen, r.y, r.y + r.h);
                }
            }
        }
        if (needAround) {
            // Around the picture's rectangle the picture holds what lies behind, so that one copy a frame
            // shows it all.
            SDL_SetRenderTarget(_renderer, L.picture);
            SDL_Rect around[4];
            for (int k = 0, n = Around(SDL_Rect{0, 0, w, h}, rect, around); k < n; ++k) {
                SDL_RenderSetClipRect(_renderer, &around[k]);
                PaintBehind(cam, screen, backdrop, around[k]);
            }
        }
        L.aroundHeld = grounded && !aroundDirect;
        KeepLayerKey(from);
        L.valid = true;
        SDL_SetRenderTarget(_renderer, previous);
    }
    ++_layerStats.frames;
    if (!aroundDirect) {
        CopyVisible(L.picture);
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
        for (const SDL_Rect& v : _visible) {
            SDL_Rect in{};
            if (SDL_IntersectRect(&v, &rect, &in)) SDL_RenderCopy(_renderer, L.picture, &in, &in);
            SDL_Rect around[4];
            for (int k = 0, n = Around(v, in, around); k < n; ++k)
                PaintBehind(cam, screen, backdrop, around[k]);
        }
    }
    *drawn = from;
    return true;
}

// The ground's bounds and those of every still face that reaches into its inside, in whole pixels.
SDL_Rect RenderSystem::PictureAround(size_t from, size_t ground, const SDL_Rect& inner, int width,
                                     int height) const {
    const SDL_FRect in{static_cast<float>(inner.x), static_cast<float>(inner.y), static_cast<float>(inner.w),
                       static_cast<float>(inner.h)};
    // The ground's own bounds are the start; faces standing on it may reach past its edges and
    // widen them.
    SDL_FRect b = Grown(_faces[static_cast<size_t>(_faceOrder[ground])].box, FaceMargin);
    float x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        // Faces that do not reach the ground's inside are passed over, so something far off cannot
        // blow up the picture; those outside the result are drawn each frame.
        if (!f.still || f.texture || f.kind != 0 || !Overlap(f.box, in)) continue;
        b = Grown(f.box, FaceMargin);
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w);
        y1 = std::max(y1, b.y + b.h);
    }
    // Rounded outwards to whole pixels, then held inside the output.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(width, static_cast<int>(std::ceil(x1)));
    const int iy1 = std::min(height, static_cast<int>(std::ceil(y1)));
    return SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// The largest opaque, untextured, still face that is a rectangle square to the view and covers at least
// an eighth of the output: what lies behind it never shows inside it. `inside` is the part of it that
// every pixel and sample surely falls in (a pixel in from its edges).
size_t RenderSystem::FindGround(size_t from, int width, int height, SDL_Rect* inside) const {
    size_t best = SIZE_MAX;
    // Starting the best area at the threshold makes one comparison do both jobs. For 1280 x 720 a
    // ground needs at least 115200 pixels.
    long bestArea = static_cast<long>(width) * height / 8;
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (!f.still || f.texture || f.kind != 0 || f.blend != SDL_BLENDMODE_NONE || f.vertexCount != 4)
            continue;
        const SDL_Vertex* v = _vertices.data() + f.firstVertex;
        float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            x0 = std::min(x0, v[k].position.x);
            x1 = std::max(x1, v[k].position.x);
            y0 = std::min(y0, v[k].position.y);
            y1 = std::max(y1, v[k].position.y);
        }
        // Square to the view: every corner is a corner of its bounds.
        bool square = true;
        for (int k = 0; k < 4; ++k) {
            const SDL_FPoint& p = v[k].position;
            square &= (std::fabs(p.x - x0) < 1e-3f || std::fabs(p.x - x1) < 1e-3f) &&
                      (std::fabs(p.y - y0) < 1e-3f || std::fabs(p.y - y1) < 1e-3f);
            // Corners on the bounds are not enough: visited crosswise they would form a bow tie.
            // Each step must therefore run along one side.
            const SDL_FPoint& q = v[(k + 1) % 4].position;
            square &= std::fabs(p.x - q.x) < 1e-3f || std::fabs(p.y - q.y) < 1e-3f;
        }
        if (!square) continue;
        // For a left edge at 10.2 the inside begins at 12, and for a right edge at 100.7 it ends
        // before 99. No filtering at the edge can then let the sky into it.
        const int ix0 = std::max(0, static_cast<int>(std::ceil(x0)) + 1);
        const int iy0 = std::max(0, static_cast<int>(std::ceil(y0)) + 1);
        const int ix1 = std::min(width, static_cast<int>(std::floor(x1)) - 1);
        const int iy1 = std::min(height, static_cast<int>(std::floor(y1)) - 1);
        if (ix1 <= ix0 || iy1 <= iy0) continue;
        const long area = static_cast<long>(ix1 - ix0) * (iy1 - iy0);
        // Of two equal areas the later one wins, which is the one painted over the other. `inside`
        // is written only for an accepted face, so without a ground the caller keeps its own
        // value.
        if (area < bestArea) continue;
        bestArea = area;
        best = i;
        *inside = SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
    }
    return best;
}

// Every still face (untextured, of a mesh) is in the picture. One that a face drawn each frame and
// painted before it overlaps is drawn after that face again, in its place, and so is any still face
// painted later that overlaps either; a translucent one is then left out of the picture, as drawing it
// twice would show.
bool RenderSystem::SplitStillFaces(size_t from, int width, int height, size_t ground, const SDL_Rect& rect) {
    _tilesWide = (width + TileSize - 1) / TileSize;
    _tilesHigh = (height + TileSize - 1) / TileSize;
    // A nonzero tile means that some face drawn each frame comes near it. A tile alone proves no
    // overlap; it only decides whether the list has to be searched.
    _tiles.assign(static_cast<size_t>(_tilesWide) * static_cast<size_t>(_tilesHigh), 0);
    _otherFaces.clear();
    _layerStats.stillFaces = _layerStats.otherFaces = 0;
    auto tiles = [&](const SDL_FRect& b, auto&& visit) {
        // Boxes reaching out of the output are clamped to its border tiles, which can cause a
        // needless search but cannot miss a neighbour.
        const int tx0 = std::clamp(static_cast<int>(std::floor(b.x / TileSize)), 0, _tilesWide - 1);
        const int tx1 = std::clamp(static_cast<int>(std::floor((b.x + b.w) / TileSize)), 0, _tilesWide - 1);
        const int ty0 = std::clamp(static_cast<int>(std::floor(b.y / TileSize)), 0, _tilesHigh - 1);
        const int ty1 = std::clamp(static_cast<int>(std::floor((b.y + b.h) / TileSize)), 0, _tilesHigh - 1);
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                if (visit(_tiles[static_cast<size_t>(ty * _tilesWide + tx)])) return;
    };
    for (size_t i = 0; i < _faceOrder.size(); ++i) {
        Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (i < from) {
            // The backdrop is shown already, so it belongs neither to the picture's faces nor to
            // those drawn later.
            f.layered = f.inPicture = false;
            continue;
        }
        // Over a ground, faces reaching out of the picture's rectangle are painted each frame.
        const SDL_FRect b = Grown(f.box, FaceMargin);
        // The grown box must fit, because pixels just outside a face may be touched and the
        // picture's rectangle would cut them off.
        const bool inside = ground == SIZE_MAX || i == ground ||
                            (b.x >= static_cast<float>(rect.x) && b.y >= static_cast<float>(rect.y) &&
                             b.x + b.w <= static_cast<float>(rect.x + rect.w) &&
                             b.y + b.h <= static_cast<float>(rect.y + rect.h));
        const bool still = f.still && !f.texture && f.kind == 0 && inside;
        bool layered = still;
        if (layered) {
            bool near = false;
            tiles(f.box, [&](uint8_t t) { return near = t != 0; });
            if (near)
                for (const int o : _otherFaces) {
                    const Face& g = _faces[static_cast<size_t>(o)];
                    // The boxes are compared first, being cheap; slanted faces often have
                    // overlapping boxes although the polygons are apart.
                    if (Overlap(Grown(g.box, OrderMargin), f.box) &&
                        PolygonsTouch(_vertices.data() + g.firstVertex, g.vertexCount,
                                      _vertices.data() + f.firstVertex, f.vertexCount, OrderMargin)) {
                        layered = false;
                        break;
                    }
                }
        }
        // A ground that has to be painted again each frame would cover the still faces over it.
        // The caller then splits once more without a ground, which overwrites the marks set so
        // far.
        if (i == ground && !layered) return false;
        f.layered = layered;
        // An opaque face stays in the picture even when it is drawn again, since painting it twice
        // gives the same pixels. The picture therefore need not change when something moves past
        // behind it.
        f.inPicture = still && (layered || f.blend == SDL_BLENDMODE_NONE);
        if (layered) {
            ++_layerStats.stillFaces;
            continue;
        }
        ++_layerStats.otherFaces;
        // The face joins the list it was tested against, so the effect spreads. Say M moves, still
        // B overlaps M, and still C overlaps only B: B is drawn again over M, and C must follow or
        // B would hide it.
        _otherFaces.push_back(_faceOrder[i]);
        tiles(Grown(f.box, OrderMargin), [](uint8_t& t) {
            t = 1;
            // False means go on: each tile under the box must be marked, whereas the search above
            // stops at its first hit.
            return false;
        });
    }
    return true;
}

// The picture holds when it was drawn from exactly this frame's faces for it, in this order.
bool RenderSystem::LayerMatches(size_t from) const {
    // Walks both lists in step, k being the next kept face. It ends at the first difference; a
    // list that is too long or too short fails as well.
    size_t k = 0;
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (!f.inPicture) continue;
        if (k >= _layer.faces.size()) return false;
        const LayerFace& o = _layer.faces[k++];
        if (o.vertexCount != f.vertexCount || o.blend != f.blend ||
            !SameVertices(_layer.vertices.data() + o.firstVertex, _vertices.data() + f.firstVertex,
                          f.vertexCount))
            return false;
    }
    return k == _layer.faces.size();
}

// Replaces the marks made so far: bands that meet the picture's rectangle get its full width, the
// others nothing.
void RenderSystem::MarkAll() {
    const SDL_Rect& r = _layer.rect;
    for (size_t row = 0; row < _dirty.size(); ++row) {
        const int y0 = static_cast<int>(row) * BandRows;
        _dirty[row] = y0 < r.y + r.h && r.y < y0 + BandRows ? Dirty{r.x, r.x + r.w} : Dirty{INT_MAX, INT_MIN};
    }
}

// Marks what a face can have touched, a single span for each band. Two faces far apart in one band
// therefore mark the pixels between them too. A box from y 100 to 140 grows to 98.5 to 141.5 and
// so touches the bands 0 and 1, which meet at 128.
void RenderSystem::MarkDirty(const SDL_FRect& box) {
    const SDL_FRect b = Grown(box, FaceMargin);
    const SDL_Rect& r = _layer.rect;
    const int bands = static_cast<int>(_dirty.size());
    const int r0 = std::clamp(static_cast<int>(std::floor(std::max(b.y, static_cast<float>(r.y)) / BandRows)),
                              0, bands - 1);
    const int r1 = std::clamp(
        static_cast<int>(std::floor(std::min(b.y + b.h, static_cast<float>(r.y + r.h - 1)) / BandRows)), 0,
        bands - 1);
    const int x0 = std::clamp(static_cast<int>(std::floor(b.x)), r.x, r.x + r.w);
    const int x1 = std::clamp(static_cast<int>(std::ceil(b.x + b.w)), r.x, r.x + r.w);
    // The clamping above would pull a face lying outside onto the nearest band, so such a face is
    // left out here.
    if (x0 >= x1 || b.y + b.h < static_cast<float>(r.y) || b.y >= static_cast<float>(r.y + r.h)) return;
    for (int r = r0; r <= r1; ++r) {
        Dirty& d = _dirty[static_cast<size_t>(r)];
        d.x0 = std::min(d.x0, x0);
        d.x1 = std::max(d.x1, x1);
    }
}

// The faces that left the picture, the faces that joined it and, should two kept faces have changed
// places in the paint order, all of it.
void RenderSystem::FindDirtyBands(size_t from) {
    // Pairs old and new faces by walking two sorted hash lists together. The index in each pair
    // decides between equal hashes, so identical faces are matched in their paint order.
    _oldHashes.clear();
    _newHashes.clear();
    for (size_t k = 0; k < _layer.faces.size(); ++k) {
        const LayerFace& o = _layer.faces[k];
        _oldHashes.emplace_back(HashFace(_layer.vertices.data() + o.firstVertex, o.vertexCount, o.blend),
                                static_cast<int>(k));
    }
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (f.inPicture)
            _newHashes.emplace_back(HashFace(_vertices.data() + f.firstVertex, f.vertexCount, f.blend),
                                    static_cast<int>(i));
    }
    std::sort(_oldHashes.begin(), _oldHashes.end());
    std::sort(_newHashes.begin(), _newHashes.end());
    // For each place in this frame's paint order, the number of the kept face it equals, or -1.
    _matchedOld.assign(_faceOrder.size(), -1);
    size_t a = 0, b = 0;
    auto oldFace = [&](size_t at) -> const LayerFace& {
        return _layer.faces[static_cast<size_t>(_oldHashes[at].second)];
    };
    auto newFace = [&](size_t at) -> const Face& {
        return _faces[static_cast<size_t>(_faceOrder[static_cast<size_t>(_newHashes[at].second)])];
    };
    while (a < _oldHashes.size() || b < _newHashes.size()) {
        // A hash in one list only is a face that went or came; its box is repainted either way.
        if (b == _newHashes.size() || (a < _oldHashes.size() && _oldHashes[a].first < _newHashes[b].first)) {
            MarkDirty(oldFace(a++).box);
        } else if (a == _oldHashes.size() || _newHashes[b].first < _oldHashes[a].first) {
            MarkDirty(newFace(b++).box);
        } else {
            const LayerFace& o = oldFace(a);
            const Face& f = newFace(b);
            if (o.vertexCount == f.vertexCount && o.blend == f.blend &&
                SameVertices(_layer.vertices.data() + o.firstVertex, _vertices.data() + f.firstVertex,
                             f.vertexCount)) {
                _matchedOld[static_cast<size_t>(_newHashes[b].second)] = _oldHashes[a].second;
            } else {
                // The hashes agree but the bytes do not, so these are two different faces and both
                // areas are repainted.
                MarkDirty(o.box);
                MarkDirty(f.box);
            }
            ++a;
            ++b;
        }
    }
    int latest = -1;
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const int m = _matchedOld[i];
        if (m < 0) continue;
        // Kept faces must appear in the order in which they were painted. If A, B, C becomes A, C,
        // B, the matches read 0, 2, 1, and the step down from 2 to 1 shows the swap. No box tells
        // which overlaps it affects, so everything is painted again.
        if (m < latest) {
            MarkAll();
            return;
        }
        latest = m;
    }
}

void RenderSystem::RedrawBand(int row, int x0, int x1, size_t from, const SDL_Rect& screen, int top,
                              int bottom) {
    Layer& L = _layer;
    const int k = L.scale;
    const int y0 = std::max({row * BandRows, L.rect.y, top}),
              y1 = std::min({L.rect.y + L.rect.h, row * BandRows + BandRows, bottom});
    const SDL_Rect band{x0, y0, x1 - x0, y1 - y0};
    if (band.w <= 0 || band.h <= 0) return;
    ++_layerStats.bands;
    _layerStats.pixels += static_cast<int64_t>(band.w) * band.h;
    const SDL_FRect bandBox{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                            static_cast<float>(y1 - y0)};
    // Supersampled, the band is drawn k times larger with the band's top row at the scratch's, whatever
    // part of it is drawn, and the scratch as wide as the output (an offset would move where SDL rounds
    // the vertices above and left of it).
    const int bandTop = row * BandRows;
    const float ox = 0.0f, oy = k > 1 ? static_cast<float>(bandTop) : 0.0f;
    const auto fk = static_cast<float>(k);
    _bandFaces.clear();
    _bandOrder.clear();
    _bandVertices.clear();
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (!f.inPicture || !Overlap(Grown(f.box, FaceMargin), bandBox)) continue;
        Face g = f;
        g.firstVertex = static_cast<int>(_bandVertices.size());
        for (int v = 0; v < f.vertexCount; ++v) {
            SDL_Vertex p = _vertices[static_cast<size_t>(f.firstVertex + v)];
            p.position.x = (p.position.x - ox) * fk;
            p.position.y = (p.position.y - oy) * fk;
            _bandVertices.push_back(p);
        }
        _bandOrder.push_back(static_cast<int>(_bandFaces.size()));
        _bandFaces.push_back(g);
    }
    const SDL_Rect target = k > 1 ? SDL_Rect{x0 * k, (y0 - bandTop) * k, band.w * k, band.h * k} : band;
    SDL_SetRenderTarget(_renderer, k > 1 ? L.scratch : L.picture);
    SDL_RenderSetClipRect(_renderer, &target);
    if (L.backdrop) {
        CopyBackdrop(band, target);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(_renderer, &target);
    }
    const SDL_Rect scaledScreen{static_cast<int>(static_cast<float>(screen.x) - ox) * k,
                                static_cast<int>(static_cast<float>(screen.y) - oy) * k, screen.w * k,
                                screen.h * k};
    SDL_Rect clip{};
    if (SDL_IntersectRect(&scaledScreen, &target, &clip)) {
        SDL_RenderSetClipRect(_renderer, &clip);
        if (!L.backdrop && L.fillOn) {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, L.fill.r, L.fill.g, L.fill.b, 255);
            SDL_RenderFillRect(_renderer, &clip);
        }
        DrawFaceList(_bandFaces, _bandOrder, 0, _bandVertices, false);
    }
    if (k > 1) {
        SDL_SetRenderTarget(_renderer, L.picture);
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_RenderCopy(_renderer, L.scratch, &target, &band);
    }
}

void RenderSystem::KeepLayerKey(size_t from) {
    // The vertices are copied because _vertices is refilled for the next frame, and firstVertex is
    // counted anew from the copy's start. The loop picks the faces just as LayerMatches does, so
    // the two lists can be compared in step.
    _layer.vertices.clear();
    _layer.faces.clear();
    for (size_t i = from; i < _faceOrder.size(); ++i) {
        const Face& f = _faces[static_cast<size_t>(_faceOrder[i])];
        if (!f.inPicture) continue;
        _layer.faces.push_back(
            LayerFace{static_cast<int>(_layer.vertices.size()), f.vertexCount, f.blend, f.box});
        _layer.vertices.insert(_layer.vertices.end(), _vertices.begin() + f.firstVertex,
                               _vertices.begin() + f.firstVertex + f.vertexCount);
    }
}

// Adds a mesh's faces, taking them from the last time when nothing they depend on has changed. The
// key must contain all that AddMesh and AddBevelledCube read from the renderer and its material; a
// new setting that is left out would go unnoticed until something else changed. What depends on
// the camera is covered by its epoch.
void RenderSystem::AddMeshKept(const MeshRenderer& mr) {
    const Material& mat = mr.sharedMaterial();
    // Zeroed in full because the whole array is compared by bytes, unused places included.
    float key[MeshKeySize] = {};
    const Matrix4 model = mr.transform()->localToWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) key[r * 4 + c] = model.at(r, c);
    // -1 marks a material without this colour, so gaining or losing it changes the key.
    const Color bottom = mat.HasColor("_BottomColor") ? mat.GetColor("_BottomColor") : Color{-1, -1, -1, -1};
    const float rest[] = {mat.color.r,
                          mat.color.g,
                          mat.color.b,
                          mat.color.a,
                          bottom.r,
                          bottom.g,
                          bottom.b,
                          bottom.a,
                          mr.bevel,
                          mr.shine,
                          mr.lit ? 1.0f : 0.0f,
                          mr.mesh == MeshShape::Quad ? 1.0f : 0.0f,
                          static_cast<float>(mr.sortingOrder)};
    static_assert(16 + std::size(rest) + sizeof(void*) / sizeof(float) <= MeshKeySize);
    std::memcpy(key + 16, rest, sizeof rest);
    // The texture as this renderer holds it (a new upload is a new picture only when the texture is).
    SDL_Texture* tex = GpuTexture(mat.mainTexture);
    std::memcpy(key + 16 + std::size(rest), &tex, sizeof tex);

    bool added = false;
    Drawn& d = DrawnFor(&mr, &added);
    // As in the frame before: the same inputs make the same faces.
    const bool sameKey = !added && d.cameraEpoch == _cameraEpoch && std::memcmp(d.key, key, sizeof key) == 0;
    // Still also requires that the renderer was drawn in the frame just before; one that returns
    // after a pause has to prove itself again.
    const bool still = sameKey && d.frame + 1 == _frame;
    d.frame = _frame;
    ++_renderersSeen;
    if (sameKey && d.kept) {
        const int base = static_cast<int>(_vertices.size());
        _vertices.insert(_vertices.end(), d.vertices.begin(), d.vertices.end());
        for (Face f : d.faces) {
            f.firstVertex += base;
            // Numbered afresh, since ties in the sort go by this frame's collecting order.
            f.sequence = _sequence++;
            f.still = still;
            _faces.push_back(f);
        }
        return;
    }
    const size_t firstFace = _faces.size(), firstVertex = _vertices.size();
    AddMesh(mr);
    for (size_t i = firstFace; i < _faces.size(); ++i) _faces[i].still = still;
    d.cameraEpoch = _cameraEpoch;
    std::memcpy(d.key, key, sizeof key);
    // The faces are kept once the renderer holds still: a moving one (a fragment) keeps none.
    d.kept = sameKey;
    if (!sameKey) return;
    d.vertices.assign(_vertices.begin() + static_cast<std::ptrdiff_t>(firstVertex), _vertices.end());
    d.faces.assign(_faces.begin() + static_cast<std::ptrdiff_t>(firstFace), _faces.end());
    // Stored relative to the mesh's own first vertex; the copy above adds wherever they land in
    // that frame.
    for (Face& f : d.faces) f.firstVertex -= static_cast<int>(firstVertex);
}

namespace {
constexpr uint32_t ForgetAfter = 2048;  // frames
size_t SlotOf(const MeshRenderer* mr, size_t mask) {
    // Addresses are aligned, so their low bits hardly vary; the mixing spreads them over the
    // table. The mask works as a remainder only for a table size that is a power of two.
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mr));
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return static_cast<size_t>(h ^ (h >> 32)) & mask;
}
}  // namespace

// Finds or creates the entry of a renderer in a hash table with linear probing. The address is
// only compared and never followed, so an entry may outlive its renderer. The reference returned
// holds until the table is next rebuilt.
RenderSystem::Drawn& RenderSystem::DrawnFor(const MeshRenderer* mr, bool* added) {
    // Keeps at least half of the slots empty, so that each search meets an empty one and ends. A
    // table of 1024 doubles on the next call once it holds 512. Doubling from 1024 also keeps the
    // size a power of two.
    if (_drawnBy.empty() || (_drawnCount + 1) * 2 > _drawnBy.size())
        RebuildDrawn(std::max<size_t>(1024, _drawnBy.size() * 2), false);
    const size_t mask = _drawnBy.size() - 1;
    size_t i = SlotOf(mr, mask);
    while (_drawnBy[i].renderer && _drawnBy[i].renderer != mr) i = (i + 1) & mask;
    DrawnSlot& slot = _drawnBy[i];
    *added = slot.renderer == nullptr;
    if (*added) {
        slot.renderer = mr;
        // `added` already tells the caller that there is no earlier key; dropping the kept mark
        // keeps faces from being copied out of a fresh slot.
        slot.drawn.kept = false;
        slot.drawn.cameraEpoch = 0;
        ++_drawnCount;
    }
    return slot.drawn;
}

// Moves the entries into a table with the given number of slots, leaving out those long unseen
// when `forget` is set. A slot cannot simply be emptied in place: searches for entries placed
// further along would stop at the hole.
void RenderSystem::RebuildDrawn(size_t slots, bool forget) {
    size_t live = 0;
    for (const DrawnSlot& s : _drawnBy)
        live += s.renderer && !(forget && _frame - s.drawn.frame >= ForgetAfter);
    // This also ends the call for a table without slots, before the mask is taken from a size of
    // 0.
    if (forget && live == _drawnCount) return;  // nothing to forget
    std::vector<DrawnSlot> old;
    old.swap(_drawnBy);
    _drawnBy.resize(slots);
    _drawnCount = 0;
    const size_t mask = slots - 1;
    for (DrawnSlot& s : old) {
        if (!s.renderer || (forget && _frame - s.drawn.frame >= ForgetAfter)) continue;
        size_t i = SlotOf(s.renderer, mask);
        while (_drawnBy[i].renderer) i = (i + 1) & mask;
        // Moved, so the stored vertices and faces change hands without being copied.
        _drawnBy[i] = std::move(s);
        ++_drawnCount;
    }
}

void RenderSystem::BeginScreenSpace() {
    if (Draw2D::Target() != this) UpdateLetterbox();
    SDL_Rect screen = screenRect();
    _screenPass = true;
    _screenLog.clear();
    _pictureDepth = 0;
    _liveDepth = 0;
    _live = false;
    ScreenClip(&screen);
    Draw2D::SetTarget(this);
}

void RenderSystem::EndScreenSpace() {
    if (Draw2D::Target() == this) Draw2D::SetTarget(nullptr);
    if (_pictureDepth > 0) {  // a picture never ended: drawn as it came
        _pictureDepth = 0;
        for (const ScreenOp& op : _pictureOps) Execute(op, _pictureVertices.data(), _pictureIndices.data());
    }
    _screenPass = false;
    ScreenClip(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// The screen pass's drawing, and the pictures kept of it.

namespace {
uint64_t MixInt(uint64_t h, int64_t v) { return (h ^ static_cast<uint64_t>(v)) * 0x100000001b3ull; }
uint64_t MixRect(uint64_t h, const SDL_Rect& r) {
    return MixInt(MixInt(MixInt(MixInt(h, r.x), r.y), r.w), r.h);
}
uint64_t MixColor(uint64_t h, const SDL_Color& c) {
    return MixInt(h, (static_cast<int64_t>(c.r) << 24) | (c.g << 16) | (c.b << 8) | c.a);
}
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool Meet(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

void RenderSystem::ScreenFill(const SDL_Rect& r, SDL_Color c) {
    ScreenOp op;
    op.kind = ScreenOp::Kind::Fill;
    op.dst = r;
    op.color = c;
    op.blend = c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    op.box = r;
    Emit(op);
}

void RenderSystem::ScreenCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color tint,
                              SDL_BlendMode blend, SDL_ScaleMode scale) {
    ScreenOp op;
    op.kind = ScreenOp::Kind::Copy;
    op.texture = texture;
    op.src = src;
    op.dst = dst;
    op.color = tint;
    op.blend = blend;
    op.scale = scale;
    op.box = dst;
    Emit(op);
}

void RenderSystem::ScreenGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                                  int vertexCount, const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    ScreenOp op;
    op.kind = ScreenOp::Kind::Geometry;
    op.texture = texture;
    op.blend = blend;
    op.vertexCount = vertexCount;
    op.indexCount = indexCount;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < vertexCount; ++i) {
        x0 = std::min(x0, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y);
        x1 = std::max(x1, vertices[i].position.x);
        y1 = std::max(y1, vertices[i].position.y);
    }
    // A pixel past the corners either way, whatever the rasteriser rounds them to.
    if (std::fabs(x0) < 1e7f && std::fabs(y0) < 1e7f && std::fabs(x1) < 1e7f && std::fabs(y1) < 1e7f) {
        const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
        op.box = SDL_Rect{ix0, iy0, static_cast<int>(std::ceil(x1)) + 2 - ix0,
                          static_cast<int>(std::ceil(y1)) + 2 - iy0};
    } else {
        op.box = SDL_Rect{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
    }
    Emit(op, vertices, indices);
}

void RenderSystem::ScreenClip(const SDL_Rect* clip) {
    ScreenOp op;
    op.kind = ScreenOp::Kind::Clip;
    op.clipOn = clip != nullptr;
    if (clip) op.dst = *clip;
    Emit(op);
}

void RenderSystem::Emit(ScreenOp op, const SDL_Vertex* vertices, const int* indices) {
    if (op.kind == ScreenOp::Kind::Clip) {
        _clipOn = op.clipOn;
        _clip = op.dst;
    } else if (_clipOn) {
        SDL_Rect in{};
        op.box = SDL_IntersectRect(&op.box, &_clip, &in) ? in : SDL_Rect{0, 0, 0, 0};
    }
    if (_pictureDepth > 0) {
        op.live = _live && op.kind != ScreenOp::Kind::Clip;  // a clip holds for what follows, live or not
        if (op.kind == ScreenOp::Kind::Geometry) {
            op.firstVertex = static_cast<int>(_pictureVertices.size());
            op.firstIndex = static_cast<int>(_pictureIndices.size());
            _pictureVertices.insert(_pictureVertices.end(), vertices, vertices + op.vertexCount);
            _pictureIndices.insert(_pictureIndices.end(), indices, indices + op.indexCount);
        }
        _pictureOps.push_back(op);
        return;
    }
    Execute(op, vertices, indices);
    if (_screenPass && op.kind != ScreenOp::Kind::Clip) LogDrawn(op.box, HashOp(op, vertices, indices));
}

void RenderSystem::Execute(const ScreenOp& op, const SDL_Vertex* vertices, const int* indices) {
    switch (op.kind) {
        case ScreenOp::Kind::Fill:
            SDL_SetRenderDrawBlendMode(_renderer, op.blend);
            SDL_SetRenderDrawColor(_renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRect(_renderer, &op.dst);
            break;
        case ScreenOp::Kind::Copy: {
            // A texture's scaling is set in the driver at once (a GPU renderer sends what it has batched
            // first): only when it differs. Tint and blending go with the copy.
            SDL_ScaleMode mode = SDL_ScaleModeNearest;
            SDL_GetTextureScaleMode(op.texture, &mode);
            if (mode != op.scale) SDL_SetTextureScaleMode(op.texture, op.scale);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            SDL_RenderCopy(_renderer, op.texture, &op.src, &op.dst);
            SDL_SetTextureColorMod(op.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(op.texture, 255);
            if (mode != op.scale) SDL_SetTextureScaleMode(op.texture, mode);
            break;
        }
        case ScreenOp::Kind::Geometry:
            if (op.texture)
                SDL_SetTextureBlendMode(op.texture, op.blend);
            else
                SDL_SetRenderDrawBlendMode(_renderer, op.blend);
            SDL_RenderGeometry(_renderer, op.texture, vertices + op.firstVertex, op.vertexCount,
                               indices + op.firstIndex, op.indexCount);
            break;
        case ScreenOp::Kind::Clip:
            SDL_RenderSetClipRect(_renderer, op.clipOn ? &op.dst : nullptr);
            break;
    }
}

uint64_t RenderSystem::HashOp(const ScreenOp& op, const SDL_Vertex* vertices, const int* indices) const {
    uint64_t h = MixInt(0xcbf29ce484222325ull, static_cast<int>(op.kind));
    h = MixInt(h, static_cast<int64_t>(reinterpret_cast<uintptr_t>(op.texture)));
    h = MixRect(MixRect(h, op.src), op.dst);
    h = MixColor(h, op.color);
    h = MixInt(MixInt(MixInt(h, op.blend), op.scale), op.clipOn);
    h = MixRect(h, op.box);
    if (op.kind == ScreenOp::Kind::Geometry) {
        h = HashFace(vertices + op.firstVertex, op.vertexCount, op.blend) ^ (h * 31);
        for (int i = 0; i < op.indexCount; ++i) h = MixInt(h, indices[op.firstIndex + i]);
    }
    return h;
}

void RenderSystem::LogDrawn(const SDL_Rect& box, uint64_t hash) {
    if (box.w > 0 && box.h > 0) _screenLog.push_back(Drawn2D{box, hash});
}

void RenderSystem::BeginPicture(const void*) {
    if (_pictureDepth++ > 0) return;  // inside another: part of that one
    _pictureOps.clear();
    _pictureVertices.clear();
    _pictureIndices.clear();
    _pictureClip = _clip;
    _pictureClipOn = _clipOn;
    _live = false;
    // Drawn as it comes where pictures are not kept.
    if (!_picturesOn || !_software || !_screenPass) _pictureDepth = 0;
}

void RenderSystem::BeginLive() { _live = ++_liveDepth > 0; }
void RenderSystem::EndLive() { _live = --_liveDepth > 0; }

void RenderSystem::EndPicture(const void* owner) {
    if (_pictureDepth <= 0 || --_pictureDepth > 0) return;
    _live = false;
    const SDL_Vertex* vertices = _pictureVertices.data();
    const int* indices = _pictureIndices.data();
    // What the picture would hold: the pixels its own drawing may paint.
    SDL_Rect region{0, 0, 0, 0};
    bool liveAlone = true;  // no drawing of the picture after a live part overlaps it
    for (size_t i = 0; i < _pictureOps.size(); ++i) {
        const ScreenOp& op = _pictureOps[i];
        if (op.kind == ScreenOp::Kind::Clip) continue;
        if (!op.live) {
            region = Union(region, op.box);
            continue;
        }
        for (size_t k = i + 1; k < _pictureOps.size() && liveAlone; ++k)
            liveAlone = _pictureOps[k].live || _pictureOps[k].kind == ScreenOp::Kind::Clip ||
                        !Meet(_pictureOps[k].box, op.box);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    const SDL_Rect output{0, 0, w, h};
    bool keep = liveAlone && region.w > 0 && region.h > 0 && _coverKnown &&
                SDL_IntersectRect(&region, &output, &region);
    // The world below it would have to be the same too: it must not show there.
    for (size_t i = 0; keep && i < _visible.size(); ++i) keep = !Meet(_visible[i], region);
    // The key: the drawing, what was drawn below it, and what its glyphs and textures hold.
    uint64_t key = MixRect(MixInt(MixInt(0xcbf29ce484222325ull, static_cast<int64_t>(_glyphs.changes())),
                                  static_cast<int64_t>(_textureChanges)),
                           region);
    key = MixRect(MixInt(key, _pictureClipOn), _pictureClip);
    if (keep) {
        for (const ScreenOp& op : _pictureOps)
            if (!op.live) key = MixInt(key, static_cast<int64_t>(HashOp(op, vertices, indices)));
        for (const Drawn2D& d : _screenLog)
            if (Meet(d.box, region)) key = MixRect(MixInt(key, static_cast<int64_t>(d.hash)), d.box);
    }
    auto drawLive = [&] {
        for (const ScreenOp& op : _pictureOps) {
            if (op.kind != ScreenOp::Kind::Clip && !op.live) continue;
            Execute(op, vertices, indices);
            if (op.kind != ScreenOp::Kind::Clip) LogDrawn(op.box, HashOp(op, vertices, indices));
        }
    };
    if (!keep) {
        // In order, as drawn without pictures.
        for (const ScreenOp& op : _pictureOps) {
            Execute(op, vertices, indices);
            if (op.kind != ScreenOp::Kind::Clip) LogDrawn(op.box, HashOp(op, vertices, indices));
        }
        _pictures[owner].valid = false;
        return;
    }
    Picture& p = _pictures[owner];
    if (p.valid && p.key == key && SameRect(p.region, region)) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        const SDL_Rect all{0, 0, region.w, region.h};
        SDL_RenderCopy(_renderer, p.texture, &all, &region);
        ++_pictureStats.copied;
    } else {
        // Drawn now; taken when the same drawing comes again in the next frame, so what changes every
        // frame is never read back.
        SDL_RenderSetClipRect(_renderer, _pictureClipOn ? &_pictureClip : nullptr);
        for (const ScreenOp& op : _pictureOps)
            if (!op.live) Execute(op, vertices, indices);
        p.valid = false;
        if (p.pendingKey == key) {
            if (p.texture && (p.width < region.w || p.height < region.h)) {
                SDL_DestroyTexture(p.texture);
                p.texture = nullptr;
            }
            if (!p.texture) {
                p.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                              region.w, region.h);
                p.width = region.w;
                p.height = region.h;
                if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
            }
            _pictureCapture.resize(static_cast<size_t>(region.w) * static_cast<size_t>(region.h));
            const SDL_Rect all{0, 0, region.w, region.h};
            if (p.texture &&
                SDL_RenderReadPixels(_renderer, &region, SDL_PIXELFORMAT_RGB888, _pictureCapture.data(),
                                     region.w * 4) == 0 &&
                SDL_UpdateTexture(p.texture, &all, _pictureCapture.data(), region.w * 4) == 0) {
                p.valid = true;
                p.key = key;
                p.region = region;
                ++_pictureStats.taken;
            }
        }
        p.pendingKey = key;
    }
    LogDrawn(region, key);
    // The live parts over it, from the clip the picture began with.
    SDL_RenderSetClipRect(_renderer, _pictureClipOn ? &_pictureClip : nullptr);
    drawLive();
    // The clip as the drawing left it.
    SDL_RenderSetClipRect(_renderer, _clipOn ? &_clip : nullptr);
}

void RenderSystem::CollectFaces(const Camera& cam) {
    _view = cam.worldToCameraMatrix();
    _proj = cam.projectionMatrix();
    _cameraPosition = cam.transform()->position();
    _cameraForward = cam.transform()->rotation() * Vector3{0, 0, 1};
    _orthographic = cam.orthographic;
    _near = cam.nearClipPlane;
    _far = cam.farClipPlane;
    // Clearing keeps the storage, so a frame of the usual size allocates nothing here. The faces
    // of the camera before are gone from this point on.
    _vertices.clear();
    _faces.clear();
    _faceOrder.clear();
    _indices.clear();
    _sequence = 0;
    if (_trackStill) {
        ++_frame;
        _renderersSeen = 0;
        // Everything a mesh's faces depend on besides the mesh itself.
        float key[CameraKeySize] = {};
        // The letterbox belongs to the key as well as the camera, because the kept vertices are in
        // output pixels.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                key[r * 4 + c] = _view.at(r, c);
                key[16 + r * 4 + c] = _proj.at(r, c);
            }
        const float rest[] = {_cameraPosition.x,
                              _cameraPosition.y,
                              _cameraPosition.z,
                              _cameraForward.x,
                              _cameraForward.y,
                              _cameraForward.z,
                              _orthographic ? 1.0f : 0.0f,
                              _near,
                              _far,
                              _letterbox.x,
                              _letterbox.y,
                              _letterbox.scale,
                              static_cast<float>(_letterbox.screenWidth),
                              static_cast<float>(_letterbox.screenHeight)};
        static_assert(32 + std::size(rest) <= CameraKeySize);
        std::memcpy(key + 32, rest, sizeof rest);
        if (std::memcmp(key, _cameraKey, sizeof key) != 0) {
            std::memcpy(_cameraKey, key, sizeof key);
            // One number then stands for the whole key: each mesh compares its epoch instead of 46
            // floats, and a moved camera makes all kept faces outdated at once.
            ++_cameraEpoch;
        }
    }

    for (int si = 0; si < SceneManager::SceneCount(); ++si)
        for (auto& o : SceneManager::SceneAt(si)->objects()) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            for (auto& c : o->components()) {
                if (!c->isActiveAndEnabled()) continue;
                if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
                    if (_trackStill)
                        AddMeshKept(*mr);
                    else
                        AddMesh(*mr);
                } else if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
                    // Sprites are not tracked and their faces stay marked as not still, so they
                    // are painted in each frame.
                    AddSprite(*sr);
                }
            }
        }
    // Renderers unseen for a long while (a scene gone) are forgotten now and then; those shown now and
    // again (a burst's fragments) keep their place, so showing them allocates nothing.
    if (_trackStill && _frame % 512 == 0) RebuildDrawn(_drawnBy.size(), true);

    for (int i = 0; i < static_cast<int>(_faces.size()); ++i) _faceOrder.push_back(i);
    // Sorts indices, which are cheaper to move than faces. The sequence number differs for each
    // face, so there are no ties left and std::sort gives the same order each time. At equal depth
    // and sorting order, meshes (kind 0) go before sprites (kind 1).
    std::sort(_faceOrder.begin(), _faceOrder.end(), [this](int ia, int ib) {
        const Face& a = _faces[static_cast<size_t>(ia)];
        const Face& b = _faces[static_cast<size_t>(ib)];
        if (a.depth != b.depth) return a.depth > b.depth;  // far first
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.sequence < b.sequence;
    });
}

void RenderSystem::DrawFaces(size_t from, bool skipLayered) {
    DrawFaceList(_faces, _faceOrder, from, _vertices, skipLayered);
}

// Paints faces in the given order, as fills or copies where the software renderer allows it and as
// triangles otherwise. _indices must be empty on entry and is empty again at the end. The paint
// order is the only depth test, so no shortcut may overtake faces that are still waiting in the
// batch.
void RenderSystem::DrawFaceList(const std::vector<Face>& faces, const std::vector<int>& order, size_t from,
                                const std::vector<SDL_Vertex>& vertices, bool skipLayered) {
    // Consecutive faces with the same texture and blending go out in one call.
    SDL_Texture* batchTexture = nullptr;
    SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
    for (size_t i = from; i < order.size(); ++i) {
        const Face& f = faces[static_cast<size_t>(order[i])];
        if (skipLayered && f.layered) continue;
        if (_software && !f.texture && f.vertexCount == 4 && f.blend == SDL_BLENDMODE_NONE) {
            // A face square to the view in one colour (the cubes' faces towards the camera) is a fill.
            const SDL_Vertex* v = vertices.data() + f.firstVertex;
            const SDL_Color c = v[0].color;
            bool uniform = true;
            for (int k = 1; k < 4; ++k) uniform &= std::memcmp(&v[k].color, &c, sizeof c) == 0;
            const Vector2 p[4] = {{v[0].position.x, v[0].position.y},
                                  {v[1].position.x, v[1].position.y},
                                  {v[2].position.x, v[2].position.y},
                                  {v[3].position.x, v[3].position.y}};
            if (uniform && c.a == 255) {
                // The waiting triangles lie behind this face and must be out before it is filled.
                // If the fill is refused, the face starts a new batch below.
                if (!_indices.empty()) Flush(batchTexture, batchBlend, vertices);
                if (FillAsRect(p, c)) continue;
            }
        }
        if (_software && f.texture && f.vertexCount == 4 && f.box.w * f.box.h >= LargeSprite) {
            // A large image square to the view (the bomb's flash) is a scaled copy: the triangle blitter
            // costs several times more per pixel.
            if (!_indices.empty()) Flush(batchTexture, batchBlend, vertices);
            if (CopyAsRect(vertices.data() + f.firstVertex, f.texture, f.blend)) continue;
        }
        if (!_indices.empty() && (f.texture != batchTexture || f.blend != batchBlend))
            Flush(batchTexture, batchBlend, vertices);
        batchTexture = f.texture;
        batchBlend = f.blend;
        // A fan from the first corner: four corners give the triangles 0 1 2 and 0 2 3. The faces
        // are convex, so it covers them exactly.
        for (int k = 1; k + 1 < f.vertexCount; ++k) {
            _indices.push_back(f.firstVertex);
            _indices.push_back(f.firstVertex + k);
            _indices.push_back(f.firstVertex + k + 1);
        }
    }
    if (!_indices.empty()) Flush(batchTexture, batchBlend, vertices);
}

bool RenderSystem::CopyAsRect(const SDL_Vertex v[4], SDL_Texture* texture, SDL_BlendMode blend) {
    const SDL_Color c = v[0].color;
    for (int k = 1; k < 4; ++k)
        if (std::memcmp(&v[k].color, &c, sizeof c) != 0) return false;
    const Vector2 p[4] = {{v[0].position.x, v[0].position.y},
                          {v[1].position.x, v[1].position.y},
                          {v[2].position.x, v[2].position.y},
                          {v[3].position.x, v[3].position.y}};
    SDL_Rect dst{};
    if (!CoveredRect(p, &dst)) return false;
    // The image upright and unmirrored: u grows to the right, v downwards, along the rectangle's edges.
    const SDL_FPoint &t0 = v[0].tex_coord, &t1 = v[1].tex_coord, &t2 = v[2].tex_coord, &t3 = v[3].tex_coord;
    if (t0.y != t1.y || t2.y != t3.y || t0.x != t3.x || t1.x != t2.x) return false;
    if ((t1.x - t0.x) * (p[1].x - p[0].x) <= 0.0f || (t0.y - t3.y) * (p[0].y - p[3].y) <= 0.0f) return false;
    if (dst.w <= 0 || dst.h <= 0) return true;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return false;
    const float u0 = std::min(t0.x, t1.x), u1 = std::max(t0.x, t1.x);
    const float v0 = std::min(t0.y, t3.y), v1 = std::max(t0.y, t3.y);
    const SDL_Rect src{static_cast<int>(std::lround(u0 * static_cast<float>(tw))),
                       static_cast<int>(std::lround(v0 * static_cast<float>(th))),
                       static_cast<int>(std::lround((u1 - u0) * static_cast<float>(tw))),
                       static_cast<int>(std::lround((v1 - v0) * static_cast<float>(th)))};
    if (src.w <= 0 || src.h <= 0) return false;
    // Nearest, as the triangle blitter samples; filtering would make the copy go through a scratch image.
    ScreenCopy(texture, src, dst, c, blend, SDL_ScaleModeNearest);
    return true;
}

void RenderSystem::Flush(SDL_Texture* texture, SDL_BlendMode blend, const std::vector<SDL_Vertex>& vertices) {
    // SDL takes the blend mode from the texture when there is one, and from the renderer for plain
    // geometry.
    if (texture)
        SDL_SetTextureBlendMode(texture, blend);
    else
        SDL_SetRenderDrawBlendMode(_renderer, blend);
    // All vertices are passed for each batch because the indices count from the start of the
    // array; only those indexed are drawn.
    SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       _indices.data(), static_cast<int>(_indices.size()));
    _indices.clear();
}

void RenderSystem::AddMesh(const MeshRenderer& mr) {
    const Material& mat = mr.sharedMaterial();
    if (mat.color.a <= 0.0f && !(mr.mesh == MeshShape::Quad && mat.HasColor("_BottomColor"))) return;
    Matrix4 model = mr.transform()->localToWorldMatrix();
    if (std::fabs(Determinant3(model)) < 1e-12f) return;  // scaled to nothing
    Matrix4 inverse = model.Inverse();
    SDL_Texture* tex = GpuTexture(mat.mainTexture);
    // An opaque face (untextured, or with a texture opaque in every texel: the decor cubes) looks the same
    // written as blended, and the software rasteriser fills it several times faster without reading back
    // every pixel it covers (a textured triangle blended even goes through a scratch image of its own).
    const bool opaqueTexture = !tex || _textures[mat.mainTexture].opaque;
    auto blendFor = [opaqueTexture](Color a, Color b) {
        return opaqueTexture && a.a >= 1.0f && b.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    };
    if (mr.mesh == MeshShape::Quad) {
        const Vector3 corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        Color bottom = mat.HasColor("_BottomColor") ? mat.GetColor("_BottomColor") : mat.color;
        const Color colors[4] = {bottom, bottom, mat.color, mat.color};
        const size_t faces = _faces.size();
        AddQuad(model, corners, TransformNormal(inverse, {0, 0, -1}), true, colors, kQuadUv, mr.lit, tex,
                blendFor(bottom, mat.color), mr.sortingOrder, 0);
        // A gradient plane is a backdrop: drawn first, it can be kept as a picture of its own.
        if (_faces.size() > faces && mat.HasColor("_BottomColor")) _faces.back().backdrop = true;
        return;
    }
    const Color colors[4] = {mat.color, mat.color, mat.color, mat.color};
    const SDL_BlendMode blend = blendFor(mat.color, mat.color);
    if (mr.bevel > 0.0f && !tex) {
        AddBevelledCube(mr, model, inverse, blend);
        return;
    }
    for (const CubeFace& f : kCubeFaces) {
        Vector3 c = f.n * 0.5f;
        const Vector3 corners[4] = {c - f.right * 0.5f - f.up * 0.5f, c + f.right * 0.5f - f.up * 0.5f,
                                    c + f.right * 0.5f + f.up * 0.5f, c - f.right * 0.5f + f.up * 0.5f};
        AddQuad(model, corners, TransformNormal(inverse, f.n), false, colors, kQuadUv, mr.lit, tex, blend,
                mr.sortingOrder, 0);
    }
}

// Draws each cube face as an inner square and four rims. The rims lie flat in the plane of the
// face; only their leaning normals make them catch the light like slanted edges. A face takes five
// quads, or seven with shine.
void RenderSystem::AddBevelledCube(const MeshRenderer& mr, const Matrix4& model, const Matrix4& inverse,
                                   SDL_BlendMode blend) {
    const Color c = mr.sharedMaterial().color;
    const Color all[4] = {c, c, c, c};
    // The cap keeps an inner square of at least 0.05 to each side of the centre. A bevel of 0.1
    // puts the inner corners at 0.4, with rims 0.1 wide.
    const float h = 0.5f, in = 0.5f - std::min(mr.bevel, 0.45f);
    constexpr float Lean = 0.9f;  // how far a rim's normal leans out from the face's
    for (const CubeFace& f : kCubeFaces) {
        const Vector3 o = f.n * 0.5f;
        auto at = [&](float x, float y) { return o + f.right * x + f.up * y; };
        const Vector3 inner[4] = {at(-in, -in), at(in, -in), at(in, in), at(-in, in)};
        const Vector3 outer[4] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
        const Vector3 faceNormal = TransformNormal(inverse, f.n);
        // Culled as a whole by the face's own normal: rims of a face turned away stay hidden too.
        const Vector3 centre = model.MultiplyPoint3x4(o);
        const Vector3 toViewer = _orthographic ? -_cameraForward : (_cameraPosition - centre);
        if (Vector3::Dot(faceNormal, toViewer) < 0.0f) continue;
        if (mr.shine > 0.0f) {
            // The inner square in two parts: a lighter band across its upper part.
            const float y0 = in * 0.15f, y1 = in * 0.75f;
            // The inner square is cut at 0.15 and 0.75 of its half height, measured upwards from
            // the centre: for 0.4 the band runs from 0.06 to 0.3. The three parts meet without
            // overlapping, so a translucent cube is not blended twice.
            const Vector3 low[4] = {inner[0], inner[1], at(in, y0), at(-in, y0)};
            const Vector3 band[4] = {at(-in, y0), at(in, y0), at(in, y1), at(-in, y1)};
            const Vector3 high[4] = {at(-in, y1), at(in, y1), inner[2], inner[3]};
            const float k = std::clamp(mr.shine, 0.0f, 1.0f);
            // Moves each channel towards white by the shine: at 0.25 a channel of 0.6 becomes 0.7.
            // Alpha stays.
            const Color lit{c.r + (1.0f - c.r) * k, c.g + (1.0f - c.g) * k, c.b + (1.0f - c.b) * k, c.a};
            const Color shineColors[4] = {lit, lit, lit, lit};
            AddQuad(model, low, faceNormal, false, all, kQuadUv, mr.lit, nullptr, blend, mr.sortingOrder, 0);
            AddQuad(model, band, faceNormal, false, shineColors, kQuadUv, mr.lit, nullptr, blend,
                    mr.sortingOrder, 0);
            AddQuad(model, high, faceNormal, false, all, kQuadUv, mr.lit, nullptr, blend, mr.sortingOrder, 0);
        } else {
            AddQuad(model, inner, faceNormal, false, all, kQuadUv, mr.lit, nullptr, blend, mr.sortingOrder,
                    0);
        }
        // The four rims, each between an outer edge and the inner square's edge.
        for (int e = 0; e < 4; ++e) {
            const int a = e, b = (e + 1) % 4;
            const Vector3 rim[4] = {outer[a], outer[b], inner[b], inner[a]};
            // Points from the centre of the face to the middle of this outer edge, the direction
            // in which the rim's normal leans.
            const Vector3 mid = (outer[a] + outer[b]) * 0.5f - o;
            const Vector3 n = TransformNormal(inverse, (f.n + mid.Normalized() * Lean).Normalized());
            // Two-sided, because a leaning normal can point away from the viewer while the face
            // itself is seen; one-sided, the rim would be dropped and leave a gap.
            AddQuad(model, rim, n, true, all, kQuadUv, mr.lit, nullptr, blend, mr.sortingOrder, 0);
        }
    }
}

void RenderSystem::AddSprite(const SpriteRenderer& sr) {
    if (!sr.sprite || sr.color.a <= 0.0f) return;
    const Sprite& sp = *sr.sprite;
    Matrix4 model = sr.transform()->localToWorldMatrix();
    // The sprite's size belongs to the test: a width or height of 0 leaves nothing to draw even
    // when the model has an inverse.
    if (std::fabs(Determinant3(model) * sp.size.x * sp.size.y) < 1e-12f) return;
    Matrix4 inverse = model.Inverse();
    float hx = sp.size.x * 0.5f, hy = sp.size.y * 0.5f;
    const Vector3 corners[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    const Color colors[4] = {sr.color, sr.color, sr.color, sr.color};
    const Rect& uv = sp.uv;
    // uv.y is the upper edge of the image, so the two lower corners take y plus height.
    const Vector2 uvs[4] = {
        {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
    // Seen from both sides and unlit. Even an opaque sprite is blended, as its texture may hold
    // transparent texels.
    AddQuad(model, corners, TransformNormal(inverse, {0, 0, -1}), true, colors, uvs, false,
            GpuTexture(sp.texture), sr.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, sr.sortingOrder,
            1);
}

// Takes one flat quad through the whole pipeline: to world space, facing, light, view space, near
// clipping, projection to output pixels and bounds. It adds one face of three to five vertices, or
// nothing when the quad is turned away, out of range or off screen.
void RenderSystem::AddQuad(const Matrix4& model, const Vector3 corners[4], Vector3 n, bool twoSided,
                           const Color colors[4], const Vector2 uvs[4], bool lit, SDL_Texture* texture,
                           SDL_BlendMode blend, int sortingOrder, int kind) {
    Vector3 world[4];
    Vector3 centre{};
    for (int i = 0; i < 4; ++i) {
        world[i] = model.MultiplyPoint3x4(corners[i]);
        centre += world[i];
    }
    centre = centre * 0.25f;
    // An orthographic camera looks the same way everywhere; with perspective the direction depends
    // on where the quad is.
    Vector3 toViewer = _orthographic ? -_cameraForward : (_cameraPosition - centre);
    float facing = Vector3::Dot(n, toViewer);
    if (facing < 0.0f) {
        if (!twoSided) return;
        n = -n;  // the side we see is lit
    }
    float intensity = 1.0f;
    if (lit) {
        Vector3 towardsLight = -LightDirection.Normalized();
        // Light from behind counts as 0, so a face turned away from it keeps the ambient share and
        // cannot get darker than that.
        intensity = Ambient + Diffuse * std::max(0.0f, Vector3::Dot(n, towardsLight));
    }

    ClipVertex in[4];
    float depth = 0.0f;
    bool anyInFront = false, anyBeforeFar = false;
    for (int i = 0; i < 4; ++i) {
        in[i] = {_view.MultiplyPoint3x4(world[i]), colors[i], uvs[i]};
        depth += in[i].p.z;
        anyInFront |= in[i].p.z > _near;
        anyBeforeFar |= in[i].p.z < _far;
    }
    // Dropped only when the whole quad lies on the wrong side of one plane. There is no clipping
    // at the far plane: a quad that crosses it is drawn in full.
    if (!anyInFront || !anyBeforeFar) return;
    // The mean of the four unclipped corners, so a face keeps its place in the paint order when
    // the near plane starts to cut it.
    depth *= 0.25f;

    // Clip against the near plane (at most one more corner).
    ClipVertex out[5];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % 4];
        bool aIn = a.p.z >= _near, bIn = b.p.z >= _near;
        if (aIn) out[count++] = a;
        // Adds the point where the edge crosses the plane. With near 0.3, an edge from depth 0.1
        // to 0.5 is cut at t = 0.5, and colour and uv are taken there too. The divisor cannot be
        // 0, since one end is inside and the other is not.
        if (aIn != bIn && count < 5) out[count++] = Lerp(a, b, (_near - a.p.z) / (b.p.z - a.p.z));
    }
    if (count < 3) return;

    int first = static_cast<int>(_vertices.size());
    bool left = true, right = true, below = true, above = true;
    for (int i = 0; i < count; ++i) {
        // Projecting comes after clipping because perspective divides by depth: corners at or
        // behind the camera would land in wrong places.
        Vector3 ndc = _proj.MultiplyPoint(out[i].p);
        left &= ndc.x < -1.0f;
        right &= ndc.x > 1.0f;
        below &= ndc.y < -1.0f;
        above &= ndc.y > 1.0f;
        // From -1..1 to screen units: 0 becomes 640 on a screen 1280 wide.
        Vector2 sp{(ndc.x + 1.0f) * 0.5f * static_cast<float>(_letterbox.screenWidth),
                   (ndc.y + 1.0f) * 0.5f * static_cast<float>(_letterbox.screenHeight)};
        Vector2 px = _letterbox.ToOutput(sp);
        _vertices.push_back(SDL_Vertex{SDL_FPoint{px.x, px.y}, ToSdl(out[i].c, intensity),
                                       SDL_FPoint{out[i].uv.x, out[i].uv.y}});
    }
    // All corners must lie beyond the same side. A large quad whose corners are past different
    // sides may still cross the view and is kept. The vertices are taken back, as no face will
    // refer to them.
    if (left || right || below || above) {  // wholly off screen
        _vertices.resize(static_cast<size_t>(first));
        return;
    }
    float x0 = _vertices[static_cast<size_t>(first)].position.x, x1 = x0;
    float y0 = _vertices[static_cast<size_t>(first)].position.y, y1 = y0;
    for (size_t i = static_cast<size_t>(first) + 1; i < _vertices.size(); ++i) {
        x0 = std::min(x0, _vertices[i].position.x);
        x1 = std::max(x1, _vertices[i].position.x);
        y0 = std::min(y0, _vertices[i].position.y);
        y1 = std::max(y1, _vertices[i].position.y);
    }
    // The flags start as false; AddMesh, AddMeshKept and SplitStillFaces set them where they
    // apply.
    _faces.push_back(Face{depth, sortingOrder, kind, _sequence++, first, count, texture, blend, false, false,
                          false, false, SDL_FRect{x0, y0, x1 - x0, y1 - y0}});
}

// ---------------------------------------------------------------------------------------------------------

OffscreenRenderer::OffscreenRenderer(int width, int height) {
    // Sizes below 1 are raised to 1. If a step fails the constructor stops there, and what comes
    // after it stays null.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                              SDL_PIXELFORMAT_RGB888);
    if (!_surface) return;
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) return;
    _system = std::make_unique<RenderSystem>(_renderer);
}

OffscreenRenderer::~OffscreenRenderer() {
    // Reverse order of creation: the system frees its textures through the renderer, and the
    // renderer draws into the surface.
    _system.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

// Gives a pixel as 0xRRGGBB. A position outside the surface gives 0, which cannot be told from
// black.
uint32_t OffscreenRenderer::PixelAt(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return 0;
    // SDL gathers drawing commands, so they must be carried out before the surface's memory is
    // read.
    SDL_RenderFlush(_renderer);
    // The pitch counts bytes and may exceed four times the width, so the row is found by bytes
    // before it is read as words.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(_surface->pixels) +
                                                        y * _surface->pitch);
    return row[x] & 0xffffffu;
}

namespace {
// An SDL stream that collects what is written into a string, so the picture reaches its file through a
// writer that checks the write and the close (SDL_image's own file stream ignores a failed close).
size_t AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    // Counted in items and not bytes, as SDL's write callback expects; appending takes all of
    // them.
    return count;
}
// Only the write position can be asked for (an encoder asks where it started); the stream cannot go back.
Sint64 SeekStringStream(SDL_RWops* rw, Sint64 offset, int whence) {
    auto size = static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return size;
    if (whence == RW_SEEK_SET && offset == size) return size;
    return SDL_SetError("the picture stream only appends");
}
Sint64 StringStreamSize(SDL_RWops* rw) { return SeekStringStream(rw, 0, RW_SEEK_END); }
size_t ReadNothing(SDL_RWops*, void*, size_t, size_t) { return 0; }
int CloseStringStream(SDL_RWops* rw) {
    // Frees the stream alone; the string belongs to SavePNG, which still needs it.
    SDL_FreeRW(rw);
    return 0;
}
}  // namespace

// Encodes the surface into a string first and writes the file afterwards, so a failed encoding
// does not touch the file. `why` may be null and is filled only on failure.
bool OffscreenRenderer::SavePNG(const std::string& path, std::string* why) const {
    if (!_surface) {
        if (why) *why = "nothing was drawn";
        return false;
    }
    SDL_RenderFlush(_renderer);
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        if (why) *why = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->write = AppendToString;
    rw->seek = SeekStringStream;
    rw->size = StringStreamSize;
    rw->read = ReadNothing;
    rw->close = CloseStringStream;
    rw->hidden.unknown.data1 = &png;
    // The last argument has SDL_image close the stream, so `rw` must not be used after this call.
    if (IMG_SavePNG_RW(_surface, rw, 1) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    OutputFile file;
    if (file.Open(path)) {
        file.Write(png);
        file.Close();
    }
    // Asked after closing, so that a failure to open, write or close all end up in this one
    // answer.
    if (!file.ok() && why) *why = file.error();
    return file.ok();
}
