/*
 * Setup builds a fixed UI and hands its clock, status line and knob to a DebugDemo component,
 * which refreshes them in Update, polls the quit keys and draws a small grid through DebugMacro.
 * If no debug manager exists when Start runs, the component creates the overlay and drives it
 * itself from then on. The button and the back key open the same dialog, and nothing here pauses
 * while it is open.
 */
#include "scenes/DebugDemoScene.h"

#include <cmath>
#include <cstdio>

#include "debug/DebugMacro.h"
#include "debug/DebugManager.h"
#include "platform/input/Input.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/DebugOverlayPrefab.h"
#include "shell/AndroidEscape.h"

namespace {

constexpr Color GridText{0.8f, 0.8f, 0.8f, 1.0f};
constexpr Color GridPanel{0.2f, 0.2f, 0.2f, 0.9f};

class DebugDemo : public Component {
public:
    // Setup fills these three right after adding the component. Update uses them without a null
    // test, so they must be set before the first frame.
    Text* clock = nullptr;
    Text* status = nullptr;
    RectTransform* slider = nullptr;

protected:
    void Start() override {
        // With the start-up scene present its application object drives the manager; alone, we do.
        if (!DebugManager::Instance()) {
            DebugOverlayPrefab::Create();
            _drive = true;
        }
        // Relies on Create having registered the instance by the time it returns.
        if (_drive) DebugManager::Instance()->ManagedStart();
    }

    void Update() override {
        if (_drive)
            if (DebugManager* m = DebugManager::Instance()) m->ManagedUpdate();
        if (Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::Escape))
            AndroidEscape::ShowAlert();
        // Polled on every frame, not just after a key press, because the dialog is answered some
        // frames after ShowAlert opened it.
        AndroidEscape::QuitCheck();

        float t = Time::time();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(t));
        clock->text = buf;
        status->text = AndroidEscape::IsDialogOpen() ? "ダイアログ表示中 — ゲームは動き続けます"
                                                     : "Backspace / Escape でも確認します";
        // The knob swings 240 units to either side, one full cycle in about 3.14 s. With half its
        // width of 64 added it reaches 272, inside the 280 of the track's half width.
        slider->anchoredPosition.x = std::sin(t * 2.0f) * 240.0f;

        // A few cells of the debug canvas, drawn afresh every frame.
        DebugMacro::DrawPlane(24.0f, 1000.0f, 330.0f, 104.0f, GridPanel);
        // The sine is mapped to 0..1, one radian apart from row to row: at t = 0, row 0 has fill
        // 0.5 and a bar 80 wide. A full bar ends at x = 180 + 160 = 340, inside the panel's right
        // edge at 354.
        for (int row = 0; row < 3; ++row) {
            float fill = 0.5f + 0.5f * std::sin(t * 1.5f + static_cast<float>(row));
            DebugMacro::DrawPlane(180.0f, 1010.0f + 30.0f * static_cast<float>(row), 160.0f * fill, 20.0f,
                                  Color{0.3f + 0.2f * static_cast<float>(row), 0.75f, 0.45f, 1.0f});
            DebugMacro::DrawLabel(36.0f, 1008.0f + 30.0f * static_cast<float>(row), GridText,
                                  "row {0}: {1:F2}", row, fill);
        }
    }

private:
    // True when this component made the overlay. Otherwise the manager has another driver, and
    // calling ManagedUpdate here too would run it twice per frame.
    bool _drive = false;
};

}  // namespace

namespace DebugDemoScene {

void Setup(Scene&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition(Vector3{0.0f, 0.0f, -10.0f});
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = true;
    camera->backgroundColor = UIStyle::Background;

    Canvas* canvas = UIBuilder::CreateCanvas("DemoCanvas", 0);
    Transform* root = canvas->transform();
    Text* title = UIBuilder::CreateText(root, "Title", "LoopBurst", {0.5f, 1.0f}, {0.0f, -150.0f},
                                        {700.0f, 90.0f}, 72.0f);
    title->bold = true;
    UIBuilder::CreateText(root, "Subtitle", "デバッグ表示と終了確認", {0.5f, 1.0f}, {0.0f, -230.0f},
                          {700.0f, 60.0f}, 40.0f, UIStyle::TextMuted);

    // Parent of the clock, track and knob, so their positions are relative to this panel and
    // moving it moves them along.
    Image* well = UIBuilder::CreateImage(root, "Well", {0.5f, 0.5f}, {0.0f, 120.0f}, {620.0f, 260.0f},
                                         UIStyle::Panel, 32.0f);
    Text* clock = UIBuilder::CreateText(well->transform(), "Clock", "0.0 s", {0.5f, 1.0f}, {0.0f, -70.0f},
                                        {560.0f, 90.0f}, 76.0f, UIStyle::TextLight);
    clock->bold = true;
    UIBuilder::CreateImage(well->transform(), "Track", {0.5f, 0.0f}, {0.0f, 60.0f}, {560.0f, 16.0f},
                           UIStyle::Track, 8.0f);
    Image* knob = UIBuilder::CreateImage(well->transform(), "Knob", {0.5f, 0.0f}, {0.0f, 68.0f},
                                         {64.0f, 64.0f}, UIStyle::Secondary, 32.0f);
    // With the pivot in the middle, anchoredPosition places the knob's centre, which keeps the
    // swing in Update even on both sides.
    knob->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};

    Button* exit =
        UIBuilder::CreateButton(root, "Exit", "終了する", {0.5f, 0.5f}, {0.0f, -140.0f}, {360.0f, 110.0f});
    exit->AddOnClick([] { AndroidEscape::ShowAlert(); });
    Text* status = UIBuilder::CreateText(root, "Status", "", {0.5f, 0.5f}, {0.0f, -240.0f}, {700.0f, 50.0f},
                                         28.0f, UIStyle::TextMuted);

    auto* demo = GameObject::Create("DebugDemo")->AddComponent<DebugDemo>();
    demo->clock = clock;
    demo->status = status;
    demo->slider = knob->GetComponent<RectTransform>();
}

}  // namespace DebugDemoScene
