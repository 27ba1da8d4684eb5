#pragma once
// The game scene as the program builds it, on top of the start-up scene's services (touch, sound, fade,
// ads), driven frame by frame with a fake pointer and keys; a fresh data folder, the trace captured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "board/Puzzle.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/RatePrompt.h"
#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Settings.h"
#include "platform/io/Trace.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "scenes/GameSceneSetup.h"
#include "services/FadeManager.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/SimpleSoundManager.h"
#include "services/SimpleTouchManager.h"
#include "services/ViewController.h"
#include "support/ScriptedPointer.h"
#include "support/TempDir.h"
#include "support/TraceLines.h"

// Lets a test put a score on the board without playing for it.
struct RoundTestAccess {
    static void SetScore(Round& r, int32_t score) { r._score = score; }
};
struct PuzzleTestAccess {
    static void SetScore(Puzzle& p, int32_t score) { RoundTestAccess::SetScore(p._round, score); }
};

namespace gametest {

constexpr float Dt = 1.0f / 60.0f;

// Runs the persistent services in the application object's order.
class ServiceDriver : public Component {
protected:
    void Update() override {
        if (auto* touch = SimpleTouchManager::Instance()) touch->ManagedUpdate();
        if (auto* sound = SimpleSoundManager::Instance()) sound->ManagedUpdate();
        if (auto* fade = FadeManager::Instance()) fade->ManagedUpdate();
        ViewController::Instance().ManagedUpdate();
    }
};

// What the services and a bare engine give every test; the game scene itself is loaded by GameTest.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Reset(true);
        dir = MakeTempDir("lb_game_");
        ASSERT_FALSE(dir.empty());
        Application::SetPersistentDataPath(dir);
        Settings::Reset();
        Settings::LoadFile(std::string(LB_SOURCE_DIR) + "/assets/settings.json");
        Screen::SetSize(750, 1334);
        Screen::ClearSafeArea();
        ProgramOptions::SetCurrent(ProgramOptions{});
        SaveData::Instance().Reset();
        GameManager::Instance().Reset();
        RatePrompt::Instance().Reset();
        PlayerOptions::Instance().Load();  // the fresh folder: defaults
        RecordBook::Instance().Load();
        Trace::SetCapture(true);
        Input::AddSource(&input);
        GameObject* services = GameObject::Create("Services");
        touch = services->AddComponent<SimpleTouchManager>();
        sound = services->AddComponent<SimpleSoundManager>();
        fade = services->AddComponent<FadeManager>();
        ads = services->AddComponent<AdManager>();
        services->AddComponent<ServiceDriver>();
        GameObject::DontDestroyOnLoad(services);
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
        Trace::SetCapture(false);
        Time::SetTimeScale(1.0f);
        SaveData::Instance().Reset();
        GameManager::Instance().Reset();
        RatePrompt::Instance().Reset();
        PlayerOptions::Instance().Reset();
        RecordBook::Instance().Reset();
        Settings::Reset();
        RemoveTempDir(dir);
    }

    static void Step(int frames = 1, float dt = Dt) {
        for (int i = 0; i < frames; ++i) Engine::Frame(dt);
    }
    // Steps until `done` holds, at most `limit` frames; false when it never did.
    static bool StepUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void PressKey(KeyCode k) {
        input.keys.push_back(k);
        Step();
    }
    void Click(Vector3 at) {
        input.pointer = at;
        input.down = true;
        Step();
        input.down = false;
        Step();
    }

    // Trace lines of one event since the capture was last cleared.
    static std::vector<nlohmann::json> TraceOf(const std::string& event) { return TraceLines(event); }
    // "placement:op" of every ads call since the capture was last cleared.
    static std::vector<std::string> AdsCalls() {
        std::vector<std::string> out;
        for (const auto& j : TraceOf("ads"))
            if (j.contains("op") && j["placement"] != "sdk")
                out.push_back(j["placement"].get<std::string>() + ":" + j["op"].get<std::string>());
        return out;
    }
    std::string dir;
    ScriptedPointer input;
    SimpleTouchManager* touch = nullptr;
    SimpleSoundManager* sound = nullptr;
    FadeManager* fade = nullptr;
    AdManager* ads = nullptr;
};

class GameTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
        SceneManager::Register("Title", [](Scene&) { GameObject::Create("TitleMarker"); });
        SceneManager::LoadScene(GameSceneSetup::Name);
        game = GameSceneSetup::Find();
        ASSERT_NE(game, nullptr);
    }

    const GameScene::Parts& GetParts() const { return game->GetParts(); }
    // Through the opening to the first frame of play.
    void ToPlay() {
        ASSERT_TRUE(StepUntil([this] { return game->GetState() == GameScene::State::Play; }, 600));
    }

    GameScene* game = nullptr;
};

}  // namespace gametest
