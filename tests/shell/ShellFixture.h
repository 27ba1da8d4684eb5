#pragma once
// Start-up as the program does it, in a test: the logo (or another) scene opened first, the start-up hook,
// then frames of 1/60 s with a scripted pointer and keys. Every test gets a fresh data folder, a fresh run
// (round count, prompt state, save record) and the trace captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "game/RatePrompt.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/objects/Engine.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "scenes/InitializeScene.h"
#include "scenes/LogoSceneSetup.h"
#include "scenes/TitleSceneSetup.h"
#include "services/SaveData.h"
#include "shell/AndroidEscape.h"
#include "shell/Initialize.h"
#include "shell/TitleScene.h"
#include "support/ScriptedPointer.h"
#include "support/TraceLines.h"

namespace shelltest {

constexpr float Dt = 1.0f / 60.0f;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        _dataDir =
            std::filesystem::temp_directory_path() /
            ("lb_shell_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(_dataDir);
        Application::SetPersistentDataPath(_dataDir.string());
        Application::SetHeadless(true);  // links are recorded, never opened
        Application::SetSystemLanguage(SystemLanguage::English);
        Screen::SetSize(750, 1334);
        ProgramOptions::SetCurrent(ProgramOptions{});
        Trace::SetCapture(true);
        Input::AddSource(&input);
        SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
        SceneManager::Register(LogoSceneSetup::Name, LogoSceneSetup::Setup);
        SceneManager::Register(TitleScene::Name, TitleSceneSetup::Setup);
        SceneManager::Register(TitleScene::GameSceneName, [](Scene&) { GameObject::Create("GameStub"); });
    }
    void TearDown() override {
        Clean();
        std::filesystem::remove_all(_dataDir);
    }

    // What the program does before its first frame.
    static void StartUp(const std::string& firstScene) {
        SceneManager::LoadScene(firstScene);
        Initialize::RuntimeInitializeApplication();
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    void PressKey(KeyCode k) {
        input.keys.push_back(k);
        Step();
    }

    static int LoadedCount(const std::string& name) {
        int n = 0;
        for (Scene* s : SceneManager::LoadedScenes()) n += s->name() == name;
        return n;
    }
    // The fields of every captured trace line of `event`, in order.
    static std::vector<nlohmann::json> TraceOf(const std::string& event) { return TraceLines(event); }
    // Frames at which each scene finished loading, from the trace.
    static std::vector<std::pair<std::string, int>> SceneLoads() {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& j : TraceOf("scene"))
            out.emplace_back(j["name"].get<std::string>(), j["frame"].get<int>());
        return out;
    }

    // A fresh run in the same data folder: the engine torn down, the scenes kept registered.
    void Restart() {
        Engine::Reset();
        SceneManager::Reset();
        Application::Reset();
        ClearTrace();
        AndroidEscape::Reset();
        input = ScriptedPointer{};
        Input::AddSource(&input);
    }
    // A click: pressed for one frame, released the next, at the centre of `rect` (screen pixels).
    void Click(Rect rect) {
        input.pointer = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, 0.0f};
        input.down = true;
        Step();
        input.down = false;
        Step();
    }
    template <typename T>
    static int CountAlive() {
        int n = 0;
        SceneManager::ForEachScene([&n](Scene& s) {
            for (const auto& o : s.objects())
                if (o)
                    for (const auto& c : o->components()) n += dynamic_cast<T*>(c.get()) && !c->IsDestroyed();
        });
        return n;
    }

    ScriptedPointer input;

private:
    static void Clean() {
        Engine::Reset();
        SceneManager::Reset(true);
        Settings::Reset();
        Application::Reset();
        Trace::SetCapture(false);
        SaveData::Instance().Reset();
        GameManager::Instance().Reset();
        RatePrompt::Instance().Reset();
        AndroidEscape::Reset();
        Time::SetVSyncCount(0);
        Time::SetTargetFrameRate(-1);
    }
    std::filesystem::path _dataDir;
};

}  // namespace shelltest
