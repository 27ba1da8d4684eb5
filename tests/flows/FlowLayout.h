#pragma once
// Where the controls are, for the scripted walks: the scenes are built here, in this process, at the
// screen size the program will run at, and each control's place is read from its laid-out rectangle. A
// script written from these points follows the layout when the layout moves, instead of going stale with
// pixel guesses. Points are game-screen pixels, origin bottom-left, as --input takes them.
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/io/Settings.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"
#include "platform/services/QuitDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIElement.h"
#include "rules/PuzzleConst.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "scenes/QuitDialogSetup.h"
#include "scenes/TitleSceneSetup.h"
#include "services/ScreenMonitor.h"
#include "shell/AndroidEscape.h"
#include "shell/Initialize.h"
#include "shell/TitleScene.h"

namespace flows {

// Frames within which a scripted round reaches its result: the round's play time at 60 steps a second,
// five times over for the bonus time a walk's chains earn, and a minute for the captions around it.
constexpr int ResultWithinFrames = static_cast<int>(PuzzleConst::PlayTime * 60.0f) * 5 + 60 * 60;

struct Point {
    float x = 0.0f, y = 0.0f;
};

// Paths -> screen rectangles for one scene at one screen size. A path names the object and, before it,
// any of its ancestors in order (not necessarily its parent): "PausePanel/ButtonRetry".
class Layout {
public:
    Point operator[](const std::string& path) const { return Along(path, 0.5f); }
    Rect RectOf(const std::string& path) const {
        auto it = _rects.find(path);
        if (it == _rects.end()) throw std::runtime_error("no rectangle read for '" + path + "'");
        return it->second;
    }
    // The point at `fraction` of the rectangle's width from its left edge, at mid-height: for a slider's
    // "Handle Slide Area", the place of that value.
    Point Along(const std::string& path, float fraction) const {
        const Rect r = RectOf(path);
        return {r.x + r.width * fraction, r.y + r.height * 0.5f};
    }

    // Builds `sceneName` at w x h as the program does (the start-up scene beside it), lets it run through
    // its first frames, shows every panel fully (they grow in from a smaller scale) and reads `paths`. A
    // `safeArea` of some width is the screen's safe area (--safe-area), which moves the corner controls.
    static Layout Of(const std::string& sceneName, int w, int h, const std::vector<std::string>& paths,
                     Rect safeArea = {}) {
        Begin(w, h);
        if (safeArea.width > 0.0f) Screen::SetSafeArea(safeArea);
        ScreenMonitor::Initialize();  // the program measures its screen once, at start-up
        SceneManager::LoadScene(sceneName);
        Engine::Frame(Dt);
        Engine::Frame(Dt);
        ForEachObject([](GameObject& o) {
            if (auto* element = o.GetComponent<UIElement>()) element->Show(true);
        });
        Layout layout;
        for (const std::string& path : paths) layout._rects[path] = Find(path);
        End();
        Screen::ClearSafeArea();
        return layout;
    }

    // Builds `sceneName` at w x h as Of does, every panel shown fully, and hands the loaded scenes to
    // `inspect` before they go down again.
    template <typename F>
    static void Inspect(const std::string& sceneName, int w, int h, Rect safeArea, F inspect) {
        Begin(w, h);
        if (safeArea.width > 0.0f) Screen::SetSafeArea(safeArea);
        ScreenMonitor::Initialize();
        SceneManager::LoadScene(sceneName);
        Engine::Frame(Dt);
        Engine::Frame(Dt);
        ForEachObject([](GameObject& o) {
            if (auto* element = o.GetComponent<UIElement>()) element->Show(true);
        });
        inspect();
        End();
        Screen::ClearSafeArea();
    }

    // The quit dialog's buttons ("Positive", "Negative") at w x h, once its opening animation is over.
    static Layout OfQuitDialog(int w, int h) {
        Begin(w, h);
        QuitDialog::SetLayout(&QuitDialogSetup::Create);  // as the title scene gives it
        QuitDialog* dialog = QuitDialog::Show(
            {AndroidEscape::TitleText(), AndroidEscape::MessageText(), AndroidEscape::PositiveText(),
             AndroidEscape::NegativeText()},
            [] {}, [] {});
        for (float t = 0.0f; t < QuitDialog::ShowDuration + 0.1f; t += Dt) Engine::Frame(Dt);
        Layout layout;
        layout._rects["Positive"] = dialog->positiveButton()->GetComponent<RectTransform>()->GetScreenRect();
        layout._rects["Negative"] = dialog->negativeButton()->GetComponent<RectTransform>()->GetScreenRect();
        End();
        return layout;
    }

private:
    static constexpr float Dt = 1.0f / 60.0f;

    static void Begin(int w, int h) {
        End();
        Screen::SetSize(w, h);
        Screen::ClearSafeArea();
        SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
        SceneManager::Register(TitleScene::Name, TitleSceneSetup::Setup);
        SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
    }
    static void End() {
        Engine::Reset();
        SceneManager::Reset(true);
        Settings::Reset();
        AndroidEscape::Reset();
    }
    template <typename F>
    static void ForEachObject(F f) {
        for (int s = 0; s < SceneManager::SceneCount(); ++s)
            for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s)))
                if (o && !o->IsDestroyed()) f(*o);
    }
    static std::vector<std::string> Split(const std::string& path) {
        std::vector<std::string> parts;
        std::stringstream ss(path);
        for (std::string part; std::getline(ss, part, '/');) parts.push_back(part);
        return parts;
    }
    // The one rectangle matching the path in the loaded scenes; none or several is a broken path.
    static Rect Find(const std::string& path) {
        const std::vector<std::string> parts = Split(path);
        std::vector<Rect> found;
        ForEachObject([&](GameObject& o) {
            if (o.name() != parts.back()) return;
            size_t want = parts.size() - 1;  // ancestors still to meet, innermost first
            for (Transform* t = o.transform()->parent(); t && want > 0; t = t->parent())
                if (t->gameObject()->name() == parts[want - 1]) --want;
            if (auto* rt = o.GetComponent<RectTransform>(); rt && want == 0)
                found.push_back(rt->GetScreenRect());
        });
        if (found.size() != 1)
            throw std::runtime_error("'" + path + "' matches " + std::to_string(found.size()) + " objects");
        return found[0];
    }

    std::map<std::string, Rect> _rects;
};

}  // namespace flows
