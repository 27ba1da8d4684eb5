// Waiting tasks: when each kind of wait resumes, scaled time, and tasks whose owner goes away.
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/time/Task.h"

using ::testing::ElementsAre;

namespace {
// Each note is named after the phase it should appear in. The two waits for the end of the frame
// stand back to back to show that the second does not end in the same phase.
Task EveryKindOfWait() {
    Note("t.first");
    co_await WaitForEndOfFrame();
    Note("t.endOfFrame");
    co_await WaitForEndOfFrame();
    Note("t.endOfNextFrame");
    co_await NextFrame();
    Note("t.nextFrame");
}

// Writes through the pointer when it resumes, so the caller's variable has to outlive the task.
// Until then the variable keeps its starting value.
Task MarkFrameAfter(float seconds, int* frame) {
    co_await WaitForSeconds(seconds);
    *frame = Time::frameCount();
}

Task ThrowAfterAFrame() {
    co_await NextFrame();
    throw std::runtime_error("the board went away");
}

// The destructor runs when the coroutine's locals are destroyed, whether the task finishes or is
// dropped while waiting.
struct NoteWhenFreed {
    ~NoteWhenFreed() { Note("t.freed"); }
};
Task NoteAfter(float seconds) {
    // Made before the wait, so it already exists when the task is dropped.
    NoteWhenFreed guard;
    co_await WaitForSeconds(seconds);
    Note("t.resumed");
}
}  // namespace

TEST_F(EngineTest, ATaskRunsItsFirstStepAtOnceAndResumesInTheRightPhase) {
    Recorder* r = MakeRecorder("r");
    r->onUpdate = [](Recorder& self) {
        // Without the frame check a new task would be started in each Update.
        if (Time::frameCount() == 1) Tasks::Start(&self, EveryKindOfWait());
    };
    Events().clear();
    Step(3);
    // One row per frame. The wait asked for during the end phase of frame 1 ends in frame 2's, and
    // NextFrame resumes between Update and LateUpdate.
    EXPECT_THAT(Events(), ElementsAre("r.Start", "r.Update", "t.first", "r.LateUpdate", "t.endOfFrame",  //
                                      "r.Update", "r.LateUpdate", "t.endOfNextFrame",                    //
                                      "r.Update", "t.nextFrame", "r.LateUpdate"));
    EXPECT_EQ(Tasks::RunningCount(), 0);
}

TEST_F(EngineTest, WaitForSecondsResumesOnceEnoughScaledTimeHasPassed) {
    struct Case {
        float seconds, timeScale;
        int frames;  // at 60 frames per second
    };
    // The frames are seconds * 60 / time scale: 0.25 s takes 15, and 1 s at half speed takes 120.
    // A wait of 0 still takes one frame.
    const Case cases[] = {{0.25f, 1.0f, 15}, {0.2f, 1.0f, 12},  {0.5f, 1.0f, 30}, {1.0f, 1.0f, 60},
                          {3.0f, 1.0f, 180}, {1.0f, 0.5f, 120}, {0.0f, 1.0f, 1}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(::testing::Message() << tc.seconds << " s at time scale " << tc.timeScale);
        Engine::Reset();
        Time::SetTimeScale(tc.timeScale);
        Step();
        int resumed = 0;
        const int started = Time::frameCount();
        // A null owner is accepted, and such a task runs without an object to end it.
        Tasks::Start(nullptr, MarkFrameAfter(tc.seconds, &resumed));
        // One frame short of the goal, so that resuming early is caught as well as resuming late.
        // For the zero wait this is Step(0).
        Step(tc.frames - 1);
        EXPECT_EQ(resumed, 0);
        Step();
        EXPECT_EQ(resumed - started, tc.frames);
    }
}

TEST_F(EngineTest, AtTimeScaleZeroWaitsStandStillWhileRealTimeGoesOn) {
    int resumed = 0;
    Tasks::Start(nullptr, MarkFrameAfter(0.5f, &resumed));
    // Set after the task has started, so the wait is already pending when time stops.
    Time::SetTimeScale(0.0f);
    const float realBefore = Time::realtimeSinceStartup();
    Step(100);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // Time stood still from the first frame on, so nothing has been added to it.
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_NEAR(Time::realtimeSinceStartup() - realBefore, 100.0f / 60.0f, 1e-4f);
    Time::SetTimeScale(1.0f);
    // 0.5 s needs 30 scaled frames. After the 100 frozen ones, 29 are not enough and the next is
    // frame 130.
    Step(29);
    EXPECT_EQ(resumed, 0);
    Step();
    EXPECT_EQ(resumed, 130);
}

// The task is due in frame 3; each case ends it during that frame's Update, before tasks resume.
TEST_F(EngineTest, ATaskWhoseOwnerGoesAwayIsDroppedWithoutResuming) {
    struct Case {
        const char* name;
        std::function<void(Recorder&, int id)> end;
    };
    const Case cases[] = {
        {"owner's object destroyed", [](Recorder& o, int) { GameObject::Destroy(o.gameObject()); }},
        {"owner destroyed", [](Recorder& o, int) { GameObject::Destroy(&o); }},
        {"stopped by id", [](Recorder&, int id) { Tasks::Stop(id); }},
        {"owner's tasks stopped", [](Recorder& o, int) { Tasks::StopAll(&o); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        Recorder* owner = MakeRecorder("owner");
        // 0.04 s lies between two frames (0.033 s) and three (0.05 s), which makes frame 3 the one
        // in which the wait would end.
        const int id = Tasks::Start(owner, NoteAfter(0.04f));
        owner->onUpdate = [&](Recorder& self) {
            if (Time::frameCount() == 3) tc.end(self, id);
        };
        Events().clear();
        Step(10);
        // Being freed without "t.resumed" shows that the waiting task was destroyed in place and
        // its locals released, not merely forgotten.
        EXPECT_THAT(EventsOf("t."), ElementsAre("t.freed"));
        EXPECT_EQ(Tasks::RunningCount(), 0);
    }
}

// A task that throws has gone wrong in a way nothing can repair: the program ends at once and says so,
// whether the throw comes in the first step or after a wait.
TEST_F(EngineTest, AnExceptionOutOfATaskEndsTheProgramSayingWhat) {
    // The block runs in a child process, so its end does not take the other tests along. The text
    // is matched as a pattern against what the child writes to standard error.
    EXPECT_DEATH(
        {
            Tasks::Start(MakeRecorder("owner"), ThrowAfterAFrame());
            Step(3);
        },
        "a task threw: the board went away");
}
