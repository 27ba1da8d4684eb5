// Scene loads: replacing and additive, survivors, lookups by name, and when a requested load happens.
#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/objects/Scene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Keeps the order of LoadedScenes, so the tests can check load order as well as membership.
std::vector<std::string> LoadedNames() {
    std::vector<std::string> names;
    for (Scene* s : SceneManager::LoadedScenes()) names.push_back(s->name());
    return names;
}
// The name is captured by value because the recipe runs at a later load, when the parameter is
// gone. The recorder takes the scene's name, which gives events such as "A.Awake".
void RegisterRecorderScene(const std::string& name) {
    SceneManager::Register(name, [name](Scene&) { MakeRecorder(name); });
}
}  // namespace

TEST_F(EngineTest, SingleLoadsReplaceEveryOpenSceneAndKeepTheSurvivors) {
    for (const char* n : {"A", "B", "C"}) RegisterRecorderScene(n);
    std::vector<std::string> reports;
    SceneManager::SetLoadObserver(
        [&](const std::string& name, bool loaded) { reports.push_back((loaded ? "+" : "-") + name); });
    SceneManager::LoadScene("A");
    SceneManager::LoadScene("B", LoadSceneMode::Additive);
    Recorder* survivor = MakeRecorder("survivor");
    // Takes the object out of reach of the single load of "C" below.
    GameObject::DontDestroyOnLoad(survivor->gameObject());
    EXPECT_THAT(LoadedNames(), ElementsAre("A", "B"));
    ASSERT_NE(SceneManager::GetSceneByName("A"), nullptr);
    EXPECT_TRUE(SceneManager::GetSceneByName("B")->isLoaded());
    // After an additive load the newly loaded scene is the active one.
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "B");
    Step();

    Events().clear();
    // Asked between frames, so the load is complete when the call returns and can be checked
    // without a Step.
    SceneManager::LoadScene("C");
    EXPECT_THAT(LoadedNames(), ElementsAre("C"));
    EXPECT_EQ(SceneManager::GetSceneByName("A"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("B"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("nowhere"), nullptr);
    // Every unloaded object is disabled before any is destroyed.
    EXPECT_THAT(Events(), ElementsAre("A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy", "C.Awake",
                                      "C.OnEnable"));
    // The observer hears of both unloads before it hears of the new scene.
    EXPECT_THAT(reports, ElementsAre("+A", "+B", "-A", "-B", "+C"));
    Step();
    // One update from the Step before the load and one from the Step after it: the survivor
    // neither misses a frame nor starts over.
    EXPECT_EQ(survivor->updates, 2);

    SceneManager::Reset();  // shutdown tells nobody: the observer may belong to something already gone
    // Still the five reports from above, so the unloading of "C" by Reset was not reported.
    EXPECT_EQ(reports.size(), 5u);
}

TEST_F(EngineTest, AnUnknownSceneNameIsIgnored) {
    RegisterRecorderScene("A");
    SceneManager::LoadScene("A");
    Recorder* a = nullptr;
    // The scene holds a single object, so the loop simply leaves its recorder in a.
    for (auto& o : SceneManager::GetSceneByName("A")->objects()) a = o->GetComponent<Recorder>();
    // Asks from within a frame, where loads are put off, while the call after Step takes the
    // immediate way. The name is unknown on both.
    a->onUpdate = [](Recorder&) { SceneManager::LoadScene("Missing"); };
    Events().clear();
    Step();
    SceneManager::LoadScene("Missing", LoadSceneMode::Additive);
    EXPECT_THAT(LoadedNames(), ElementsAre("A"));
    // "A.On" would match OnDisable and OnDestroy: a single load must not close the open scene
    // before it knows that the new one exists.
    EXPECT_THAT(EventsOf("A.On"), IsEmpty());
}

TEST_F(EngineTest, ALoadAskedDuringAFrameHappensAtItsEndAndTheNewSceneStartsBeforeItsFirstUpdate) {
    RegisterRecorderScene("Next");
    SceneManager::Register("First", [](Scene&) {
        MakeRecorder("early")->onUpdate = [](Recorder&) {
            // The recorder's first frame is frame 1, so by frame 2 its Start is over and the
            // events hold just the frame of the load.
            if (Time::frameCount() == 2) SceneManager::LoadScene("Next");
        };
        // Runs later in the frame that asked for the load and looks whether the new scene can be
        // seen already.
        MakeRecorder("later")->onLateUpdate = [](Recorder&) {
            if (Time::frameCount() == 2)
                Note(SceneManager::GetSceneByName("Next") ? "seen early" : "not yet");
        };
    });
    SceneManager::LoadScene("First");
    Step();
    Events().clear();
    Step();
    // The old objects still get their LateUpdate. "Next" wakes within this frame but has no Start
    // in it.
    EXPECT_THAT(Events(), ElementsAre("early.Update", "later.Update", "early.LateUpdate", "later.LateUpdate",
                                      "not yet", "early.OnDisable", "later.OnDisable", "early.OnDestroy",
                                      "later.OnDestroy", "Next.Awake", "Next.OnEnable"));
    Events().clear();
    Step();
    EXPECT_THAT(Events(), ElementsAre("Next.Start", "Next.Update", "Next.LateUpdate"));
}

// A set-up's Awake may ask for loads before any frame runs (the start-up hook loads "Initialize" next to the
// first scene); they run once the current set-up is complete, never in the middle of it.
TEST_F(EngineTest, LoadsAskedWhileASceneIsBeingSetUpWaitForTheSetUpToFinish) {
    struct Case {
        const char* name;
        LoadSceneMode mode;
        // What stays open afterwards: a single load asked from Logo's set-up replaces Logo itself,
        // so "Side" is left alone.
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {"additive", LoadSceneMode::Additive, {"Logo", "Side"}},
        {"single", LoadSceneMode::Single, {"Side"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        RegisterRecorderScene("Side");
        SceneManager::Register("Logo", [&](Scene&) {
            // The request comes from Awake, which runs when the recipe's objects are complete but
            // before the object made after this one has woken.
            MakeRecorder("asks")->onAwake = [&](Recorder&) { SceneManager::LoadScene("Side", tc.mode); };
            MakeRecorder("after");
        });
        Events().clear();
        SceneManager::LoadScene("Logo");
        EXPECT_EQ(LoadedNames(), tc.loaded);
        // Holds for the single load too: Logo's objects all wake before the scene is replaced.
        EXPECT_THAT(EventsOf("after.Awake"), ElementsAre("after.Awake"));
        auto side = std::find(Events().begin(), Events().end(), "Side.Awake");
        auto after = std::find(Events().begin(), Events().end(), "after.Awake");
        // Both iterators point into the same event list, so the smaller one is the earlier event.
        EXPECT_LT(after, side);
        // In the single case the asking scene is already gone, and stepping on shows that nothing
        // of it is still visited.
        Step(2);
    }
}
