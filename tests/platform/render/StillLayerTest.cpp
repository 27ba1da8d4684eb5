// The still layer (resting meshes kept as one picture) against what it stands for. A small board of
// bevelled cubes under a perspective camera and a sky goes through a script of changes, and every frame
// is compared pixel for pixel: at supersampling 1 with drawing every face directly, and supersampled with
// the same layer drawn again from scratch every frame, so a picture left stale anywhere shows. Opaque bands
// drawn over the world in screen space, whose cover leaves the world undrawn below them, must show the
// same frames as when the world is drawn under them too. The references rasterise the sky's gradient as
// triangles; the renderer under test paints it as rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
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
#include "platform/render/Texture.h"

namespace {
// Taller than one band of the picture, so bands are drawn again one by one.
constexpr int W = 160, H = 300;

// Opaque bands across the top and bottom of the screen and past its sides (heights in Screen pixels, their
// inner edges off the pixel grid), each with a translucent stripe over it.
class Bands : public ScreenDrawable {
public:
    float top = 80.3f, bottom = 70.6f;
    bool promise = true;  // answers its cover
    int OpaqueCover(Rect* rects) const override {
        if (!promise) return 0;
        Place(rects);
        return 2;
    }
    void DrawScreen() override {
        Rect r[2];
        Place(r);
        for (const Rect& band : r) Draw2D::FillRect(band, Color{0.1f, 0.12f, 0.25f});
        Draw2D::FillRect(Rect{0, r[0].y, r[0].width, 6}, Color{1, 1, 1, 0.3f});
        Draw2D::FillRect(Rect{0, bottom - 6, r[1].width, 6}, Color{1, 1, 1, 0.3f});
    }

private:
    void Place(Rect* r) const {
        const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        r[0] = Rect{-20, h - top, w + 40, top};
        r[1] = Rect{-20, 0, w + 40, bottom};
    }
};

class StillLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Textures::Reset();
        Screen::SetSize(W, H);
        SceneManager::Register("StillLayerTest", [](Scene&) {});
        SceneManager::LoadScene("StillLayerTest");
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetLocalPosition({0.3f, 0.2f, -14});
        camera = o->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;
        camera->backgroundColor = Color{0.1f, 0.1f, 0.2f};
        sky = Mesh(MeshShape::Quad, {0, 0, 20}, {60, 80, 1}, Color{0.2f, 0.3f, 0.6f});
        sky->lit = false;
        sky->material()->SetColor("_BottomColor", Color{0.6f, 0.2f, 0.3f});
        const Color colours[] = {{1, 0.2f, 0.2f}, {0.2f, 1, 0.3f}, {0.2f, 0.4f, 1}, {1, 0.7f, 0.1f}};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 3; ++col) {
                MeshRenderer* c = Mesh(MeshShape::Cube, {(col - 1) * 2.1f, (row - 1.5f) * 2.1f, 0},
                                       {1.9f, 1.9f, 1.9f}, colours[(row + col) % 4]);
                c->bevel = 0.12f;
                c->shine = 0.3f;
                cubes.push_back(c);
            }
        // A loose cube that travels, and two overlapping plates at equal depth whose order can swap.
        mover = Mesh(MeshShape::Cube, {-5, 5, 0}, {1.5f, 1.5f, 1.5f}, Color{0.9f, 0.9f, 0.9f});
        mover->bevel = 0.1f;
        for (int i = 0; i < 2; ++i) {
            plates[i] = Mesh(MeshShape::Quad, {1.5f + i * 0.8f, -3.9f, -1.2f}, {1.6f, 1.2f, 1},
                             Color{0, 0.8f, 0.8f * i});
            plates[i]->lit = false;
            plates[i]->sortingOrder = i;
        }
    }
    void TearDown() override {
        Engine::Reset();
        Textures::Reset();
        Screen::SetSize(750, 1334);
    }
    MeshRenderer* Mesh(MeshShape shape, Vector3 pos, Vector3 scale, Color c) {
        GameObject* o = GameObject::Create("Mesh");
        o->transform()->SetLocalPosition(pos);
        o->transform()->SetLocalScale(scale);
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->mesh = shape;
        mr->material()->color = c;
        return mr;
    }
    // An opaque well behind the cubes, square to the view: the picture keeps only its inside. Its right
    // edge runs through the right-hand column of cubes, so those reach out of it.
    MeshRenderer* AddWell() {
        well = Mesh(MeshShape::Quad, {-0.5f, 0, 1.2f}, {5.2f, 9, 1}, Color{0.07f, 0.09f, 0.18f});
        well->lit = false;
        return well;
    }
    Bands* AddBands(int drawOrder = 0) {
        auto* b = GameObject::Create("Bands")->AddComponent<Bands>();
        b->drawOrder = drawOrder;
        return b;
    }
    static void Move(MeshRenderer* r, Vector3 by) {
        r->transform()->SetLocalPosition(r->transform()->localPosition() + by);
    }
    // The first pixel where two outputs differ, or "" when none does.
    static std::string FirstDifference(const OffscreenRenderer& a, const OffscreenRenderer& b) {
        a.PixelAt(0, 0);  // both pictures finished
        b.PixelAt(0, 0);
        const SDL_Surface* sa = a.surface();
        const SDL_Surface* sb = b.surface();
        for (int y = 0; y < sa->h; ++y) {
            const auto* ra =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sa->pixels) + y * sa->pitch);
            const auto* rb =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sb->pixels) + y * sb->pitch);
            for (int x = 0; x < sa->w; ++x)
                if ((ra[x] & 0xffffffu) != (rb[x] & 0xffffffu)) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d, %d): %06x, want %06x", x, y, ra[x] & 0xffffffu,
                                  rb[x] & 0xffffffu);
                    return buf;
                }
        }
        return "";
    }

    Camera* camera = nullptr;
    MeshRenderer* sky = nullptr;
    MeshRenderer* mover = nullptr;
    MeshRenderer* well = nullptr;
    MeshRenderer* plates[2] = {};
    std::vector<MeshRenderer*> cubes;
};

TEST_F(StillLayerTest, EveryFrameShowsWhatTheSceneHoldsNow) {
    // Each step acts on the scene at each of its frames (`f` counts them from 0); several frames per step
    // let whatever stopped moving join the picture before the next change.
    struct Step {
        const char* name;
        std::function<void(int f)> act;
    };
    const std::vector<Step> steps = {
        {"at rest", [](int) {}},
        {"a cube slides a little every frame",
         [&](int) {
             Move(cubes[7], {0.07f, 0, 0});
         }},
        {"it stops", [](int) {}},
        {"it moves once, less than a pixel, and rests",
         [&](int f) {
             if (f == 0) Move(cubes[7], {-0.02f, 0.01f, 0});
         }},
        {"a cube changes colour once",
         [&](int f) {
             if (f == 0) cubes[4]->material()->color = Color{0.5f, 0, 0.9f};
         }},
        {"cubes change their bevel, shine and lighting",
         [&](int f) {
             if (f == 0) cubes[3]->bevel = 0.2f;
             if (f == 1) cubes[6]->shine = 0.0f;
             if (f == 2) cubes[9]->lit = false;
         }},
        {"a cube goes away",
         [&](int f) {
             if (f == 0) cubes[2]->gameObject()->SetActive(false);
         }},
        {"it comes back",
         [&](int f) {
             if (f == 0) cubes[2]->gameObject()->SetActive(true);
         }},
        {"a cube passes behind the resting ones",
         [&](int f) {
             if (f == 0) mover->transform()->SetLocalPosition({-3.5f, 1.0f, 2.5f});
             Move(mover, {0.45f, 0.1f, 0});
         }},
        {"it rests behind them", [](int) {}},
        {"it passes in front of them",
         [&](int f) {
             if (f == 0) mover->transform()->SetLocalPosition({3.5f, -1.0f, -2.5f});
             Move(mover, {-0.5f, 0.15f, 0});
         }},
        {"a resting cube turns translucent with the mover behind it",
         [&](int f) {
             if (f == 0) {
                 cubes[5]->material()->color.a = 0.5f;
                 mover->transform()->SetLocalPosition({-1.5f, 0.0f, 2.5f});
             }
             Move(mover, {0.3f, 0.05f, 0});
         }},
        {"the mover rests behind the translucent cube", [](int) {}},
        {"two plates at equal depth swap their order",
         [&](int f) {
             if (f == 0) std::swap(plates[0]->sortingOrder, plates[1]->sortingOrder);
         }},
        {"a cube slides out across the well's edge and rests there",
         [&](int f) {
             if (f < 2) Move(cubes[3], {-0.3f, 0, 0});
         }},
        {"the sky changes colour",
         [&](int f) {
             if (f == 0) sky->material()->color = Color{0.8f, 0.8f, 0.2f};
         }},
        {"the sky pulses every frame",
         [&](int f) {
             sky->material()->color = Color{0.3f + 0.15f * static_cast<float>(f), 0.3f, 0.5f};
         }},
        {"the camera moves once",
         [&](int f) {
             if (f == 0) camera->transform()->SetLocalPosition({0.0f, 0.5f, -13});
         }},
        {"the sky goes: the camera's fill shows",
         [&](int f) {
             if (f == 0) sky->gameObject()->SetActive(false);
         }},
        {"the background fill changes",
         [&](int f) {
             if (f == 0) camera->backgroundColor = Color{0.4f, 0, 0};
         }},
        {"the screen changes shape",
         [&](int f) {
             if (f == 0) Screen::SetSize(W - 16, H);
         }},
    };
    struct Config {
        const char* name;
        int supersample;
        bool referenceLayered;  // the reference draws the layer again from scratch each frame
        bool well;
        bool bands;  // under bands whose cover the reference ignores
    } configs[] = {
        {"supersampling 1 against every face drawn directly", 1, false, false, false},
        {"supersampling 2 against the layer drawn anew each frame", 2, true, false, false},
        {"over a well, supersampling 1 against every face drawn directly", 1, false, true, false},
        {"over a well, supersampling 2 against the layer drawn anew each frame", 2, true, true, false},
        {"under bands, supersampling 1 against every face drawn directly", 1, false, false, true},
        {"over a well under bands, supersampling 2 against the layer drawn anew", 2, true, true, true},
    };
    for (const Config& config : configs) {
        SCOPED_TRACE(config.name);
        TearDown();
        cubes.clear();
        SetUp();
        if (config.well) AddWell();
        if (config.bands) AddBands();
        OffscreenRenderer kept(W, H), reference(W, H);
        ASSERT_TRUE(kept.ok() && reference.ok());
        kept.system().SetStillLayer(true, config.supersample);
        reference.system().SetOpaqueCover(false);
        reference.system().SetBackdropByRows(false);
        int frame = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            for (int f = 0; f < 4; ++f, ++frame) {
                step.act(f);
                reference.system().SetStillLayer(config.referenceLayered, config.supersample);
                kept.system().Render();
                reference.system().Render();
                const std::string diff = FirstDifference(kept, reference);
                ASSERT_EQ(diff, "") << "frame " << frame << " (" << f << " into the step)";
            }
        }
        // The picture was used and kept: most frames drew none of it again.
        const RenderSystem::LayerStats& s = kept.system().layerStats();
        EXPECT_GT(s.frames, frame / 2);
        EXPECT_LT(s.redraws, s.frames);
        EXPECT_EQ(s.covered > 0, config.bands);
        EXPECT_GT(s.rowBackdrops, 0);
        EXPECT_EQ(reference.system().layerStats().rowBackdrops, 0);
    }
}

TEST_F(StillLayerTest, TheCoverLeavesOutOnlyWhatTheBandsHide) {
    // Output rows the bands surely paint: the top one's edge at 80.3 px down, the bottom one's at
    // 300 - 70.6 = 229.4 px down, so rows 0..79 and 230..299.
    constexpr int64_t BandRowsCovered = 80 + 70;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int64_t covered;  // output pixels
    } cases[] = {
        {"bands drawn first", [&] { AddBands(); }, BandRowsCovered * W},
        {"bands drawn first, the world under them moving",
         [&] {
             AddBands();
             mover->transform()->SetLocalPosition({0, 7.2f, -1});
         },
         BandRowsCovered * W},
        {"bands that promise nothing", [&] { AddBands()->promise = false; }, 0},
        {"bands drawn after a drawable that promises nothing: not asked",
         [&] {
             AddBands(-1)->promise = false;
             AddBands(0);
         },
         0},
        {"bands that hide the whole screen",
         [&] {
             Bands* b = AddBands();
             b->top = b->bottom = H / 2.0f + 1;
         },
         int64_t{W} * H},
        {"a narrower screen: the bars beside it stay, the bands reaching past its sides",
         [&] {
             AddBands();
             Screen::SetSize(W / 2, H);
         },
         BandRowsCovered * (W / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        cubes.clear();
        SetUp();
        c.arrange();
        OffscreenRenderer out(W, H), reference(W, H);
        ASSERT_TRUE(out.ok() && reference.ok());
        reference.system().SetOpaqueCover(false);
        reference.system().SetBackdropByRows(false);
        for (int i = 0; i < 3; ++i) {
            Move(mover, {0.2f, 0, 0});
            out.system().Render();
            reference.system().Render();
            ASSERT_EQ(FirstDifference(out, reference), "") << "frame " << i;
        }
        EXPECT_EQ(out.system().layerStats().covered, c.covered);
        EXPECT_EQ(reference.system().layerStats().covered, 0);
    }
}

TEST_F(StillLayerTest, DrawsAgainOnlyWhereSomethingChanged) {
    OffscreenRenderer out(W, H);
    ASSERT_TRUE(out.ok());
    for (int i = 0; i < 3; ++i) out.system().Render();
    const RenderSystem::LayerStats rested = out.system().layerStats();
    EXPECT_GT(rested.stillFaces, 0);
    // Frames that change nothing draw nothing of the picture again.
    for (int i = 0; i < 5; ++i) out.system().Render();
    EXPECT_EQ(out.system().layerStats().redraws, rested.redraws);
    EXPECT_EQ(out.system().layerStats().bands, rested.bands);
    // A moving cube is drawn on its own each frame and leaves the picture once: one redraw, of the bands
    // it covered, not of all of them.
    const int bandsBefore = out.system().layerStats().bands,
              redrawsBefore = out.system().layerStats().redraws;
    for (int i = 0; i < 5; ++i) {
        Move(cubes[0], {0.05f, 0, 0});
        out.system().Render();
    }
    EXPECT_EQ(out.system().layerStats().redraws, redrawsBefore + 1);
    EXPECT_LE(out.system().layerStats().bands, bandsBefore + 1);
    EXPECT_GT(out.system().layerStats().otherFaces, 0);
    // A sky that changes every frame (the last seconds' pulse) leaves the picture alone: those frames
    // are drawn directly, and the picture is drawn again once the sky holds.
    for (int i = 0; i < 2; ++i) out.system().Render();  // the cube at rest again
    const RenderSystem::LayerStats beforePulse = out.system().layerStats();
    for (int i = 0; i < 5; ++i) {
        sky->material()->color = Color{0.25f + 0.1f * static_cast<float>(i), 0.3f, 0.6f};
        out.system().Render();
    }
    EXPECT_EQ(out.system().layerStats().frames, beforePulse.frames);
    EXPECT_EQ(out.system().layerStats().redraws, beforePulse.redraws);
    out.system().Render();
    EXPECT_EQ(out.system().layerStats().redraws, beforePulse.redraws + 1);
}

TEST_F(StillLayerTest, AWellKeepsItsInsideWhileTheSkyPulses) {
    AddWell();
    OffscreenRenderer out(W, H), direct(W, H);
    ASSERT_TRUE(out.ok() && direct.ok());
    direct.system().SetStillLayer(false);
    direct.system().SetBackdropByRows(false);
    for (int i = 0; i < 3; ++i) out.system().Render();
    const RenderSystem::LayerStats before = out.system().layerStats();
    ASSERT_EQ(before.redraws, 1);
    for (int i = 0; i < 5; ++i) {
        sky->material()->color = Color{0.25f + 0.1f * static_cast<float>(i), 0.3f, 0.6f};
        const int64_t drawnBefore = out.system().layerStats().pixels;
        out.system().Render();
        direct.system().Render();
        // The sky around the well is this frame's; of the picture only the rim where the sky shows
        // between the well's inside and the cubes reaching out of it was drawn again.
        ASSERT_EQ(out.PixelAt(2, 2) & 0xffffffu, direct.PixelAt(2, 2) & 0xffffffu) << "frame " << i;
        EXPECT_LT(out.system().layerStats().pixels - drawnBefore, before.pixels / 2) << "frame " << i;
    }
    // The picture, smooth edges and all, went out in every frame.
    EXPECT_EQ(out.system().layerStats().frames, before.frames + 5);
    EXPECT_NE(FirstDifference(out, direct), "");
}

TEST_F(StillLayerTest, SupersamplingSmoothsEdgesAndKeepsTheirPlace) {
    for (MeshRenderer* c : cubes) c->gameObject()->SetActive(false);
    mover->gameObject()->SetActive(false);
    for (MeshRenderer* p : plates) p->gameObject()->SetActive(false);
    // A white plate turned by 30 degrees: its slanted edges cross pixels.
    MeshRenderer* plate = Mesh(MeshShape::Quad, {0, 0, 0}, {6, 6, 1}, Color{1, 1, 1});
    plate->lit = false;
    plate->transform()->SetLocalEulerAngles({0, 0, 30});
    sky->gameObject()->SetActive(false);
    camera->backgroundColor = Color{0, 0, 0};
    OffscreenRenderer smooth(W, H), sharp(W, H);
    smooth.system().SetStillLayer(true, 2);
    sharp.system().SetStillLayer(false);
    for (int i = 0; i < 2; ++i) {
        smooth.system().Render();
        sharp.system().Render();
    }
    ASSERT_GT(smooth.system().layerStats().stillFaces, 0);
    int partialSmooth = 0, partialSharp = 0, moved = 0;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const uint32_t s = smooth.PixelAt(x, y) & 0xff, d = sharp.PixelAt(x, y) & 0xff;
            partialSmooth += s != 0 && s != 255;
            partialSharp += d != 0 && d != 255;
            // Away from the edge the two agree: the smoothed plate is where the sharp one is.
            bool nearEdge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) nearEdge |= (sharp.PixelAt(x + dx, y + dy) & 0xff) != d;
            moved += !nearEdge && s != d;
        }
    EXPECT_EQ(partialSharp, 0);
    EXPECT_GT(partialSmooth, 40);  // the four slanted edges, about 20 px each on this screen
    EXPECT_EQ(moved, 0);
}
}  // namespace
