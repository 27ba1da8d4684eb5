// The order of one frame, as Engine.h documents it, seen through every kind of participant at once.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/time/Task.h"
#include "platform/time/Tween.h"

using ::testing::ElementsAre;

namespace {
// The wait is passed in by the caller, so a test can choose one shorter than a frame and see which
// frame the note lands in.
Task NoteAfterSeconds(float seconds, std::string what) {
    co_await WaitForSeconds(seconds);
    Note(what);
}
// Split in two so that the first note shows where Start was called and the second shows where
// waits for the end of the frame are released.
Task NoteNowAndAtEndOfFrame() {
    Note("task.first");
    co_await WaitForEndOfFrame();
    Note("task.endOfFrame");
}
}  // namespace

TEST_F(EngineTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
    // The tween's getter and setter hold this local by reference, so it has to outlive the steps
    // below.
    float value = 0.0f;
    Recorder* victim = nullptr;
    SceneManager::Register("B", [](Scene&) { MakeRecorder("B"); });
    SceneManager::Register("A", [&](Scene&) {
        victim = MakeRecorder("V");
        Recorder* a = MakeRecorder("A");
        a->onStart = [&](Recorder& self) {
            // 0.01 s is less than one frame of 1/60 s, yet the task is not expected in frame 1,
            // where it starts. A wait ends in a later frame at the earliest, here frame 2.
            Tasks::Start(&self, NoteAfterSeconds(0.01f, "task.seconds"));
            Tweens::To([&] { return value; },
                       [&](float v) {
                           value = v;
                           Note("tween");
                       },
                       1.0f, 10.0f);
        };
        // Both requests and the task start come out of one Update in frame 2, which shows that the
        // destroy and the load are held back while the task's first step runs on the spot.
        a->onUpdate = [&](Recorder& self) {
            if (Time::frameCount() != 2) return;
            Tasks::Start(&self, NoteNowAndAtEndOfFrame());
            GameObject::Destroy(victim->gameObject());
            SceneManager::LoadScene("B");
        };
    });
    SceneManager::LoadScene("A");
    GameObject::DontDestroyOnLoad(MakeRecorder("P")->gameObject());  // made last, still runs first
    Engine::SetEndOfFrameHook([] { Note("hook.endOfFrame"); });
    Engine::SetRenderHook([] { Note("hook.render"); });

    // Drops the Awake and OnEnable notes made while the scene and P were built.
    Events().clear();
    Step();
    EXPECT_THAT(Events(), ElementsAre("P.Start", "V.Start", "A.Start", "P.Update", "V.Update", "A.Update",
                                      "tween", "P.LateUpdate", "V.LateUpdate", "A.LateUpdate",
                                      "hook.endOfFrame", "hook.render"));

    Events().clear();
    Step();
    // V has already had its Update when A destroys it, so what it loses is its LateUpdate. Its
    // teardown comes after the tasks waiting for the end of the frame and before the load, which
    // then removes A and wakes B. B.Start is absent because starts belong to the next frame.
    EXPECT_THAT(Events(), ElementsAre("P.Update", "V.Update", "A.Update", "task.first", "task.seconds",
                                      "tween", "P.LateUpdate", "A.LateUpdate", "task.endOfFrame",
                                      "V.OnDisable", "V.OnDestroy", "A.OnDisable", "A.OnDestroy", "B.Awake",
                                      "B.OnEnable", "hook.endOfFrame", "hook.render"));

    Events().clear();
    Step();
    std::vector<std::string> objects;
    // Keeps events with a one-letter tag: "B.Start" has '.' at index 1, while "tween" and
    // "hook.render" do not.
    for (const auto& e : Events())
        if (e[1] == '.') objects.push_back(e);
    EXPECT_THAT(objects, ElementsAre("B.Start", "P.Update", "B.Update", "P.LateUpdate", "B.LateUpdate"));
}

TEST_F(EngineTest, PersistentObjectsStepBeforeEveryLoadedScene) {
    SceneManager::Register("First", [](Scene&) {
        MakeRecorder("s1");
        MakeRecorder("s2");
    });
    SceneManager::Register("Second", [](Scene&) { MakeRecorder("s3"); });
    SceneManager::LoadScene("First");
    SceneManager::LoadScene("Second", LoadSceneMode::Additive);
    // Made after both scenes are loaded, so creation order alone would put it last.
    Recorder* p = MakeRecorder("p1");
    GameObject::DontDestroyOnLoad(p->gameObject());
    Step();  // starts
    Events().clear();
    Step();
    // After p1 the scenes follow in load order and their objects in creation order, and LateUpdate
    // repeats that order once all the Updates are done.
    EXPECT_THAT(Events(), ElementsAre("p1.Update", "s1.Update", "s2.Update", "s3.Update", "p1.LateUpdate",
                                      "s1.LateUpdate", "s2.LateUpdate", "s3.LateUpdate"));
}
