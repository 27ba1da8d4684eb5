// Pictures of screen-space drawing against drawing it all every frame. A card on an opaque band, with
// texts, a live gauge and a live clock, goes through a script of changes; every frame is compared pixel
// for pixel with a renderer that keeps no pictures, and the counts tell whether the picture was copied,
// taken or left alone.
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
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIPicture.h"

namespace {
constexpr int W = 250, H = 444;  // a third of the design size

// An opaque band across the top of the screen, promised as cover.
class Band : public ScreenDrawable {
public:
    Color color{0.1f, 0.12f, 0.26f};
    float height = 160.0f;
    int OpaqueCover(Rect* rects) const override {
        rects[0] = Place();
        return 1;
    }
    void DrawScreen() override { Draw2D::FillRect(Place(), color); }

private:
    Rect Place() const {
        const auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        return Rect{-10, h - height, w + 20, height + 10};
    }
};

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Textures::Reset();
        Screen::SetSize(W, H);
        SceneManager::Register("PictureTest", [](Scene&) {});
        SceneManager::LoadScene("PictureTest");
        GameObject* o = GameObject::Create("Camera");
        o->transform()->SetLocalPosition({0, 0, -10});
        camera = o->AddComponent<Camera>();
        camera->backgroundColor = Color{0.3f, 0.1f, 0.1f};
        // A cube that moves under the band and below it every frame.
        GameObject* c = GameObject::Create("Cube");
        cube = c->AddComponent<MeshRenderer>();
        cube->mesh = MeshShape::Cube;
        cube->material()->color = Color{0.9f, 0.8f, 0.2f};
        band = GameObject::Create("Band")->AddComponent<Band>();
        Canvas* canvas = UIBuilder::CreateCanvas("Canvas", 10);
        card = UIBuilder::CreateImage(canvas->transform(), "Card", {0.5f, 1.0f}, {0, -20}, {700, 200},
                                      Color{0.2f, 0.25f, 0.5f}, 30.0f);
        picture = card->gameObject()->AddComponent<UIPicture>();
        Transform* t = card->transform();
        label = UIBuilder::CreateText(t, "Label", "SCORE", {0, 1}, {34, -16}, {240, 40}, 28.0f);
        value = UIBuilder::CreateText(t, "Value", "120", {0, 1}, {30, -52}, {380, 84}, 72.0f);
        clock = UIBuilder::CreateText(t, "Clock", "9.876", {1, 1}, {-40, -56}, {230, 76}, 56.0f);
        clock->gameObject()->AddComponent<UIPicture>()->live = true;
        UIBuilder::CreateImage(t, "Track", {0, 0}, {30, 24}, {640, 26}, Color{0.05f, 0.05f, 0.1f}, 13.0f);
        gauge = UIBuilder::CreateImage(t, "Gauge", {0, 0}, {30, 24}, {640, 26}, Color{1, 0.55f, 0.2f}, 13.0f);
        gauge->gameObject()->AddComponent<UIPicture>()->live = true;
    }
    void TearDown() override {
        Engine::Reset();
        Textures::Reset();
        Screen::SetSize(750, 1334);
    }
    static RectTransform* RectOf(Component* c) { return c->GetComponent<RectTransform>(); }
    static std::string FirstDifference(const OffscreenRenderer& a, const OffscreenRenderer& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.PixelAt(x, y) != b.PixelAt(x, y)) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d, %d): %06x, want %06x", x, y, a.PixelAt(x, y),
                                  b.PixelAt(x, y));
                    return buf;
                }
        return "";
    }

    Camera* camera = nullptr;
    MeshRenderer* cube = nullptr;
    Band* band = nullptr;
    Image* card = nullptr;
    UIPicture* picture = nullptr;
    Text *label = nullptr, *value = nullptr, *clock = nullptr;
    Image* gauge = nullptr;
};

TEST_F(PictureTest, EveryFrameShowsWhatTheDrawingHoldsNow) {
    // What the picture does in a step's last frames: copied, drawn (and never taken), or either.
    enum class Want { Copied, Drawn, Any };
    struct Step {
        const char* name;
        std::function<void(int f)> act;
        Want want;
    };
    const std::vector<Step> steps = {
        {"at rest", [](int) {}, Want::Copied},
        {"the value changes once",
         [&](int f) {
             if (f == 0) value->SetText("450");
         },
         Want::Copied},
        {"the live gauge shrinks every frame",
         [&](int f) { RectOf(gauge)->sizeDelta.x = 600.0f - 37.0f * static_cast<float>(f); }, Want::Copied},
        {"the band below changes colour once",
         [&](int f) {
             if (f == 0) band->color = Color{0.2f, 0.1f, 0.3f};
         },
         Want::Copied},
        {"the live clock runs every frame",
         [&](int f) {
             // Digits already shown: a glyph new to the cache would mean every picture drawn anew.
             const char* times[] = {"9.867", "9.786", "9.768", "9.687", "9.678"};
             clock->SetText(times[f]);
         },
         Want::Copied},
        {"the label changes every frame", [&](int f) { label->SetText(f % 2 ? "SCORE" : "POINTS"); },
         Want::Drawn},
        {"the card comes down over the world: not kept",
         [&](int f) {
             if (f == 0) RectOf(card)->anchoredPosition.y = -560.0f;
         },
         Want::Drawn},
        {"it goes back on the band",
         [&](int f) {
             if (f == 0) RectOf(card)->anchoredPosition.y = -20.0f;
         },
         Want::Copied},
        {"the live clock moves over the track drawn after it: drawn in order",
         [&](int f) {
             if (f == 0) RectOf(clock)->anchoredPosition.y = -140.0f;
         },
         Want::Drawn},
        {"back",
         [&](int f) {
             if (f == 0) RectOf(clock)->anchoredPosition.y = -56.0f;
         },
         Want::Copied},
        {"the picture switched off",
         [&](int f) {
             if (f == 0) picture->SetEnabled(false);
         },
         Want::Drawn},
    };
    // A text remembers the size it was last drawn at (a size that changes is drawn from scaled glyphs),
    // so a third renderer draws each frame first, and the two compared see the same.
    OffscreenRenderer kept(W, H), reference(W, H), first(W, H);
    ASSERT_TRUE(kept.ok() && reference.ok() && first.ok());
    reference.system().SetPictures(false);
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int copiedBefore = 0, takenBefore = 0;
        for (int f = 0; f < 5; ++f, ++frame) {
            step.act(f);
            cube->transform()->SetLocalPosition({-2.0f + 0.13f * static_cast<float>(frame), 2.5f, 0});
            if (f == 3) {
                copiedBefore = kept.system().pictureStats().copied;
                takenBefore = kept.system().pictureStats().taken;
            }
            first.system().Render();
            kept.system().Render();
            reference.system().Render();
            ASSERT_EQ(FirstDifference(kept, reference), "")
                << "frame " << frame << " (" << f << " into the step)";
        }
        const int copied = kept.system().pictureStats().copied - copiedBefore;
        const int taken = kept.system().pictureStats().taken - takenBefore;
        if (step.want == Want::Copied) {
            EXPECT_EQ(copied, 2);
        } else if (step.want == Want::Drawn) {
            EXPECT_EQ(copied + taken, 0);
        }
    }
    EXPECT_EQ(reference.system().pictureStats().copied + reference.system().pictureStats().taken, 0);
}
}  // namespace
