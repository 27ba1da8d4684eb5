#pragma once
// Where the buttons are, for the scripted flows: the scenes are built here, in this process, at the screen
// size the program will run at, and each control's centre is read from its laid-out rectangle. A script
// written from these points follows the layout when the layout moves, instead of going stale with pixel
// guesses. Points are in game-screen pixels, origin bottom-left, as --input takes them.
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/services/QuitDialog.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "scenes/TitleSceneSetup.h"
#include "shell/AndroidEscape.h"
#include "shell/Initialize.h"
#include "shell/TitleScene.h"

namespace flows {

struct Point {
    float x = 0.0f, y = 0.0f;
};

// "Panel/Button" paths -> centres, for one scene at one screen size. A path names the object and, before
// it, any of its ancestors (not necessarily its parent): "PausePanel/ButtonRetry".
class Layout {
public:
    Point operator[](const std::string& path) const {
        auto it = _points.find(path);
        if (it == _points.end()) throw std::runtime_error("no control at '" + path + "'");
        return it->second;
    }

    // Builds `sceneName` at w x h, lets it run `frames` frames (views show at the end of the first), and
    // reads the centres of `paths`.
    static Layout Of(const std::string& sceneName, int w, int h, const std::vector<std::string>& paths,
                     int frames = 2) {
        Begin(w, h);
        SceneManager::LoadScene(sceneName);
        for (int i = 0; i < frames; ++i) Engine::Frame(1.0f / 60.0f);
        Layout layout;
        for (const std::string& path : paths) layout._points[path] = Find(path);
        End();
        return layout;
    }

    // The quit dialog's two buttons ("Positive", "Negative"), opened on its own at w x h.
    static Layout OfQuitDialog(int w, int h) {
        Begin(w, h);
        QuitDialog* dialog = QuitDialog::Show({AndroidEscape::TitleText, AndroidEscape::MessageText,
                                               AndroidEscape::PositiveText, AndroidEscape::NegativeText},
                                              [] {}, [] {});
        Layout layout;
        layout._points["Positive"] = Centre(dialog->positiveButton()->GetComponent<RectTransform>());
        layout._points["Negative"] = Centre(dialog->negativeButton()->GetComponent<RectTransform>());
        End();
        return layout;
    }

private:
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
    static Point Centre(const RectTransform* rt) {
        Rect r = rt->GetScreenRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    static std::vector<std::string> Split(const std::string& path) {
        std::vector<std::string> parts;
        std::stringstream ss(path);
        for (std::string part; std::getline(ss, part, '/');) parts.push_back(part);
        return parts;
    }
    // The one object matching the path in any loaded scene; more than one is an ambiguous path.
    static Point Find(const std::string& path) {
        const std::vector<std::string> parts = Split(path);
        const RectTransform* found = nullptr;
        int matches = 0;
        for (int s = 0; s < SceneManager::SceneCount(); ++s)
            for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
                if (!o || o->IsDestroyed() || o->name() != parts.back()) continue;
                size_t want = parts.size() - 1;  // ancestors still to meet, innermost first
                for (Transform* t = o->transform()->parent(); t && want > 0; t = t->parent())
                    if (t->gameObject()->name() == parts[want - 1]) --want;
                auto* rt = o->GetComponent<RectTransform>();
                if (want == 0 && rt) {
                    found = rt;
                    ++matches;
                }
            }
        if (matches != 1)
            throw std::runtime_error("'" + path + "' matches " + std::to_string(matches) + " controls");
        return Centre(found);
    }

    std::map<std::string, Point> _points;
};

}  // namespace flows
