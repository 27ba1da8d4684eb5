// What the renderer paints, probed pixel by pixel on a small software target. The fixture's orthographic
// camera maps world (x, y) to output pixel (40 + 10x, 60 - 10y) on an 80 x 120 screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Draw2D.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace {
// Packs 0xRRGGBB, so Rgb(255, 0, 128) is 0xff0080. The arguments must be 0 to 255, as nothing is
// masked and a larger one would spill into the channel above.
constexpr uint32_t Rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol = 3) {
    // Channels are compared one by one, since a difference of the packed numbers would mislead:
    // 0x010000 and 0x00ffff are 1 apart as numbers but far apart as colours. Bits above the red
    // channel are ignored.
    for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((want >> shift) & 0xff);
        if (std::abs(a - b) > tol) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "got %06x, want %06x", got, want);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// A plain unweighted sum from 0 to 765, enough to tell which of two greys is brighter.
int Luma(uint32_t c) { return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff)); }

// Fills one rectangle with one colour, so the colour of a probed pixel tells which drawable
// painted it last.
class FillDrawable : public ScreenDrawable {
public:
    Rect rect;
    Color color;
    void DrawScreen() override { Draw2D::FillRect(rect, color); }
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // Textures are kept by name, so a name reused from an earlier test would otherwise find
        // the old texture.
        Textures::Reset();
        Screen::SetSize(80, 120);
        SceneManager::Register("RenderTest", [](Scene&) {});
        SceneManager::LoadScene("RenderTest");
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetLocalPosition({0, 0, -10});
        camera = o->AddComponent<Camera>();
        camera->orthographic = true;
        // Half the view height: 12 units over 120 pixels make the 10 pixels a unit that the probes
        // count on. Changing this or the screen size moves every probe that looks at the world.
        camera->orthographicSize = 6.0f;
        camera->backgroundColor = Color::black();
    }
    void TearDown() override {
        Engine::Reset();
        Textures::Reset();
        Screen::SetSize(750, 1334);
    }
    // Unlit by default, so the material colour reaches the pixel unshaded and can be compared
    // directly.
    MeshRenderer* Mesh(MeshShape shape, Vector3 pos, Vector3 scale, Color c, bool lit = false) {
        GameObject* o = GameObject::Create("Mesh");
        o->transform()->SetLocalPosition(pos);
        o->transform()->SetLocalScale(scale);
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->mesh = shape;
        mr->lit = lit;
        mr->material()->color = c;
        return mr;
    }
    // The renderer is given the caller's pointer, so the sprite has to outlive the object. The
    // tests use static sprites, which are still there when TearDown runs.
    SpriteRenderer* SpriteAt(Vector3 pos, const Sprite* sprite) {
        GameObject* o = GameObject::Create("Sprite");
        o->transform()->SetLocalPosition(pos);
        auto* sr = o->AddComponent<SpriteRenderer>();
        sr->sprite = sprite;
        return sr;
    }
    Camera* camera = nullptr;
};

TEST_F(RenderTest, NearerFacesCoverFartherOnesWhateverTheCreationOrder) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near created first" : "far created first");
        // Called by hand to start each pass with an empty scene. GoogleTest calls SetUp and
        // TearDown around the whole test too, so both must bear being run twice in a row.
        SetUp();
        if (nearFirst) Mesh(MeshShape::Quad, {0, 0, 0}, {4, 4, 1}, Color{1, 0, 0});
        // The camera is at z = -10, so the quad is 10 units away and the cube's front face, at z =
        // 4.5, is 14.5 away. The quad spans pixels 20 to 60 across and the cube 10 to 70.
        Mesh(MeshShape::Cube, {0, 0, 5}, {6, 6, 1}, Color{0, 0, 1});
        if (!nearFirst) Mesh(MeshShape::Quad, {0, 0, 0}, {4, 4, 1}, Color{1, 0, 0});
        OffscreenRenderer out(80, 120);
        out.system().Render();
        EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(255, 0, 0)));
        EXPECT_TRUE(Near(out.PixelAt(40 + 25, 60), Rgb(0, 0, 255)));  // only the far cube reaches x = 2.5
        TearDown();
    }
}

TEST_F(RenderTest, EqualDepthIsOrderedBySortingOrderThenMeshesBeforeSprites) {
    static Sprite plain;  // no texture: a tinted square
    plain.size = {4, 4};
    struct Case {
        const char* name;
        int meshOrder, spriteOrder;
        uint32_t expected;
    } cases[] = {
        {"same order: sprite on top", 0, 0, Rgb(0, 255, 0)},
        {"mesh ordered later", 3, 0, Rgb(255, 0, 0)},
        {"sprite ordered later", -2, 1, Rgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The sprite is made before the mesh, so with equal orders plain creation order would put
        // the mesh on top. The first case passes only if sprites are drawn after meshes.
        SpriteRenderer* sr = SpriteAt({0, 0, 0}, &plain);
        sr->color = Color{0, 1, 0};
        sr->sortingOrder = c.spriteOrder;
        Mesh(MeshShape::Quad, {0, 0, 0}, {4, 4, 1}, Color{1, 0, 0})->sortingOrder = c.meshOrder;
        OffscreenRenderer out(80, 120);
        out.system().Render();
        EXPECT_TRUE(Near(out.PixelAt(40, 60), c.expected));
        TearDown();
    }
}

TEST_F(RenderTest, BottomColorQuadIsAVerticalGradient) {
    // 8 by 12 units fill the 80 by 120 screen exactly, so the first and last rows show the two
    // ends of the gradient.
    MeshRenderer* back = Mesh(MeshShape::Quad, {0, 0, 0}, {8, 12, 1}, Color{1, 0, 0});
    back->material()->SetColor("_BottomColor", Color{0, 0, 1});
    OffscreenRenderer out(80, 120);
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40, 0), Rgb(255, 0, 0), 6));
    EXPECT_TRUE(Near(out.PixelAt(40, 119), Rgb(0, 0, 255), 6));
    // Halfway down, each colour contributes half, 127.5 of 255. The wider tolerance allows for row
    // centres lying half a pixel off the edges and the middle.
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(128, 0, 128), 6));
}

TEST_F(RenderTest, AGradientBackdropPaintedAsRowsShowsTheTrianglesPixels) {
    struct Case {
        const char* name;
        Vector3 scale;
        float turn;  // degrees about the view axis
        float alpha;
        int outputWidth, outputHeight;  // the 80 x 120 screen letterboxed into them
        bool clear;                     // the camera's fill under the backdrop
        bool rows;                      // painted as rows
    } cases[] = {
        {"filling the screen", {30, 40, 1}, 0, 1, 80, 120, true, true},
        {"short of the screen's top and bottom: the fill shows there", {30, 8, 1}, 0, 1, 80, 120, true, true},
        {"letterboxed: black bars beside the screen", {30, 40, 1}, 0, 1, 140, 120, true, true},
        {"letterboxed: black bars above and below", {30, 40, 1}, 0, 1, 80, 200, true, true},
        {"translucent over the fill", {30, 40, 1}, 0, 0.6f, 80, 120, true, true},
        {"translucent over no fill", {30, 40, 1}, 0, 0.6f, 80, 120, false, true},
        {"narrower than the screen: triangles", {4, 40, 1}, 0, 1, 80, 120, true, false},
        {"turned: triangles", {30, 40, 1}, 10, 1, 80, 120, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A perspective camera, so the backdrop's corners land off the pixel grid; a cube in front of it.
        camera->orthographic = false;
        camera->fieldOfView = 60.0f;
        camera->backgroundColor = Color{0.2f, 0.5f, 0.1f};
        camera->clearBackground = c.clear;
        MeshRenderer* back =
            Mesh(MeshShape::Quad, {0.3f, 0.2f, 10}, c.scale, Color{0.9f, 0.3f, 0.2f, c.alpha});
        back->transform()->SetLocalEulerAngles({0, 0, c.turn});
        MeshRenderer* cube = Mesh(MeshShape::Cube, {0, 0, 0}, {2, 2, 2}, Color{1, 1, 0.5f}, true);
        cube->bevel = 0.1f;
        for (bool layer : {false, true}) {
            SCOPED_TRACE(layer ? "with the still layer" : "without it");
            OffscreenRenderer rows(c.outputWidth, c.outputHeight), triangles(c.outputWidth, c.outputHeight);
            ASSERT_TRUE(rows.ok() && triangles.ok());
            rows.system().SetStillLayer(layer);
            triangles.system().SetStillLayer(layer);
            triangles.system().SetBackdropByRows(false);
            for (int frame = 0; frame < 4; ++frame) {
                // The bottom colour pulses, as in a round's last seconds.
                back->material()->SetColor(
                    "_BottomColor", Color{0.1f + 0.2f * static_cast<float>(frame), 0.2f, 0.8f, c.alpha});
                rows.system().Render();
                triangles.system().Render();
                for (int y = 0; y < c.outputHeight; ++y)
                    for (int x = 0; x < c.outputWidth; ++x)
                        ASSERT_EQ(rows.PixelAt(x, y), triangles.PixelAt(x, y))
                            << "frame " << frame << " at " << x << "," << y;
            }
            EXPECT_EQ(rows.system().layerStats().rowBackdrops > 0, c.rows);
            EXPECT_EQ(triangles.system().layerStats().rowBackdrops, 0);
        }
        TearDown();
    }
}

TEST_F(RenderTest, TranslucentCubeShowsOnlyItsFrontFace) {
    // Over black, one face at half alpha gives half grey; a back face drawn as well would give three
    // quarters.
    Mesh(MeshShape::Cube, {0, 0, 0}, {3, 3, 3}, Color{1, 1, 1, 0.5f});
    OffscreenRenderer out(80, 120);
    out.system().Render();
    // With the back face drawn as well the value would be about 191, far outside the tolerance.
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(128, 128, 128)));
}

TEST_F(RenderTest, LightingShadesFacesByTheirNormal) {
    // A cube turned by 45 degrees about y shows its left and right faces; the light comes from the left.
    MeshRenderer* lit = Mesh(MeshShape::Cube, {0, 0, 0}, {3, 3, 3}, Color{1, 1, 1}, true);
    lit->transform()->SetLocalEulerAngles({0, 45, 0});
    OffscreenRenderer out(80, 120);
    out.system().Render();
    // Half the diagonal of the turned cube is 3 * 0.707 = 2.12 units, so each visible face spans
    // about 21 pixels on its side of column 40. 8 pixels out is well inside a face, clear of the
    // edge in the middle.
    uint32_t left = out.PixelAt(40 - 8, 60), right = out.PixelAt(40 + 8, 60);
    EXPECT_GT(Luma(left), Luma(right));
    EXPECT_LT(Luma(left), 3 * 255);  // lit is not unlit
    // Changed between two renders of the same objects, so the flag has to take effect on the next
    // Render and not just at creation.
    lit->lit = false;
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40 + 8, 60), Rgb(255, 255, 255)));
}

TEST_F(RenderTest, SpriteShowsItsTextureUprightTintedAndAdditive) {
    // 2 x 2 texture, row 0 at the top: red, green / blue, white.
    Texture* tex = Textures::Create("quadrants", 2, 2, {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu});
    static Sprite sprite;
    sprite.texture = tex;
    // 4 units cover pixels 20 to 60 across and 40 to 80 down, 20 pixels a texel. The probes sit at
    // the texel centres, away from the borders where filtering could mix colours.
    sprite.size = {4, 4};
    SpriteRenderer* sr = SpriteAt({0, 0, 0}, &sprite);
    OffscreenRenderer out(80, 120);
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(30, 50), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(out.PixelAt(50, 50), Rgb(0, 255, 0)));
    EXPECT_TRUE(Near(out.PixelAt(30, 70), Rgb(0, 0, 255)));
    EXPECT_TRUE(Near(out.PixelAt(50, 70), Rgb(255, 255, 255)));

    // The tint multiplies the texel, so the white one turns to 255 * 0.5, about 128.
    sr->color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(50, 70), Rgb(128, 128, 128)));

    // A half blue ground tells adding from covering: the red texel added to it gives (255, 0,
    // 128), while covering would give pure red. The tint goes back to white so that it plays no
    // part.
    camera->backgroundColor = Color{0, 0, 0.5f};
    sr->color = Color::white();
    sr->additive = true;
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(30, 50), Rgb(255, 0, 128)));
}

TEST_F(RenderTest, RecreatingATextureUpdatesWhatIsDrawn) {
    Texture* tex = Textures::Create("swatch", 1, 1, {0xffff0000u});
    static Sprite sprite;
    sprite.texture = tex;
    sprite.size = {4, 4};
    SpriteAt({0, 0, 0}, &sprite);
    OffscreenRenderer out(80, 120);
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(255, 0, 0)));

    // The same pointer must come back, because the sprite still holds it and is not touched again.
    EXPECT_EQ(Textures::Create("swatch", 1, 1, {0xff00ff00u}), tex);  // same texture, new pixels
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(0, 255, 0)));

    tex->pixels[0] = 0xff0000ffu;
    // The pointer and the size stay as they were after a write in place, so the raised revision is
    // the sign that the pixels changed.
    ++tex->revision;
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(0, 0, 255)));

    EXPECT_EQ(Textures::Load("/nonexistent/picture.png"), nullptr);
}

TEST_F(RenderTest, ScreenDrawablesPaintInDrawOrderAboveTheWorld) {
    Mesh(MeshShape::Quad, {0, 0, 0}, {8, 12, 1}, Color{1, 1, 1});
    // Each drawable covers the whole screen, so the one painted last decides every pixel.
    auto add = [](int order, Color c, bool enabled) {
        auto* d = GameObject::Create("UI")->AddComponent<FillDrawable>();
        d->rect = {0, 0, 80, 120};
        d->color = c;
        d->drawOrder = order;
        d->SetEnabled(enabled);
    };
    // The higher order is added first, so painting in creation order would leave green. The
    // disabled one has the highest order of all and would show blue if it were drawn.
    add(5, Color{1, 0, 0}, true);
    add(1, Color{0, 1, 0}, true);
    add(9, Color{0, 0, 1}, false);  // disabled: draws nothing
    OffscreenRenderer out(80, 120);
    out.system().Render();
    EXPECT_TRUE(Near(out.PixelAt(40, 60), Rgb(255, 0, 0)));
}

TEST_F(RenderTest, ScreenIsLetterboxedAndDraw2DHasItsOriginBottomLeft) {
    camera->backgroundColor = Color{0, 0, 1};
    auto* d = GameObject::Create("UI")->AddComponent<FillDrawable>();
    // A square in the bottom left corner. At scale 2 it covers output columns 0 to 20 and rows 220
    // to 240, so x = 5 is inside and x = 25 is outside.
    d->rect = {0, 0, 10, 10};
    d->color = Color{1, 1, 0};
    OffscreenRenderer twice(160, 240);  // scale 2, no bars
    twice.system().Render();
    EXPECT_TRUE(Near(twice.PixelAt(5, 235), Rgb(255, 255, 0)));
    EXPECT_TRUE(Near(twice.PixelAt(25, 235), Rgb(0, 0, 255)));

    // The bars are (200 - 80) / 2 = 60 pixels wide and must be black, not the camera's blue. The
    // square moves with the screen to columns 60 to 70, rows 110 to 120.
    OffscreenRenderer wide(200, 120);  // scale 1, screen at x 60..140
    wide.system().Render();
    EXPECT_TRUE(Near(wide.PixelAt(30, 60), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(wide.PixelAt(170, 60), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(wide.PixelAt(100, 60), Rgb(0, 0, 255)));
    EXPECT_TRUE(Near(wide.PixelAt(65, 115), Rgb(255, 255, 0)));
    EXPECT_TRUE(Near(wide.PixelAt(75, 115), Rgb(0, 0, 255)));
}

TEST_F(RenderTest, ClipLimitsDrawingUntilCleared) {
    OffscreenRenderer out(80, 120);
    // Draw2D is used here outside Render, so the test opens and closes screen space itself. After
    // the closing call Draw2D must report itself inactive.
    out.system().BeginScreenSpace();
    Draw2D::SetClip({0, 0, 40, 120});
    Draw2D::FillRect({0, 0, 80, 120}, Color{1, 0, 0});
    Draw2D::ClearClip();
    // Covers the bottom ten rows at full width. The probe at x = 60 lies outside the old clip, so
    // it turns green only if the clip is really gone.
    Draw2D::FillRect({0, 0, 80, 10}, Color{0, 1, 0});
    out.system().EndScreenSpace();
    EXPECT_TRUE(Near(out.PixelAt(20, 60), Rgb(255, 0, 0)));
    EXPECT_TRUE(Near(out.PixelAt(60, 60), Rgb(0, 0, 0)));
    EXPECT_TRUE(Near(out.PixelAt(60, 115), Rgb(0, 255, 0)));
    EXPECT_FALSE(Draw2D::Active());
}

TEST(LetterboxTest, MapsOutputPixelsToGamePointsThroughTheBars) {
    struct Case {
        int outW, outH;
        Vector2 output, game;
    } cases[] = {
        {450, 800, {0, 800}, {0, 0}},  // same size: only the y axis flips
        {450, 800, {225, 0}, {225, 800}},    {900, 800, {225, 800}, {0, 0}},  // bars left and right
        {900, 1600, {450, 800}, {225, 400}},                                  // high-DPI double size
        {450, 1000, {0, 900}, {0, 0}},                                        // bars top and bottom
    };
    for (const Case& c : cases) {
        // The scale is the smaller of the two ratios and the rest is split into equal bars. For
        // 900 x 800 the ratios are 2 and 1, so the scale is 1 and each side bar is 225 wide;
        // output (225, 800) is then game (0, 0).
        Letterbox lb = Letterbox::Fit(450, 800, c.outW, c.outH);
        Vector2 g = lb.ToScreen(c.output);
        EXPECT_NEAR(g.x, c.game.x, 1e-3f) << c.outW << "x" << c.outH;
        EXPECT_NEAR(g.y, c.game.y, 1e-3f) << c.outW << "x" << c.outH;
        // ToOutput must undo ToScreen, bars and y flip included.
        Vector2 back = lb.ToOutput(g);
        EXPECT_NEAR(back.x, c.output.x, 1e-3f);
        EXPECT_NEAR(back.y, c.output.y, 1e-3f);
    }
}
}  // namespace

// A rectangle fill stands in for two triangles only where it paints the same pixels: corners anywhere
// between whole pixels, opaque and translucent, over a patterned ground.
TEST(OpaqueTextureTest, TrianglesWrittenUnblendedShowTheBlendedPixels) {
    // An opaque texture under opaque tints, over a background of every shade, drawn as a turned quad.
    std::vector<uint32_t> texels(16 * 16);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xff000000u | static_cast<uint32_t>((i * 2654435761u) & 0xffffffu);
    const SDL_Color tints[] = {{255, 255, 255, 255}, {200, 90, 30, 255}, {1, 254, 128, 255}};
    for (const SDL_Color& tint : tints) {
        OffscreenRenderer blended(48, 48), copied(48, 48);
        ASSERT_TRUE(blended.ok() && copied.ok());
        for (auto [out, blend] : {std::pair{&blended, SDL_BLENDMODE_BLEND}, {&copied, SDL_BLENDMODE_NONE}}) {
            SDL_Renderer* sdl = out->system().renderer();
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    SDL_SetRenderDrawColor(sdl, static_cast<Uint8>(x * 5), static_cast<Uint8>(y * 5),
                                           static_cast<Uint8>(x * y), 255);
                    SDL_RenderDrawPoint(sdl, x, y);
                }
            SDL_Texture* t =
                SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
            ASSERT_NE(t, nullptr);
            SDL_UpdateTexture(t, nullptr, texels.data(), 16 * 4);
            SDL_SetTextureBlendMode(t, blend);
            const SDL_Vertex v[4] = {{{4.3f, 30.2f}, tint, {0, 1}},
                                     {{30.6f, 44.1f}, tint, {1, 1}},
                                     {{43.2f, 9.7f}, tint, {1, 0}},
                                     {{12.5f, 2.4f}, tint, {0, 0}}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(sdl, t, v, 4, idx, 6);
            SDL_RenderFlush(sdl);
            SDL_DestroyTexture(t);
        }
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(copied.PixelAt(x, y), blended.PixelAt(x, y)) << "at " << x << "," << y;
    }
}

// A rectangle fill stands in for two triangles only where it paints the same pixels: corners anywhere
// between whole pixels, opaque and translucent, over a patterned ground.
TEST(FillAsRectTest, PaintsThePixelsTheTrianglesWould) {
    struct Case {
        float x0, y0, x1, y1;
        SDL_Color c;
    };
    const Case cases[] = {
        {3.0f, 4.0f, 20.0f, 9.0f, {200, 40, 90, 255}},      // whole pixels
        {2.5f, 3.5f, 17.5f, 12.5f, {10, 220, 30, 255}},     // on pixel centres
        {1.25f, 6.75f, 30.49f, 7.51f, {90, 90, 250, 255}},  // a sliver a pixel high
        {4.3f, 2.7f, 4.6f, 30.2f, {250, 250, 0, 255}},      // narrower than a pixel
        {5.1f, 5.9f, 33.8f, 28.2f, {255, 255, 255, 128}},   // translucent
    };
    for (const Case& k : cases) {
        // Fresh targets for each case, so nothing painted by an earlier one is left to compare.
        OffscreenRenderer tri(40, 36), fill(40, 36);
        ASSERT_TRUE(tri.ok() && fill.ok());
        for (OffscreenRenderer* r : {&tri, &fill}) {
            SDL_Renderer* sdl = r->system().renderer();
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            for (int y = 0; y < 36; ++y) {
                // Every row gets its own colour, so a blend with the wrong row shows. The last row
                // reaches 35 * 7 = 245, which still fits a byte.
                SDL_SetRenderDrawColor(sdl, static_cast<Uint8>(y * 7), 30, static_cast<Uint8>(255 - y * 7),
                                       255);
                // Both end points are drawn, so 0 to 39 fills the full width of 40.
                SDL_RenderDrawLine(sdl, 0, y, 39, y);
            }
        }
        // Corners run bottom left, bottom right, top right, top left in output pixels, where y
        // grows downwards. The two index triples below split this into triangles sharing the
        // diagonal from corner 0 to corner 2.
        const Vector2 p[4] = {{k.x0, k.y1}, {k.x1, k.y1}, {k.x1, k.y0}, {k.x0, k.y0}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{p[i].x, p[i].y}, k.c, SDL_FPoint{0, 0}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(tri.system().renderer(),
                                   k.c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(tri.system().renderer(), nullptr, v, 4, idx, 6);
        // The result tells whether the rectangle was taken. False would mean the shape still has
        // to be drawn as triangles.
        ASSERT_TRUE(fill.system().FillAsRect(p, k.c));
        int covered = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t want = tri.PixelAt(x, y), got = fill.PixelAt(x, y);
                // Counts the pixels the triangles changed, so that two untouched grounds cannot
                // pass as a match.
                covered += want != Rgb(y * 7, 30, 255 - y * 7);
                // Opaque fills must match exactly; translucent ones may differ by 2 a channel,
                // which leaves room for rounding in the blend.
                ASSERT_TRUE(Near(got, want, k.c.a == 255 ? 0 : 2))
                    << "at " << x << "," << y << " of case " << k.x0;
            }
        // A rectangle narrower than a pixel may fall between pixel centres and paint nothing, so
        // there agreement alone is asked for.
        if (k.x1 - k.x0 >= 1.0f) {
            EXPECT_GT(covered, 0) << "case " << k.x0;
        }
    }
    // Anything but an axis-aligned rectangle is left to the triangles.
    OffscreenRenderer r(8, 8);
    // The bottom right corner is half a pixel lower than the bottom left one, which is enough to
    // make the edge slant.
    const Vector2 slanted[4] = {{1, 6}, {6, 6.5f}, {6, 1}, {1, 1}};
    EXPECT_FALSE(r.system().FillAsRect(slanted, SDL_Color{255, 0, 0, 255}));
}
