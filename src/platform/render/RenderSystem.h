#pragma once
// Draws the scenes through one SDL_Renderer: for every camera (increasing depth) it clears to the camera's
// background colour and paints the faces of the active mesh and sprite renderers back to front (view
// depth of each face's centre; ties: sortingOrder, then meshes before sprites, then scene order), with a
// fixed directional light plus ambient on lit meshes. Then every active, enabled ScreenDrawable draws
// through Draw2D in increasing drawOrder. The game Screen is letterboxed into the renderer's output.
//
// Cubes hide their back faces; quads and sprites are two-sided. GPU copies of textures and glyph atlases
// are kept per RenderSystem. Scratch buffers are reused, so a steady scene does not allocate per frame.
#include <SDL.h>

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
        bool backdrop;  // a gradient plane (the sky)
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
    };
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint32_t revision = 0;
        int width = 0, height = 0;
    };
    // The camera's faces, projected and sorted far to near; then drawn in batches from the `from`th on.
    void CollectFaces(const Camera& camera);
    void DrawFaces(size_t from);
    void ClearOutput();
    void FillScreen(const Camera& camera, const SDL_Rect& screen);
    // True when the clear, the camera's fill and its first face went out as the kept picture.
    bool DrawBackdrop(const Camera& camera, const SDL_Rect& screen);
    void AddMesh(const MeshRenderer& mr);
    void AddBevelledCube(const MeshRenderer& mr, const Matrix4& model, const Matrix4& inverse,
                         SDL_BlendMode blend);
    void AddSprite(const SpriteRenderer& sr);
    // One planar polygon of four corners (object space) with per-corner colour and uv.
    void AddQuad(const Matrix4& model, const Vector3 corners[4], Vector3 worldNormal, bool twoSided,
                 const Color colors[4], const Vector2 uvs[4], bool lit, SDL_Texture* texture,
                 SDL_BlendMode blend, int sortingOrder, int kind);
    void Flush(SDL_Texture* texture, SDL_BlendMode blend);
    void DropTextures();

    SDL_Renderer* _renderer;
    Letterbox _letterbox;
    GlyphCache _glyphs;
    std::unordered_map<const Texture*, CachedTexture> _textures;
    uint32_t _textureGeneration = 0;
    Backdrop _backdrop;

    // Per camera.
    Matrix4 _view, _proj;
    Vector3 _cameraPosition, _cameraForward;
    bool _orthographic = false;
    float _near = 0.3f, _far = 1000.0f;
    int _sequence = 0;

    std::vector<Camera*> _cameras;
    std::vector<ScreenDrawable*> _drawables;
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
