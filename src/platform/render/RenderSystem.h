#pragma once
// Draws the scenes through one SDL_Renderer: for every camera (increasing depth) it clears to the camera's
// background colour and paints the faces of the active mesh and sprite renderers back to front (view
// depth of each face's centre; ties: sortingOrder, then meshes before sprites, then scene order), with a
// fixed directional light plus ambient on lit meshes. Then every active, enabled ScreenDrawable draws
// through Draw2D in increasing drawOrder. The game Screen is letterboxed into the renderer's output.
//
// Cubes hide their back faces; quads and sprites are two-sided. GPU copies of textures and glyph atlases
// are kept per RenderSystem. Scratch buffers are reused, so a steady scene does not allocate per frame.
//
// The still layer: the first camera's untextured mesh faces whose renderer drew exactly the same vertices
// in this system's previous frame are kept, over the clear, fill and backdrop, as one picture drawn
// `supersample` times larger and filtered down (smooth edges); each frame copies it and paints only the
// other faces. A still face is left out of the picture (drawn each frame instead) when a face painted
// before it and not in the picture overlaps it, so the paint order holds. The picture keeps the exact
// vertices it was drawn from; bands of it whose faces or order changed are drawn again, all of it when the
// output size, screen, fill or backdrop changed. Over a ground (the board's opaque well) the picture's
// faces are those within the ground's bounds and the still faces reaching into it; a new backdrop then
// redraws only the rim where it shows between them and the ground's inside, so a pulsing sky keeps it.
// On the software renderer a vertical gradient backdrop is kept as one column (rasterised as usual) that
// copies stretch across, and what shows around the picture over a ground goes straight to the output: a
// sky that pulses every frame costs a column and a few copies.
//
// The opaque cover: the screen drawables drawn first may promise rectangles they paint opaque (the board
// frame's bands); the world is then drawn only where it still shows: the picture or backdrop copied
// around them, the faces clipped to what lies between.
#include <SDL.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/GlyphCache.h"
#include "platform/render/Letterbox.h"

class Camera;
class MeshRenderer;
class ScreenDrawable;
class SpriteRenderer;
struct Texture;

class RenderSystem {
public:
    // Light travelling towards the scene (from the upper left, in front), and the lighting mix.
    static constexpr Vector3 LightDirection{0.35f, -0.45f, 0.82f};
    static constexpr float Ambient = 0.5f;
    static constexpr float Diffuse = 0.55f;

    explicit RenderSystem(SDL_Renderer* renderer);  // does not take ownership
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The whole picture into the renderer's output (no present).
    void Render();
    // Draw2D draws into this output between these two calls (Render uses them for the screen pass).
    void BeginScreenSpace();
    void EndScreenSpace();

    SDL_Renderer* renderer() const { return _renderer; }
    const Letterbox& letterbox() const { return _letterbox; }
    // Re-reads the output size (Render does this itself).
    void UpdateLetterbox();
    // This renderer's copy of `texture`, refreshed when its revision changes; null for null or empty.
    SDL_Texture* GpuTexture(const Texture* texture);
    GlyphCache& glyphs() { return _glyphs; }
    // The viewport of the game Screen in output pixels (the clip rectangle of the whole screen).
    SDL_Rect screenRect() const;

    // Fills the quad `p` (output pixels: bottom-left, bottom-right, top-right, top-left) in one colour as
    // a rectangle when it is one, covering the pixels its two triangles would; false when it is not, and
    // on a GPU renderer, whose rasteriser's edge precision the rectangle cannot know (a browser's showed
    // one-pixel seams where a fill met a neighbour's triangles), and which batches triangles anyway.
    bool FillAsRect(const Vector2 p[4], SDL_Color c);
    // Draws the textured quad `v` (output pixels, as for FillAsRect) as a scaled copy when it is an
    // upright, unmirrored rectangle in one colour; false when it is not.
    bool CopyAsRect(const SDL_Vertex v[4], SDL_Texture* texture, SDL_BlendMode blend);
    bool software() const { return _software; }

    // The still layer on or off (off: every face each frame, as drawn directly) and its supersampling
    // (1: the same pixels as drawn directly; 2 when the output's textures can be that large).
    void SetStillLayer(bool on, int supersample = 2);
    struct LayerStats {
        int frames = 0;        // frames that used the picture
        int redraws = 0;       // of them, frames that drew part of it again
        int bands = 0;         // bands drawn again in all
        int64_t pixels = 0;    // output pixels drawn again in all
        int stillFaces = 0;    // faces in the picture in the last frame
        int otherFaces = 0;    // faces drawn directly in the last frame
        int64_t covered = 0;   // output pixels of the last frame left to the screen drawables' cover
        int rowBackdrops = 0;  // backdrops painted as rows of one colour
    };
    const LayerStats& layerStats() const { return _layerStats; }
    // The screen drawables' opaque cover honoured (on) or the world drawn under it too (off).
    void SetOpaqueCover(bool on) { _coverOn = on; }
    // A vertical gradient behind the world kept as one column stretched across (on; the software renderer
    // only) or as a picture of its two triangles (off): the same pixels either way.
    void SetBackdropByRows(bool on) {
        _backdropByRows = on;
        _backdrop.vertices.clear();  // painted again
    }

    // Screen-space drawing (Draw2D's) goes out through these, so that a picture can hold it: a rectangle
    // fill (blended unless opaque), a copy with its texture's tint, blending and scaling, triangles, and
    // the clip rectangle (null: none).
    void ScreenFill(const SDL_Rect& r, SDL_Color c);
    void ScreenCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color tint,
                    SDL_BlendMode blend, SDL_ScaleMode scale);
    void ScreenGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount);
    void ScreenClip(const SDL_Rect* clip);

    // Pictures (the software renderer's): what is drawn between BeginPicture and EndPicture of one owner
    // is kept as a picture of the pixels it painted and copied in later frames, instead of drawn, while
    // the drawing itself, what was drawn below it and the glyphs and textures it used stay the same, and
    // the world does not show below it. What is drawn between BeginLive and EndLive inside a picture is
    // drawn over it every frame (a gauge, a running clock), when nothing of the picture drawn after it
    // overlaps it. A picture is taken once its drawing has held for a frame, so parts that change every
    // frame cost no more than drawing them. The same pixels as drawing it all every frame.
    void BeginPicture(const void* owner);
    void EndPicture(const void* owner);
    void BeginLive();
    void EndLive();
    void SetPictures(bool on) { _picturesOn = on; }
    struct PictureStats {
        int copied = 0;  // pictures copied instead of drawn
        int taken = 0;   // pictures taken
    };
    const PictureStats& pictureStats() const { return _pictureStats; }

    // Shared scratch space for Draw2D.
    std::vector<SDL_Vertex>& scratchVertices() { return _draw2dVertices; }
    std::vector<int>& scratchIndices() { return _draw2dIndices; }

private:
    struct Face {
        float depth;
        int sortingOrder;
        int kind;  // 0 mesh, 1 sprite
        int sequence;
        int firstVertex;
        int vertexCount;
        SDL_Texture* texture;
        SDL_BlendMode blend;
        bool backdrop;   // a gradient plane (the sky)
        bool still;      // its renderer drew the same vertices last frame
        bool layered;    // shown by the still layer's picture alone this frame
        bool inPicture;  // in the picture (then also drawn on its own when not layered)
        SDL_FRect box;   // bounds in output pixels
    };
    // A face as the still layer's picture holds it.
    struct LayerFace {
        int firstVertex;
        int vertexCount;
        SDL_BlendMode blend;
        SDL_FRect box;
    };
    struct Layer {
        SDL_Texture* picture = nullptr;  // output size
        SDL_Texture* scratch = nullptr;  // one band, supersampled
        int width = 0, height = 0, scale = 0;
        bool valid = false;
        // Over a ground (an opaque rectangle square to the view behind the resting meshes) the picture
        // holds only `rect`: the ground and the faces reaching into its inside (`inner`, where nothing
        // behind the ground shows); else the whole output, the sky with it.
        bool grounded = false;
        SDL_Rect rect{}, inner{};
        bool aroundHeld = false;  // the picture holds what lies behind around `rect`
        uint32_t backdropRevision = 0;
        bool backdrop = false;
        SDL_Rect screen{};
        SDL_Color fill{};
        bool fillOn = false;
        std::vector<SDL_Vertex> vertices;  // of the faces below, in paint order
        std::vector<LayerFace> faces;
    };
    // A band of the picture to draw again: output rows [row * BandRows, +BandRows), columns [x0, x1).
    struct Dirty {
        int x0, x1;
    };
    // The output after the first camera's clear, fill and farthest face when that face is a backdrop, kept
    // with what it was drawn from and drawn again only when any of it changes.
    struct Backdrop {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::vector<SDL_Vertex> vertices;
        SDL_Rect screen{};
        SDL_Color fill{};
        bool fillOn = false;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        // Kept as one column of the output's rows (the texture left unpainted), for copies that stretch
        // it across: every column of the screen holds the same.
        bool byRows = false;
        std::vector<uint32_t> rows;  // 0xRRGGBB, the output's height
        SDL_Texture* column = nullptr;
        int columnHeight = 0;
    };
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint32_t revision = 0;
        int width = 0, height = 0;
        bool opaque = false;  // every texel
    };
    // The camera's faces, projected and sorted far to near; then drawn in batches from the `from`th on.
    void CollectFaces(const Camera& camera);
    void DrawFaces(size_t from, bool skipLayered);
    void DrawFaceList(const std::vector<Face>& faces, const std::vector<int>& order, size_t from,
                      const std::vector<SDL_Vertex>& vertices, bool skipLayered);
    void ClearOutput();
    // The active screen drawables in drawing order.
    void CollectDrawables();
    // What of the output the world still shows through the cover (`_visible`) and the clip of its faces.
    void FindCover(const SDL_Rect& screen);
    // Takes `cover` (output pixels) out of `_visible`; false when that would split it into too many.
    bool Uncover(const SDL_Rect& cover);
    // Copies a texture of the output's size where the world shows.
    void CopyVisible(SDL_Texture* texture);
    void FillScreen(const Camera& camera, const SDL_Rect& screen);
    // True when the clear, the camera's fill and its first face went out as the kept picture.
    bool DrawBackdrop(const Camera& camera, const SDL_Rect& screen);
    // Brings the kept backdrop up to date; false when the first face is no backdrop or it cannot be kept.
    bool UpdateBackdrop(const Camera& camera, const SDL_Rect& screen);
    void DrawBackdropFace(const Face& f);
    // The backdrop's colour on every row into its column, drawn through one column of the backdrop
    // texture (the current target), when the first face is a vertical gradient across the screen; false
    // when it is not.
    bool ReadBackdropRows(const Camera& camera, const SDL_Rect& screen, const Face& f);
    // The kept backdrop's `src` scaled into `dst` of the current target (nearest, as a copy would); `dst`
    // lies within the clip rectangle.
    void CopyBackdrop(const SDL_Rect& src, const SDL_Rect& dst);
    // What lies behind the world (the backdrop, else the clear and the camera's fill) into `r`.
    void PaintBehind(const Camera& camera, const SDL_Rect& screen, bool backdrop, const SDL_Rect& r);
    // The parts of `outer` outside `inner` (which lies within it), into `pieces`; how many (at most 4).
    static int Around(const SDL_Rect& outer, const SDL_Rect& inner, SDL_Rect* pieces);
    // The still layer for the first camera: true when the picture went out (then only the faces left out
    // of it remain to draw).
    // `drawn`: how many faces in paint order went out with it (the backdrop).
    bool DrawStillLayer(const Camera& camera, const SDL_Rect& screen, size_t* drawn);
    // The ground in paint order (npos when none) and the part of the output it surely covers.
    size_t FindGround(size_t from, int width, int height, SDL_Rect* inside) const;
    // The picture's rectangle over a ground.
    SDL_Rect PictureAround(size_t from, size_t ground, const SDL_Rect& inner, int width, int height) const;
    // Splits the faces from the `from`th on; over a ground (the `ground`th), only faces wholly inside
    // `rect` join the picture. False when the ground itself had to leave it.
    bool SplitStillFaces(size_t from, int width, int height, size_t ground, const SDL_Rect& rect);
    bool LayerMatches(size_t from) const;
    void MarkDirty(const SDL_FRect& box);
    void MarkAll();  // every band of the picture's rectangle
    void FindDirtyBands(size_t from);
    // Rows [top, bottom) of the band, within the picture's rectangle.
    void RedrawBand(int row, int x0, int x1, size_t from, const SDL_Rect& screen, int top = INT_MIN,
                    int bottom = INT_MAX);
    void KeepLayerKey(size_t from);
    // The first camera's faces of `mr`: those of the frame before again when nothing they come from
    // changed (then they are still), else made anew and kept.
    void AddMeshKept(const MeshRenderer& mr);
    void AddMesh(const MeshRenderer& mr);
    void AddBevelledCube(const MeshRenderer& mr, const Matrix4& model, const Matrix4& inverse,
                         SDL_BlendMode blend);
    void AddSprite(const SpriteRenderer& sr);
    // One planar polygon of four corners (object space) with per-corner colour and uv.
    void AddQuad(const Matrix4& model, const Vector3 corners[4], Vector3 worldNormal, bool twoSided,
                 const Color colors[4], const Vector2 uvs[4], bool lit, SDL_Texture* texture,
                 SDL_BlendMode blend, int sortingOrder, int kind);
    void Flush(SDL_Texture* texture, SDL_BlendMode blend, const std::vector<SDL_Vertex>& vertices);
    void DropTextures();

    // One drawing call of the screen pass, as ScreenFill and the others take it.
    struct ScreenOp {
        enum class Kind { Fill, Copy, Geometry, Clip } kind = Kind::Fill;
        SDL_Texture* texture = nullptr;
        SDL_Rect src{}, dst{};  // a clip's rectangle in `dst`
        SDL_Color color{};
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        bool clipOn = false;
        bool live = false;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // in the picture's buffers
        SDL_Rect box{};  // the output pixels it may paint (clipped); empty for a clip
    };
    void Emit(ScreenOp op, const SDL_Vertex* vertices = nullptr, const int* indices = nullptr);
    void Execute(const ScreenOp& op, const SDL_Vertex* vertices, const int* indices);
    uint64_t HashOp(const ScreenOp& op, const SDL_Vertex* vertices, const int* indices) const;
    void LogDrawn(const SDL_Rect& box, uint64_t hash);
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        SDL_Rect region{};
        uint64_t key = 0, pendingKey = 0;
        bool valid = false;
    };
    bool _picturesOn = true;
    bool _screenPass = false;
    bool _coverKnown = false;  // `_visible` tells this frame's world
    int _pictureDepth = 0;
    bool _live = false;
    int _liveDepth = 0;
    SDL_Rect _clip{};  // the screen pass's clip rectangle as set
    bool _clipOn = false;
    SDL_Rect _pictureClip{};  // at BeginPicture
    bool _pictureClipOn = false;
    std::vector<ScreenOp> _pictureOps;
    std::vector<SDL_Vertex> _pictureVertices;
    std::vector<int> _pictureIndices;
    struct Drawn2D {
        SDL_Rect box;
        uint64_t hash;
    };
    std::vector<Drawn2D> _screenLog;  // what the screen pass drew so far this frame
    std::unordered_map<const void*, Picture> _pictures;
    std::vector<uint32_t> _pictureCapture;
    uint64_t _textureChanges = 0;
    PictureStats _pictureStats;

    SDL_Renderer* _renderer;
    bool _software = false;
    Letterbox _letterbox;
    GlyphCache _glyphs;
    std::unordered_map<const Texture*, CachedTexture> _textures;
    uint32_t _textureGeneration = 0;
    Backdrop _backdrop;
    uint32_t _backdropRevision = 0;
    uint32_t _backdropSeen = 0;  // the revision the frame before showed
    bool _backdropByRows = true;
    bool _layerOn = true;
    bool _trackStill = false;  // while the first camera's faces are collected
    uint32_t _frame = 0;
    int _supersample = 2;
    Layer _layer;
    LayerStats _layerStats;
    // What each mesh renderer drew last frame (a hash of its vertices), to tell still meshes.
    // What a mesh renderer was drawn from (transform, material, settings), and what it drew.
    static constexpr int MeshKeySize = 32;
    struct Drawn {
        uint32_t frame = 0;
        uint32_t cameraEpoch = 0;
        bool kept = false;
        float key[MeshKeySize] = {};
        std::vector<SDL_Vertex> vertices;
        std::vector<Face> faces;  // first vertices counted from the start of `vertices`
    };
    static constexpr int CameraKeySize = 48;
    float _cameraKey[CameraKeySize] = {};
    uint32_t _cameraEpoch = 1;
    // Open addressing by the renderer's address, so a renderer seen for the first time (a burst's
    // fragments) costs no allocation; the table grows, and forgets long-unseen renderers, rarely.
    struct DrawnSlot {
        const MeshRenderer* renderer = nullptr;
        Drawn drawn;
    };
    std::vector<DrawnSlot> _drawnBy;
    size_t _drawnCount = 0;
    // The slot of `mr`, made empty when it is new (`added`).
    Drawn& DrawnFor(const MeshRenderer* mr, bool* added);
    // Rebuilds the table `slots` large, leaving out renderers unseen for a long while.
    void RebuildDrawn(size_t slots, bool forget);
    int _renderersSeen = 0;
    std::vector<int> _otherFaces;
    std::vector<uint8_t> _tiles;
    int _tilesWide = 0, _tilesHigh = 0;
    std::vector<Dirty> _dirty;
    std::vector<std::pair<uint64_t, int>> _oldHashes, _newHashes;
    std::vector<int> _matchedOld;
    std::vector<Face> _bandFaces;
    std::vector<int> _bandOrder;
    std::vector<SDL_Vertex> _bandVertices;

    // Per camera.
    Matrix4 _view, _proj;
    Vector3 _cameraPosition, _cameraForward;
    bool _orthographic = false;
    float _near = 0.3f, _far = 1000.0f;
    int _sequence = 0;

    std::vector<Camera*> _cameras;
    std::vector<ScreenDrawable*> _drawables;
    bool _coverOn = true;
    std::vector<SDL_Rect> _visible, _uncovered;
    SDL_Rect _worldClip{};
    bool _worldShows = true;
    std::vector<std::pair<int, int>> _drawableOrder;
    std::vector<Face> _faces;
    std::vector<int> _faceOrder;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<SDL_Vertex> _draw2dVertices;
    std::vector<int> _draw2dIndices;
};

// A software renderer drawing into a surface of its own: headless runs, screenshots, tests. Needs no
// display and no video driver.
class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const { return _system != nullptr; }
    RenderSystem& system() { return *_system; }
    SDL_Surface* surface() const { return _surface; }
    int width() const { return _surface ? _surface->w : 0; }
    int height() const { return _surface ? _surface->h : 0; }
    // 0xRRGGBB of an output pixel (top-left origin); 0 outside.
    uint32_t PixelAt(int x, int y) const;
    // Writes the picture as a PNG file; false with the reason in `why` when any step fails.
    bool SavePNG(const std::string& path, std::string* why = nullptr) const;

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<RenderSystem> _system;
};
