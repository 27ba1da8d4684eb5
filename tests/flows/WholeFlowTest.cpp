// Whole sessions of the program as a player has them, driven by an --input script and read back from the
// trace: start-up to quitting through every screen, and a best score that outlives the program. Presses go
// to the controls' laid-out places (FlowLayout) at frames taken from the trace (ScriptedWalk).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowLayout.h"
#include "ScriptedWalk.h"
#include "services/BgmId.h"
#include "services/SeId.h"

namespace {

using flows::Json;
using flows::Layout;
using flows::ScriptedWalk;

// The program's default window; the walk presses nothing before a panel has finished growing in (0.2 s).
constexpr int W = 450, H = 800;
constexpr int Settle = 20;

const char* const BgmSlide = "TitleCanvas/OptionPanel/SliderVolumeBgm/Handle Slide Area";
const char* const SeSlide = "TitleCanvas/OptionPanel/SliderVolumeSe/Handle Slide Area";

std::string Dir(const std::string& name) { return ::testing::TempDir() + "lb_flows_" + name; }

Json Shown(const char* view) { return {{"name", view}, {"shown", true}}; }

std::vector<std::string> Field(const std::vector<Json>& lines, const char* key) {
    std::vector<std::string> out;
    for (const Json& j : lines) out.push_back(j[key].is_string() ? j[key].get<std::string>() : j[key].dump());
    return out;
}

TEST(WholeFlowTest, ASessionVisitsEveryScreenAndQuitsFromTheDialog) {
    const Layout title =
        Layout::Of("Title", W, H,
                   {"TitlePanel/ButtonStart", "TitlePanel/ButtonOption", "TitlePanel/ButtonRanking",
                    "TitlePanel/ButtonAbout", BgmSlide, SeSlide, "TitleCanvas/OptionPanel/ButtonBack",
                    "AboutPanel/ButtonLink", "AboutPanel/ButtonPolicy", "AboutPanel/ButtonBack",
                    "RecordsPanel/ButtonBack", "HowToPlayPanel/ButtonHowToClose"});
    const Layout game =
        Layout::Of("Game", W, H,
                   {"GamePanel/ButtonPause", "PausePanel/ButtonBack", "PausePanel/ButtonRetry",
                    "PausePanel/ButtonOption", "GameCanvas/OptionPanel/ButtonBack", "ResultPanel/ButtonRetry",
                    "ResultPanel/ButtonTitle"});
    const Layout quit = Layout::OfQuitDialog(W, H);
    ScriptedWalk walk(Dir("session"), {"--seed", "4"});

    // The logo: a press that begins after its first second (70 frames = 1.17 s) skips the hold.
    walk.Click(70, {W * 0.5f, H * 0.5f});
    int f = walk.WaitFor("view", Shown("TitleView"), 400);
    // Options: both volumes set by pressing their sliders, kept when the view closes.
    walk.Click(f + Settle, title["TitlePanel/ButtonOption"]);
    f = walk.WaitFor("view", Shown("OptionView"));
    walk.Click(f + Settle, title.Along(BgmSlide, 0.805f));
    walk.Click(f + Settle + 10, title.Along(SeSlide, 0.355f));
    walk.Click(f + Settle + 20, title["TitleCanvas/OptionPanel/ButtonBack"]);
    f = walk.WaitFor("view", Shown("TitleView"));
    // Ranking opens the local records; About and both of its links.
    walk.Click(f + Settle, title["TitlePanel/ButtonRanking"]);
    f = walk.WaitFor("view", Shown("RecordsView"));
    walk.Click(f + Settle, title["RecordsPanel/ButtonBack"]);
    f = walk.WaitFor("view", Shown("TitleView"));
    walk.Click(f + Settle, title["TitlePanel/ButtonAbout"]);
    f = walk.WaitFor("view", Shown("AboutView"));
    walk.Click(f + Settle, title["AboutPanel/ButtonLink"]);
    walk.Click(f + Settle + 10, title["AboutPanel/ButtonPolicy"]);
    walk.Click(f + Settle + 20, title["AboutPanel/ButtonBack"]);
    f = walk.WaitFor("view", Shown("TitleView"));
    // The back key asks whether to quit; "いいえ" stays, and the key asks again.
    for (int i = 0; i < 2; ++i) {
        walk.Key(f + Settle, "backspace");
        f = walk.WaitFor("quit_dialog", {{"state", "open"}});
        walk.Click(f + Settle, quit["Negative"]);
        f = walk.WaitFor("quit_dialog", {{"state", "answer"}});
    }
    // The first round: how to play comes first and its button starts the round. The round is paused and
    // resumed by its button, by the back key after a visit to the options, then retried.
    walk.Click(f + Settle, title["TitlePanel/ButtonStart"]);
    f = walk.WaitFor("view", Shown("HowToPlayView"));
    walk.Click(f + Settle, title["HowToPlayPanel/ButtonHowToClose"]);
    f = walk.WaitFor("game_state", {{"to", "Play"}});
    walk.Click(f + Settle, game["GamePanel/ButtonPause"]);
    f = walk.WaitFor("view", Shown("PauseView"));
    walk.Click(f + Settle, game["PausePanel/ButtonBack"]);
    f = walk.WaitFor("game_state", {{"from", "Pause"}, {"to", "Play"}});
    walk.Click(f + Settle, game["GamePanel/ButtonPause"]);
    f = walk.WaitFor("view", Shown("PauseView"));
    walk.Click(f + Settle, game["PausePanel/ButtonOption"]);
    f = walk.WaitFor("view", Shown("OptionView"));
    walk.Click(f + Settle, game["GameCanvas/OptionPanel/ButtonBack"]);
    f = walk.WaitFor("view", Shown("PauseView"));
    walk.Key(f + Settle, "backspace");
    f = walk.WaitFor("game_state", {{"from", "Pause"}, {"to", "Play"}});
    walk.Click(f + Settle, game["GamePanel/ButtonPause"]);
    f = walk.WaitFor("view", Shown("PauseView"));
    walk.Click(f + Settle, game["PausePanel/ButtonRetry"]);
    // Two rounds played out: the first retried from its result, the second left for the title.
    f = walk.WaitFor("view", Shown("ResultView"));
    walk.Click(f + Settle, game["ResultPanel/ButtonRetry"]);
    f = walk.WaitFor("view", Shown("ResultView"));
    walk.Click(f + Settle, game["ResultPanel/ButtonTitle"]);
    // Back on the title after finished rounds the rating is asked for; then quitting for good.
    f = walk.WaitFor("rate_prompt", {{"op", "show"}});
    walk.Key(f + Settle, "backspace");
    f = walk.WaitFor("quit_dialog", {{"state", "open"}});
    walk.Click(f + Settle, quit["Positive"]);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_EQ(walk.Finish(walk.lastInputFrame() + 600), 0) << walk.output();

    // Every press landed on the control it was aimed at (the sliders are not buttons).
    EXPECT_EQ(
        Field(walk.Trace("ui_click"), "object"),
        (std::vector<std::string>{
            "ButtonOption", "ButtonBack",  "ButtonRanking", "ButtonBack",   "ButtonAbout", "ButtonLink",
            "ButtonPolicy", "ButtonBack",  "Negative",      "Negative",     "ButtonStart", "ButtonHowToClose",
            "ButtonPause",  "ButtonBack",  "ButtonPause",   "ButtonOption", "ButtonBack",  "ButtonPause",
            "ButtonRetry",  "ButtonRetry", "ButtonTitle",   "Positive"}));
    EXPECT_EQ(Field(walk.Trace("scene"), "name"),
              (std::vector<std::string>{"Logo", "Initialize", "Title", "Game", "Game", "Game", "Title"}));
    // One save, from the changed volumes; leaving the unchanged options in the pause and two scoreless
    // rounds save nothing.
    auto saves = walk.Trace("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["bgmVolume"], 80);
    EXPECT_EQ(saves[0]["seVolume"], 35);
    EXPECT_EQ(Field(walk.Trace("result"), "clearCount"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(walk.Trace("rate_prompt", {{"op", "show"}}).size(), 1u);
    // Title music, game music (kept through the retries), title music again; effects for the clicks and
    // for each round's finish.
    EXPECT_EQ(Field(walk.Trace("bgm"), "id"),
              (std::vector<std::string>{std::to_string(static_cast<int>(BgmId::Title)),
                                        std::to_string(static_cast<int>(BgmId::Game)),
                                        std::to_string(static_cast<int>(BgmId::Title))}));
    EXPECT_GE(walk.Trace("se", {{"id", static_cast<int>(SeId::Decide)}}).size(), 14u);
    EXPECT_EQ(walk.Trace("se", {{"id", static_cast<int>(SeId::Finish)}}).size(), 2u);
    // Three questions, three answers; "はい" ends the program in the next frame.
    EXPECT_EQ(Field(walk.Trace("quit_dialog", {{"state", "answer"}}), "answer"),
              (std::vector<std::string>{"negative", "negative", "positive"}));
    auto yes = walk.Trace("quit_dialog", {{"answer", "positive"}});
    auto end = walk.Trace("end");
    ASSERT_EQ(yes.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["frame"], yes[0]["frame"].get<int>() + 1);
}

TEST(WholeFlowTest, TheBestScoreOutlivesTheProgram) {
    // First session: the bot plays one round of the game scene, a new best.
    ScriptedWalk first(Dir("best_first"), {"--scene", "Game", "--bot", "--seed", "3"});
    const int resultFrame = first.WaitFor("result", Json::object(), flows::ResultWithinFrames);
    ASSERT_GT(resultFrame, 0);
    ASSERT_EQ(first.Finish(resultFrame + 5), 0) << first.output();
    auto firstResult = first.Trace("result");
    ASSERT_EQ(firstResult.size(), 1u);
    const int best = firstResult[0]["score"];
    ASSERT_GT(best, 0) << "the bot scored nothing";
    ASSERT_EQ(firstResult[0]["newHighScore"], true);

    // Second session in the same data folder, from start-up: a round without a single slide.
    const Layout title = Layout::Of("Title", W, H, {"TitlePanel/ButtonStart"});
    ScriptedWalk second(Dir("best_second"), {"--seed", "3"}, first.dataDir());
    int f = second.WaitFor("view", Shown("TitleView"), 400);
    second.Click(f + Settle, title["TitlePanel/ButtonStart"]);
    f = second.WaitFor("result");
    ASSERT_GT(f, 0);
    ASSERT_EQ(second.Finish(f + 5), 0) << second.output();

    auto load = second.Trace("load");
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(load[0]["result"], "ok");
    EXPECT_EQ(load[0]["highScore"], best);
    auto result = second.Trace("result");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]["score"], 0);
    EXPECT_EQ(result[0]["highScore"], best) << "the result shows the kept best";
    EXPECT_EQ(result[0]["newHighScore"], false);
    EXPECT_TRUE(second.Trace("save").empty()) << "a lower score must not be written over the best";
    EXPECT_EQ(Field(second.Trace("leaderboard"), "score"), (std::vector<std::string>{std::to_string(best)}));
}

}  // namespace
