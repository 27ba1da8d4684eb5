// The frame loop keeps a list of the active objects between frames; switching objects on (or making and
// moving them) must reach the steps exactly as a full look at every object would, in the same pass.
#include "EngineFixture.h"

TEST_F(EngineTest, ObjectsSwitchedOnReachTheStepsAsIfEveryObjectWereLookedAt) {
    struct Case {
        const char* name;
        bool cOn;                                                        // c's state before; a is off
        std::function<void(Recorder& a, Recorder& b, Recorder& c)> act;  // run in b's Update
        int aNow, cNow;                                                  // updates in that frame
        int aNext, cNext;                                                // in the frame after
    };
    const Case cases[] = {
        {"switches on a later object", false,
         [](Recorder&, Recorder&, Recorder& c) { c.gameObject()->SetActive(true); }, 0, 1, 0, 1},
        {"switches on an earlier object", false,
         [](Recorder& a, Recorder&, Recorder&) { a.gameObject()->SetActive(true); }, 0, 0, 1, 0},
        {"moves a later object under an active parent", false,
         [](Recorder&, Recorder& b, Recorder& c) {
             c.gameObject()->SetActive(true);
             c.transform()->SetParent(b.transform());
         },
         0, 1, 0, 1},
        {"switches off a later object", true,
         [](Recorder&, Recorder&, Recorder& c) { c.gameObject()->SetActive(false); }, 0, 0, 0, 0},
    };
    Recorder *a = nullptr, *b = nullptr, *c = nullptr;
    RegisterAbcScene(a, b, c);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        SceneManager::LoadScene("S");
        Step();  // every object started
        a->gameObject()->SetActive(false);
        c->gameObject()->SetActive(tc.cOn);
        Step(3);  // quiet frames: the loop settles on its list
        b->onUpdate = [&](Recorder& self) {
            tc.act(*a, self, *c);
            self.onUpdate = nullptr;
        };
        Events().clear();
        Step();
        EXPECT_EQ(CountUpdates("a"), tc.aNow);
        EXPECT_EQ(CountUpdates("c"), tc.cNow);
        Events().clear();
        Step();
        EXPECT_EQ(CountUpdates("a"), tc.aNext);
        EXPECT_EQ(CountUpdates("c"), tc.cNext);
    }
}

TEST_F(EngineTest, APooledObjectSwitchedBackOnBetweenFramesStepsAgain) {
    Recorder* pooled = MakeRecorder("pooled");
    MakeRecorder("other");
    Step();
    pooled->gameObject()->SetActive(false);
    Step(3);
    Events().clear();
    pooled->gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(CountUpdates("pooled"), 1);
    EXPECT_EQ(CountUpdates("other"), 1);
}

// The passes keep their members in update order however they came back: a pooled object switched on again,
// a component added later, an object moved to the persistent scene. Components with only the empty
// default hooks are left out, and that never hides a component whose other hook does something.
TEST_F(EngineTest, ThePassesKeepUpdateOrderAsMembersComeAndGo) {
    struct LateOnly : Component {
        void LateUpdate() override { Note("late.LateUpdate"); }
    };
    struct Quiet : Component {};
    struct Case {
        const char* name;
        std::function<void(Recorder& a, Recorder& b, Recorder& c)> act;  // between frames
        std::vector<std::string> updates;                                // the next frame's, in order
    };
    const Case cases[] = {
        {"a pooled object back in its place",
         [](Recorder& a, Recorder&, Recorder&) {
             a.gameObject()->SetActive(false);
             Engine::Frame(1.0f / 60.0f);
             a.gameObject()->SetActive(true);
         },
         {"a.Update", "b.Update", "c.Update"}},
        {"a component added to an earlier object steps after that object's first",
         [](Recorder& a, Recorder&, Recorder&) {
             a.gameObject()->AddComponent<Recorder>("a2");
             Engine::Frame(1.0f / 60.0f);  // its Start
         },
         {"a.Update", "a2.Update", "b.Update", "c.Update"}},
        {"an object kept across loads steps first",
         [](Recorder&, Recorder&, Recorder& c) { GameObject::DontDestroyOnLoad(c.gameObject()); },
         {"c.Update", "a.Update", "b.Update"}},
        {"a component switched off and on keeps its place",
         [](Recorder&, Recorder& b, Recorder&) {
             b.SetEnabled(false);
             Engine::Frame(1.0f / 60.0f);
             b.SetEnabled(true);
         },
         {"a.Update", "b.Update", "c.Update"}},
    };
    Recorder *a = nullptr, *b = nullptr, *c = nullptr;
    RegisterAbcScene(a, b, c);
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        SceneManager::LoadScene("S");
        b->gameObject()->AddComponent<Quiet>();
        b->gameObject()->AddComponent<LateOnly>();
        Step(2);  // started; the quiet one found out
        tc.act(*a, *b, *c);
        Events().clear();
        Step();
        std::vector<std::string> updates;
        for (const auto& e : Events())
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0) updates.push_back(e);
        EXPECT_EQ(updates, tc.updates);
        EXPECT_EQ(EventsOf("late.LateUpdate").size(), 1u);
    }
}
