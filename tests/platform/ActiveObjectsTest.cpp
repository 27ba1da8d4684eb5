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
