// The round's flow in the real game scene: the opening and closing sequences, the board's reports, pause
// and resume (button, back key, lost focus), leaving behind the fade, and the result of a round.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "GameFixture.h"
#include "effects/ObjectPool.h"
#include "game/PlaneBack.h"
#include "game/RecordBook.h"
#include "platform/ui/AnimationPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/GameConfig.h"
#include "shell/AppDelegate.h"

namespace {

using namespace gametest;
using State = GameScene::State;

// Frames of `dt` until their float sum reaches `seconds`, as the hold counts them.
int FramesToReach(float seconds, float dt = Dt) {
    // Adding dt step by step, rather than dividing, repeats the rounding that the scene's own
    // timers gather. With a dt of 0.25 a target of 1.0 takes 4 frames; a target of zero or less
    // takes none. dt must be positive or the loop does not end.
    float t = 0.0f;
    int n = 0;
    while (t < seconds) {
        t += dt;
        ++n;
    }
    return n;
}

// Each caption object carries its In and Out clips in one AnimationPlayer, so asking that player
// what is running tells which part of the caption's life it is in.
AnimationPlayer* Player(GameObject* telop) { return telop->GetComponent<AnimationPlayer>(); }

// Reads the scene through its parts and the trace instead of keeping copies, so each helper
// reports the state at the moment of the call.
class GameSceneTest : public GameTest {
protected:
    GameView* view() const { return GetParts().gameView; }
    bool ComboShown() const { return view()->GetParts().textComboValue->gameObject()->activeSelf(); }
    bool BonusShown() const { return view()->GetParts().textBonusTime->gameObject()->activeSelf(); }
    bool BurstShown() const { return view()->GetParts().textBurstCount->gameObject()->activeSelf(); }
    Vector3 CentreOf(Button* b) const { return b->GetComponent<RectTransform>()->GetScreenRect().center(); }
    // Counts sound requests in the captured trace since the last ClearTrace. Callers clear before
    // the action and step at least one frame before counting.
    int SeCount(SeId id) const {
        int n = 0;
        for (const auto& j : TraceOf("se"))
            if (j["id"] == static_cast<int>(id)) ++n;
        return n;
    }
    // A pause shows in several places at once: the state, the time scale, the board and both
    // views. These are EXPECTs, so one failing sign does not hide the others.
    void ExpectPaused() {
        EXPECT_EQ(game->GetState(), State::Pause);
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_FALSE(GetParts().puzzle->gameObject()->activeSelf()) << "the board disappears";
        EXPECT_FALSE(view()->IsVisible());
        EXPECT_TRUE(GetParts().pauseView->IsVisible());
    }
    // The mirror image of ExpectPaused; a resume has to undo each of those signs, the board's
    // visibility included.
    void ExpectPlaying() {
        EXPECT_EQ(game->GetState(), State::Play);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_TRUE(GetParts().puzzle->gameObject()->activeSelf());
        EXPECT_TRUE(view()->IsVisible());
        EXPECT_FALSE(GetParts().pauseView->IsVisible());
    }
    // Ends the round now with `score` on the board and runs it to the result view.
    void FinishWith(int score) {
        // The ASSERTs here and inside ToPlay return only from the helper they stand in, so a
        // calling test carries on after a failure in them.
        ToPlay();
        // The score must be in place before the time report, because that report enters Finish at
        // once and the result is taken from the board's score.
        PuzzleTestAccess::SetScore(*GetParts().puzzle, score);
        // Reports no time left out of 30 seconds straight to the scene, so the round ends without
        // waiting for the board's own clock.
        game->OnUpdateTime(0.0f, 30.0f);
        ASSERT_EQ(game->GetState(), State::Finish);
        ASSERT_TRUE(StepUntil([this] { return game->GetState() == State::Result; }, 600));
    }
};

// Follows the opening frame by frame. Frame 1 only leaves Init for step 0 of Start, and frame 2
// shows the Ready caption; both later changes are then predicted from the frame in which a clip
// was first found idle.
TEST_F(GameSceneTest, OpeningStartsInTheSecondFrameAndHoldsEachCaptionASecondAfterItsInClip) {
    AnimationPlayer* ready = Player(GetParts().telopReady);
    AnimationPlayer* go = Player(GetParts().telopGo);
    EXPECT_EQ(game->GetState(), State::Init);
    Step();
    EXPECT_EQ(game->GetState(), State::Start);
    EXPECT_EQ(game->GetStateStep(), 0);
    EXPECT_FALSE(GetParts().telopReady->activeSelf());
    Step();
    EXPECT_EQ(game->GetStateStep(), 1);
    EXPECT_TRUE(GetParts().telopReady->activeSelf());
    EXPECT_TRUE(ready->IsPlaying("In"));
    EXPECT_FALSE(GetParts().telopGo->activeSelf());

    // The hold counts from the first frame whose update finds the Ready clip over.
    int frame = 2, idle = -1, goIn = -1;
    // The player is sampled before the step, so idle records the frame whose update begins with
    // the clip already over. The limit of 400 frames ends the loop if the caption never moves on.
    while (goIn < 0 && frame < 400) {
        const bool sawIdle = !ready->IsPlaying();
        Step();
        ++frame;
        if (sawIdle && idle < 0) idle = frame;
        if (game->GetStateStep() == 2) goIn = frame;
    }
    ASSERT_GT(idle, 0);
    // The idle frame itself adds the first dt to the hold, hence the minus one: if the hold took 4
    // frames and idle were 10, the change would come in frame 13.
    EXPECT_EQ(goIn, idle + FramesToReach(GameScene::TelopHoldTime) - 1);
    EXPECT_TRUE(go->IsPlaying("In"));
    EXPECT_TRUE(ready->IsPlaying("Out"));
    EXPECT_FALSE(view()->IsVisible());

    // The Go caption gets the same measurement. The frame counter runs on from the first loop, so
    // idle has to be cleared before it can catch the second clip's end.
    idle = -1;
    int play = -1;
    while (play < 0 && frame < 800) {
        const bool sawIdle = !go->IsPlaying();
        Step();
        ++frame;
        if (sawIdle && idle < 0) idle = frame;
        if (game->GetState() == State::Play) play = frame;
    }
    EXPECT_EQ(play, idle + FramesToReach(GameScene::TelopHoldTime) - 1);
    EXPECT_TRUE(go->IsPlaying("Out")) << "play begins as the Go caption starts to leave";
    EXPECT_TRUE(view()->IsVisible());
    EXPECT_TRUE(game->IsActive());

    std::vector<std::string> captions;
    for (const auto& j : TraceOf("caption"))
        captions.push_back(j["caption"].get<std::string>() + ":" + j["clip"].get<std::string>());
    // Go comes in before Ready is told to leave, so the trace has Go:In ahead of Ready:Out
    // although both belong to the same frame.
    EXPECT_EQ(captions, (std::vector<std::string>{"Ready:In", "Go:In", "Ready:Out", "Go:Out"}));
}

TEST_F(GameSceneTest, AHoldReachedInOneLongFrameMovesOnInThatFrame) {
    AnimationPlayer* ready = Player(GetParts().telopReady);
    Step(2);
    // Stops right after the frame in which the clip ended. That frame's update still found it
    // playing, so no hold time has been counted yet.
    ASSERT_TRUE(StepUntil([&] { return !ready->IsPlaying(); }, 200));
    Step(3, 0.25f);  // the first idle frame counts: 0.75 s
    EXPECT_EQ(game->GetStateStep(), 1);
    // Quarters add up without rounding error in a float, so the fourth long frame lands on the
    // limit itself and shows that reaching it is enough; it need not be passed.
    Step(1, 0.25f);  // exactly 1.0 s
    EXPECT_EQ(game->GetStateStep(), 2);
}

// Calls the scene's handlers directly in place of the board. The rows run in order and each starts
// from what the previous one left on screen, so moving a row changes what it proves.
TEST_F(GameSceneTest, BoardReportsDriveTheReadOuts) {
    ToPlay();
    struct Row {
        const char* what;
        std::function<void()> report;
        bool combo, bonus, burst;
        float showTime;
    };
    const Row rows[] = {
        {"a single wave shows nothing", [&] { game->OnUpdateCombo(1); }, false, false, false, 0.0f},
        {"a second wave shows the combo", [&] { game->OnUpdateCombo(2); }, true, false, false, 0.0f},
        {"no bomb and no bonus change nothing", [&] { game->OnFinishCombo(2, 0, 0.0f); }, true, false, false,
         0.0f},
        {"bombs and bonus come in and the count-down starts", [&] { game->OnFinishCombo(3, 2, 3.5f); }, true,
         true, true, 3.0f},
        {"a new chain hides them and stops the count-down", [&] { game->OnUpdateCombo(2); }, true, false,
         false, 0.0f},
        {"a bonus without bombs", [&] { game->OnFinishCombo(2, 0, 1.0f); }, true, true, false, 3.0f},
    };
    // The expected flags describe the whole display after each report, not just what that report
    // touched. A row such as the one with no bomb and no bonus thus proves that nothing else
    // moved.
    for (const Row& r : rows) {
        r.report();
        EXPECT_EQ(ComboShown(), r.combo) << r.what;
        EXPECT_EQ(BonusShown(), r.bonus) << r.what;
        EXPECT_EQ(BurstShown(), r.burst) << r.what;
        EXPECT_EQ(game->GetComboShowTime(), r.showTime) << r.what;
    }
    // The first two texts come from the last row. The bomb text is left from the row that reported
    // 2 bombs: the read-out was hidden afterwards but its text was not cleared.
    EXPECT_EQ(view()->GetParts().textComboValue->text, "2");
    EXPECT_EQ(view()->GetParts().textBonusTime->text, "+1.0");
    EXPECT_EQ(view()->GetParts().textBurstCount->text, "2 bomb");

    // The scene counts down from 3 seconds while the helper adds up from zero, so their rounding
    // may differ by a frame. Two frames before the predicted end the combo must still show, and
    // one frame after it everything must be gone.
    Step(FramesToReach(3.0f) - 2);
    EXPECT_TRUE(ComboShown());
    Step(3);
    EXPECT_FALSE(ComboShown());
    EXPECT_FALSE(BonusShown());
    EXPECT_FALSE(BurstShown());
    EXPECT_EQ(game->GetComboShowTime(), 0.0f);

    game->OnChangeTimeScale(1.2f);
    EXPECT_EQ(view()->GetParts().textTimeScale->text, "x 1.20");
    game->OnUpdateScore(500, 500, {0.0f, 3.0f, -0.5f});
    // The pool keeps its idle pop-ups, so its size says nothing about what is on screen; only
    // active objects are counted.
    int live = 0;
    for (GameObject* o : view()->GetPopupPool()->GetObjects()) live += o->activeSelf() ? 1 : 0;
    EXPECT_EQ(live, 1);
    // The shown score counts up over several frames, so the text is read only after 20 of them, a
    // third of a second.
    Step(20);
    EXPECT_EQ(view()->GetParts().textScoreValue->text, "500");
}

TEST_F(GameSceneTest, RemainingTimeSwitchesThePulseAndEndsTheRound) {
    ToPlay();
    PlaneBack* plane = GetParts().planeBack;
    // Walks across the limit from both sides: 10.5 is calm, exactly 10.0 already pulses, and 10.01
    // is calm again.
    game->OnUpdateTime(10.5f, 30.0f);
    EXPECT_FALSE(plane->IsAnimation());
    game->OnUpdateTime(10.0f, 30.0f);
    EXPECT_TRUE(plane->IsAnimation());
    EXPECT_EQ(view()->GetParts().textTimeLeft->text, "10.000");
    game->OnUpdateTime(10.01f, 30.0f);
    EXPECT_FALSE(plane->IsAnimation()) << "bonus time above ten seconds stops it";
    // A thousandth of a second left is still play; the round ends at zero and not at a small
    // remainder.
    game->OnUpdateTime(0.001f, 30.0f);
    EXPECT_EQ(game->GetState(), State::Play);
    EXPECT_TRUE(plane->IsAnimation());
    game->OnUpdateTime(0.0f, 30.0f);
    EXPECT_EQ(game->GetState(), State::Finish);
    EXPECT_FALSE(game->IsActive());
    // The time report changes the state at once, but hiding the display, stopping the pulse and
    // showing the Finish caption wait for the next frame's update.
    Step();
    EXPECT_FALSE(plane->IsAnimation()) << "the finish restores the plain colour";
    EXPECT_FALSE(view()->IsVisible());
    EXPECT_TRUE(GetParts().telopFinish->activeSelf());
}

TEST_F(GameSceneTest, PauseAndResumeByButtonAndBackKey) {
    ToPlay();
    // Lets the display's opening animation end, so that the click below is aimed at a button that
    // has come to rest.
    Step(20);
    // Starts the 3 second combo count-down, so that the pause has a running timer to hold still.
    game->OnFinishCombo(2, 0, 1.0f);
    ClearTrace();
    // Goes through the fake pointer and the touch service, unlike the tests that call InvokeClick,
    // and so covers the whole path from press to pause.
    Click(CentreOf(view()->GetParts().buttonPause));
    ExpectPaused();
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"banner:hide", "rectangle:show"}));
    const float countDown = game->GetComboShowTime();
    const float time = GetParts().puzzle->GetTime();
    // 300 frames are 5 seconds, longer than the whole count-down, which would have run out had
    // time kept moving.
    Step(300);
    EXPECT_EQ(game->GetComboShowTime(), countDown) << "time stands still while paused";
    EXPECT_EQ(GetParts().puzzle->GetTime(), time);
    EXPECT_EQ(SeCount(SeId::Decide), 1);

    ClearTrace();
    PressKey(KeyCode::Backspace);
    ExpectPlaying();
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"rectangle:hide", "banner:show"}));
    Step();
    EXPECT_EQ(SeCount(SeId::Decide), 1) << "the back key clicks like the button";

    // The same key now pauses: which view is showing decides whether the back key pauses or
    // resumes.
    PressKey(KeyCode::Backspace);
    ExpectPaused();
}

// Escape and a controller's Start pause a round and resume it from the pause view; neither is the back
// key, which still closes the option view over the pause.
TEST_F(GameSceneTest, EscapeAndStartPauseAndResume) {
    EXPECT_TRUE(AppDelegate::BackKeyWanted()) << "a phone's back button is the round's, even in the opening";
    ToPlay();
    for (KeyCode key : {KeyCode::Escape, KeyCode::PadStart}) {
        SCOPED_TRACE(KeyName(key));
        PressKey(key);
        ExpectPaused();
        PressKey(key);
        ExpectPlaying();
    }
    PressKey(KeyCode::Escape);
    game->OnButtonClickOption();
    Step();
    PressKey(KeyCode::Escape);
    EXPECT_TRUE(GetParts().optionView->IsVisible()) << "Escape leaves the option view to the back key";
    PressKey(KeyCode::Backspace);
    EXPECT_FALSE(GetParts().optionView->IsVisible());
    EXPECT_TRUE(GetParts().pauseView->IsVisible());
}

// Covers the gap between the report that time is up and the finish step of the next frame, when
// the pause button can still be pressed. A pause accepted there would replace Finish and set the
// time scale to 0.
TEST_F(GameSceneTest, APauseInTheFrameTimeRunsOutDoesNotStopTheFinish) {
    ToPlay();
    PuzzleTestAccess::SetScore(*GetParts().puzzle, 700);
    game->OnUpdateTime(0.0f, 30.0f);
    ASSERT_TRUE(view()->IsVisible()) << "the display is still up until the finish step runs";
    // Tries both ways into a pause, the button and the back key, with no frame between them, so
    // the scene is still in that gap for each.
    view()->GetParts().buttonPause->InvokeClick();
    view()->OnBackButtonPressed();
    EXPECT_EQ(game->GetState(), State::Finish);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(GetParts().pauseView->IsVisible());
    EXPECT_TRUE(GetParts().puzzle->gameObject()->activeSelf());
    ASSERT_TRUE(StepUntil([this] { return game->GetState() == State::Result; }, 600));
    // The stored 700 and the single cleared round show that the finish ran to its end, and ran
    // once.
    EXPECT_EQ(SaveData::Instance().GetHighScore(), 700);
    EXPECT_EQ(GameManager::Instance().ClearCount(), 1);
}

TEST_F(GameSceneTest, OptionViewOpensFromPauseAndReturnsToIt) {
    ToPlay();
    game->OnButtonClickPause();
    game->OnButtonClickOption();
    EXPECT_FALSE(GetParts().pauseView->IsVisible());
    EXPECT_TRUE(GetParts().optionView->IsVisible());
    EXPECT_EQ(game->GetState(), State::Pause);
    // One key press may close only one view. If the pause view under the options took it as well,
    // the round would resume here.
    PressKey(KeyCode::Backspace);
    EXPECT_TRUE(GetParts().pauseView->IsVisible());
    EXPECT_FALSE(GetParts().optionView->IsVisible());
    EXPECT_EQ(game->GetState(), State::Pause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(GameSceneTest, LosingFocusDuringPlayPausesAndOnlyThePauseViewResumes) {
    Step(3);
    // Loses and regains focus during the opening, where there is no round to pause, so the next
    // frame must still be in Start.
    Application::SetFocus(false);
    Application::SetFocus(true);
    Step();
    EXPECT_EQ(game->GetState(), State::Start) << "the opening is not play";

    ToPlay();
    ClearTrace();
    Application::SetFocus(false);
    Application::SetFocus(true);  // lost and back between two frames still counts
    Step();
    ExpectPaused();
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"banner:hide", "rectangle:show"}));
    Step(5);
    EXPECT_EQ(SeCount(SeId::Decide), 1) << "exactly as the pause button";
    // A second loss of focus while paused must neither resume the round nor pause it again, and
    // getting focus back must not resume it either.
    Application::SetFocus(false);
    Step(3);
    Application::SetFocus(true);
    Step(3);
    EXPECT_EQ(game->GetState(), State::Pause);
    GetParts().pauseView->GetParts().buttonBack->InvokeClick();
    ExpectPlaying();
}

// The four ways out of a round: from the pause or the result view, and either to a new round or to
// the title.
struct JumpCase {
    const char* name;
    bool fromResult;
    bool retry;
};

class JumpTest : public GameSceneTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTest, LeavesOnlyOnceTheFadeHasCovered) {
    const JumpCase& c = GetParam();
    if (c.fromResult) {
        // A score of 0 is enough, since only the cleared round matters here, and one such round
        // does not make the full-screen ad due.
        FinishWith(0);
    } else {
        ToPlay();
        game->OnButtonClickPause();
    }
    ClearTrace();
    Button* button = c.fromResult ? (c.retry ? GetParts().resultView->GetParts().buttonRetry
                                             : GetParts().resultView->GetParts().buttonTitle)
                                  : (c.retry ? GetParts().pauseView->GetParts().buttonRetry
                                             : GetParts().pauseView->GetParts().buttonTitle);
    button->InvokeClick();
    // The click restarts time at once, before the scene is left. From the pause view this is a
    // change from 0 to 1; from the result view it was already 1.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"rectangle:hide"}));
    EXPECT_TRUE(fade->IsProgress());
    // The scene object is destroyed by the jump, which leaves the fixture's game pointer dangling.
    // The weak reference tells when that happens, and from then on the test looks the scene up
    // again instead of using game or GetParts.
    WeakRef<GameScene> old(game);
    int frames = 0;
    while (old.IsAlive() && frames < 200) {
        Step();
        ++frames;
    }
    ASSERT_FALSE(old.IsAlive());
    EXPECT_GE(frames, FramesToReach(GameConfig::FadeTime)) << "not before the cover is complete";
    // Two frames of slack are allowed after the cover is complete for the scene change to take
    // effect.
    EXPECT_LE(frames, FramesToReach(GameConfig::FadeTime) + 2);
    auto fades = TraceOf("fade");
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[0]["dir"], "out");
    EXPECT_EQ(fades[1]["dir"], "in");
    EXPECT_EQ(SeCount(SeId::Decide), 1);
    if (c.retry) {
        GameScene* fresh = GameSceneSetup::Find();
        ASSERT_NE(fresh, nullptr);
        // Init shows a newly built scene that has not had its first update, not the old one
        // carried over.
        EXPECT_EQ(fresh->GetState(), State::Init);
    } else {
        EXPECT_EQ(GameSceneSetup::Find(), nullptr);
        EXPECT_NE(SceneManager::GetSceneByName("Title"), nullptr);
    }
    EXPECT_EQ(GameManager::Instance().ClearCount(), c.fromResult ? 1 : 0)
        << "leaving from pause clears nothing";
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, JumpTest,
                         ::testing::Values(JumpCase{"PauseRetry", false, true},
                                           JumpCase{"PauseTitle", false, false},
                                           JumpCase{"ResultRetry", true, true},
                                           JumpCase{"ResultTitle", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// shownBest is the larger of stored and score, and newBest is true only when the score is strictly
// higher.
struct ResultCase {
    const char* name;
    int stored;
    int score;
    bool newBest;
    int shownBest;
};

class ResultTest : public GameSceneTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultTest, StoresANewBestAndSubmitsTheBestEveryRound) {
    const ResultCase& c = GetParam();
    // Set before the round ends so that the finish compares against it. No ClearTrace follows, so
    // the save count below also relies on this call writing no save line.
    SaveData::Instance().SetHighScore(c.stored);
    FinishWith(c.score);
    EXPECT_EQ(game->GetPlayScore(), c.score);
    EXPECT_EQ(game->IsNewHighScore(), c.newBest);
    EXPECT_EQ(game->GetHighScore(), c.shownBest);
    EXPECT_EQ(SaveData::Instance().GetHighScore(), c.shownBest);
    EXPECT_EQ(TraceOf("save").size(), c.newBest ? 1u : 0u);
    auto submitted = TraceOf("leaderboard");
    ASSERT_EQ(submitted.size(), 1u);
    // The best is submitted, not the round's own score: a round of 300 against a stored 1200
    // submits 1200.
    EXPECT_EQ(submitted[0]["score"], c.shownBest);
    // Every round, best or not, goes into the local records.
    EXPECT_EQ(RecordBook::Instance().RoundsPlayed(), 1);
    ASSERT_EQ(RecordBook::Instance().Count(), 1);
    EXPECT_EQ(RecordBook::Instance().Best(0).score, c.score);
    // Loading again replaces the records in memory with those on disk, so the count can only be
    // right if the round was written out.
    RecordBook::Instance().Load();
    EXPECT_EQ(RecordBook::Instance().RoundsPlayed(), 1) << "and reach the records file";

    const ResultView::Parts& r = GetParts().resultView->GetParts();
    EXPECT_TRUE(GetParts().resultView->IsVisible());
    EXPECT_EQ(r.textScore->text, std::to_string(c.score));
    EXPECT_EQ(r.textHighScore->text, "(High Score " + std::to_string(c.shownBest) + ")");
    EXPECT_EQ(r.textNewRecord->gameObject()->activeSelf(), c.newBest);
    EXPECT_FALSE(Player(GetParts().telopFinish)->IsPlaying())
        << "the result follows the Finish caption's Out clip";
    EXPECT_EQ(GameManager::Instance().ClearCount(), 1);
}

// 1200 and 1201 against a stored 1200 pin the comparison from both sides: an equal score is no
// record, one point more is.
INSTANTIATE_TEST_SUITE_P(Scores, ResultTest,
                         ::testing::Values(ResultCase{"EqualIsNotANewBest", 1200, 1200, false, 1200},
                                           ResultCase{"HigherIsANewBest", 1200, 1201, true, 1201},
                                           ResultCase{"LowerShowsTheStoredBest", 1200, 300, false, 1200},
                                           ResultCase{"FirstScoreOnAFreshInstall", 0, 10, true, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameSceneTest, FinishSequenceAdsAndTheDueInterstitial) {
    // Two plain rounds beforehand make the one played below the third, which is the round that
    // brings the ad due.
    GameManager::Instance().ClearGame(0, false);
    GameManager::Instance().ClearGame(0, false);
    Step(60);  // the ads have loaded
    ClearTrace();
    FinishWith(0);
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"banner:hide", "rectangle:show", "interstitial:show"}));
    EXPECT_EQ(RatePrompt::Instance().CustomEventCount(), 1);
    EXPECT_EQ(SeCount(SeId::Finish), 1);

    // The back key on the result view is declined and nothing else takes it.
    ClearTrace();
    PressKey(KeyCode::Backspace);
    // Gives a jump time to start: had any view acted on the key, a fade line would be in the trace
    // by now.
    Step(40);
    EXPECT_EQ(game->GetState(), State::Result);
    EXPECT_TRUE(TraceOf("fade").empty());
}

TEST_F(GameSceneTest, ADueInterstitialThatDidNotLoadIsSkippedButStillCounted) {
    // Must be set before the first frame is stepped, so that the loads made during the 60 frames
    // below fail.
    Settings::Set("AdsFailLoads", "true");
    GameManager::Instance().ClearGame(0, false);
    GameManager::Instance().ClearGame(0, false);
    Step(60);
    ClearTrace();
    FinishWith(0);
    // The ad stays due and the custom event is still counted, but no show call is made and the
    // round reaches its result without waiting for one.
    EXPECT_TRUE(GameManager::Instance().IsInterstitial());
    EXPECT_EQ(AdsCalls(), (std::vector<std::string>{"banner:hide", "rectangle:show"}));
    EXPECT_EQ(RatePrompt::Instance().CustomEventCount(), 1);
    EXPECT_EQ(game->GetState(), State::Result);
}

TEST_F(GameSceneTest, NoInterstitialBeforeItIsDue) {
    FinishWith(0);
    for (const std::string& call : AdsCalls()) EXPECT_NE(call, "interstitial:show");
    // The custom event goes with a due ad, so a single plain round must leave it at zero.
    EXPECT_EQ(RatePrompt::Instance().CustomEventCount(), 0);
}

}  // namespace
