// The online screens as a player goes through them, in the headless program against the API double on
// the loopback: the question (yes with a typed name, or no), and the ranking screen's tabs and pages.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "flows/FlowLayout.h"
#include "flows/ScriptedWalk.h"
#include "online/OnlineAccount.h"
#include "program/Subprocess.h"

namespace {
using flows::Json;
using flows::Layout;
using flows::ScriptedWalk;

constexpr int W = 450, H = 800;
constexpr int Settle = 20;

Json Shown(const char* view) { return {{"name", view}, {"shown", true}}; }

class OnlineFlowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(Dir());
    }
    static std::string Dir() {
        return ::testing::TempDir() + "lb_online_flow_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    OnlineAccount AccountIn(const ScriptedWalk& walk) {
        Application::SetPersistentDataPath(walk.dataDir() + "/");
        OnlineAccount a;
        a.Load();
        Application::ResetPersistentDataPath();
        return a;
    }
    ScoreApiDouble api;
    TinyHttpServer server{[this](const TinyRequest& r) { return api.Answer(r); }};
    const Layout title =
        Layout::Of("Title", W, H,
                   {"TitlePanel/ButtonRanking", "ConsentPanel/ButtonYes", "ConsentPanel/ButtonNo",
                    "NameEntryPanel/ButtonOk", "RankingPanel/TabAll", "RankingPanel/TabMine",
                    "RankingPanel/Row0/ButtonWatch", "RankingPanel/ButtonNext", "RankingPanel/ButtonBack"});
};

TEST_F(OnlineFlowTest, TheQuestionYesAndANameMakeTheAccountAndTheRankingReadsTheBoards) {
    ScriptedWalk walk(Dir(), {"--server", server.url(""), "--ask-online", "--net-lockstep"});
    walk.Click(70, {W * 0.5f, H * 0.5f});
    int f = walk.WaitFor("view", Shown("ConsentView"), 600);
    walk.Click(f + Settle, title["ConsentPanel/ButtonYes"]);
    f = walk.WaitFor("view", Shown("NameEntryView"));
    walk.Type(f + Settle, "Kumi");
    walk.Click(f + Settle + 10, title["NameEntryPanel/ButtonOk"]);
    f = walk.WaitFor("view", Shown("TitleView"));
    // The ranking opens on today's board; All time reads the top 50, ten a page, and the player's rows.
    walk.Click(f + Settle, title["TitlePanel/ButtonRanking"]);
    f = walk.WaitFor("ranking", {{"board", 0}, {"state", "shown"}});
    walk.Click(f + Settle, title["RankingPanel/TabAll"]);
    f = walk.WaitFor("ranking", {{"board", 2}, {"state", "shown"}, {"own", 2}});
    // Five pages of the first 50; the sixth reads on from the server's cursor.
    for (int page = 1; page <= 5; ++page) walk.Click(f + Settle * page, title["RankingPanel/ButtonNext"]);
    f = walk.WaitFor("ranking", {{"board", 2}, {"page", 5}, {"rows", 62}});
    walk.Click(f + Settle, title["RankingPanel/TabMine"]);
    f = walk.WaitFor("ranking", {{"board", 3}, {"state", "empty"}});
    walk.Click(f + Settle, title["RankingPanel/ButtonBack"]);
    walk.WaitFor("view", Shown("TitleView"));
    ASSERT_EQ(walk.Finish(walk.lastInputFrame() + 60), 0) << walk.output();

    const OnlineAccount account = AccountIn(walk);
    EXPECT_EQ(account.GetConsent(), OnlineAccount::Consent::Yes);
    EXPECT_EQ(account.GetName(), "Kumi");
    EXPECT_TRUE(account.IsNameSent());
    bool named = false;
    for (const auto& [who, body] : api.Names()) named = named || body == "{\"name\":\"Kumi\"}";
    EXPECT_TRUE(named);
}

// The ranking says what is wrong: a server that fails its board reads, and one that does not answer.
TEST_F(OnlineFlowTest, TheRankingSaysWhenTheServerFailsOrIsGone) {
    for (auto [mode, state] : {std::pair{ScoreApiDouble::Mode::BoardsFail, "error"},
                               std::pair{ScoreApiDouble::Mode::Down, "offline"}}) {
        SCOPED_TRACE(state);
        api.SetMode(mode);
        ScriptedWalk walk(Dir(), {"--server", server.url(""), "--net-lockstep", "--scene", "Title"});
        walk.Click(30, title["TitlePanel/ButtonRanking"]);
        const int f = walk.WaitFor("ranking", {{"board", 0}, {"state", state}});
        // Mine is the local records, whatever the server does.
        walk.Click(f + Settle, title["RankingPanel/TabMine"]);
        walk.WaitFor("ranking", {{"board", 3}, {"state", "empty"}});
    }
}

// A row's round watched: fetched, played with pause and double speed, left for the title; it counts
// nowhere as the player's. The player's own best, kept on the device, plays from Mine with no server.
TEST_F(OnlineFlowTest, ARoundWatchedPausesGoesFastLeavesAndIsNeverThePlayers) {
    const std::string made = Dir() + "-made";
    std::filesystem::create_directories(made + "/data");
    ASSERT_EQ(sub::Run({LB_PROGRAM, "--headless", "--bot", "--scene", "Game", "--round-seed", "5",
                        "--round-log", made + "/round.log", "--data-dir", made + "/data"},
                       made + "/out.txt"),
              0);
    api.log = sub::Read(made + "/round.log");
    ASSERT_FALSE(api.log.empty());
    const Layout game = Layout::Of(
        "Game", W, H,
        {"ReplayPanel/ButtonReplayPause", "ReplayPanel/ButtonReplayFast", "ReplayPanel/ButtonReplayLeave"});

    ScriptedWalk walk(Dir(), {"--server", server.url(""), "--net-lockstep", "--scene", "Title"});
    walk.Click(30, title["TitlePanel/ButtonRanking"]);
    int f = walk.WaitFor("ranking", {{"board", 0}, {"state", "shown"}});
    walk.Click(f + Settle, title["RankingPanel/Row0/ButtonWatch"]);
    f = walk.WaitFor("view", Shown("ReplayView"));
    walk.Click(f + 200, game["ReplayPanel/ButtonReplayFast"]);
    f = walk.WaitFor("replay", {{"fast", true}, {"paused", false}});
    walk.Click(f + 100, game["ReplayPanel/ButtonReplayPause"]);
    f = walk.WaitFor("replay", {{"fast", true}, {"paused", true}});
    walk.Click(f + 60, game["ReplayPanel/ButtonReplayLeave"]);
    walk.WaitFor("view", Shown("TitleView"));
    ASSERT_EQ(walk.Finish(walk.lastInputFrame() + 30), 0) << walk.output();
    // The round played (fast, at the end) until the pause and stood still from then on.
    const auto paused = walk.Trace("replay", {{"paused", true}});
    ASSERT_EQ(paused.size(), 1u);
    const int at = paused[0].value("frame", 0);
    int before = 0, after = 0;
    for (const Json& r : walk.Trace("report")) ++(r.value("frame", 0) <= at ? before : after);
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(walk.Trace("records").empty()) << "a watched round is not the player's";
    EXPECT_FALSE(std::filesystem::exists(walk.dataDir() + "/records.json"));
    std::filesystem::remove_all(made);
}

TEST_F(OnlineFlowTest, NoIsKeptAndNothingButTheHealthCheckGoesOut) {
    ScriptedWalk walk(Dir(), {"--server", server.url(""), "--ask-online", "--net-lockstep"});
    walk.Click(70, {W * 0.5f, H * 0.5f});
    const int f = walk.WaitFor("view", Shown("ConsentView"), 600);
    walk.Click(f + Settle, title["ConsentPanel/ButtonNo"]);
    walk.WaitFor("view", Shown("TitleView"));
    const auto before = api.Paths();
    ASSERT_EQ(walk.Finish(walk.lastInputFrame() + 120), 0) << walk.output();
    EXPECT_EQ(AccountIn(walk).GetConsent(), OnlineAccount::Consent::No);
    EXPECT_TRUE(AccountIn(walk).GetToken().empty());
    // The last run made one health check and nothing else: no account, no ticket.
    auto after = api.Paths();
    for (const auto& [path, n] : after) {
        const int added = n - (before.count(path) ? before.at(path) : 0);
        if (path == "GET /v1/health")
            EXPECT_EQ(added, 1);
        else
            EXPECT_EQ(added, 0) << path;
    }
}
}  // namespace
