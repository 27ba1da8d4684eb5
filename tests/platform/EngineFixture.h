#pragma once
// Shared helpers for the engine-layer tests: an event log, a component that writes its hooks there, and a
// fixture that gives every test a clean engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
inline void Note(std::string e) { Events().push_back(std::move(e)); }

// Only the events that start with `prefix`, in order.
inline std::vector<std::string> EventsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : Events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// Writes "<tag>.<Hook>" for every hook; the optional actions run after the note.
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    int updates = 0;
    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable, onDestroy;

protected:
    void Awake() override { Run("Awake", onAwake); }
    void OnEnable() override { Run("OnEnable", onEnable); }
    void Start() override { Run("Start", onStart); }
    void Update() override {
        ++updates;
        Run("Update", onUpdate);
    }
    void LateUpdate() override { Run("LateUpdate", onLateUpdate); }
    void OnDisable() override { Run("OnDisable", onDisable); }
    void OnDestroy() override { Run("OnDestroy", onDestroy); }

private:
    void Run(const char* hook, const std::function<void(Recorder&)>& action) {
        Note(tag + "." + hook);
        if (action) action(*this);
    }
};

// An object with one recorder; outside a batch its Awake runs here, before any action can be set.
inline Recorder* MakeRecorder(const std::string& tag, Transform* parent = nullptr) {
    return GameObject::Create(tag, parent)->AddComponent<Recorder>(tag);
}

// How many times `tag` was stepped since the log was last cleared.
inline int CountUpdates(const std::string& tag) {
    return static_cast<int>(std::count(Events().begin(), Events().end(), tag + ".Update"));
}

// Scene "S": recorders a, b and c, made in that order; the pointers are set anew at every load.
inline void RegisterAbcScene(Recorder*& a, Recorder*& b, Recorder*& c) {
    SceneManager::Register("S", [&a, &b, &c](Scene&) {
        a = MakeRecorder("a");
        b = MakeRecorder("b");
        c = MakeRecorder("c");
    });
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(1.0f / 60.0f);
    }

private:
    static void Clean() {
        Engine::Reset();
        SceneManager::Reset(true);
        Events().clear();
    }
};
