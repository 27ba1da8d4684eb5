// Rounds end to end on each backend: a bot round played by the game with a ticket's seed is replayed
// by the server and ranked; the hostile rounds (claims the log does not give, another seed's log, logs
// that do not read, tickets sent twice) are rejected with a reason and never ranked.
#include "BotRound.h"
#include "ServerFixture.h"
#include "server/BoardId.h"
#include "server/Crypto.h"

using namespace lbserver;
using nlohmann::json;

namespace {

class RoundTest : public ServerFixture {
protected:
    HttpClient::Answer Send(const Account& who, const json& claim, std::size_t copy = 0) {
        return Client(copy).Post("/v1/rounds", claim, who.token);
    }
    static std::string B64(const std::string& bytes) { return Crypto::Base64(bytes); }
};

TEST_P(RoundTest, ABotRoundIsAcceptedWithItsScoreAndRankAndARaisedClaimIsRejected) {
    StartServer();
    auto me = NewPlayer("Bot");
    auto ticket = Ticket(me);
    const BotRound& round = BotRound::Play(ticket["seed"]);
    ASSERT_FALSE(round.log.empty()) << "the game made no round log";
    ASSERT_GT(round.score, 0);
    // Read once before, so a page kept from then must not hide the round after.
    EXPECT_EQ(Client().Get("/v1/boards/all/top").json["entries"].size(), 0u);
    auto a = Send(me, round.Claim(ticket["ticket"], B64(round.log)));
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.json["status"], "accepted");
    EXPECT_EQ(a.json["score"], round.score);
    EXPECT_EQ(a.json["rank"], 1);
    EXPECT_TRUE(a.json["reason"].is_null());
    int64_t id = a.json["round"];

    // The same ticket again: the same answer, and still one entry.
    auto again = Send(me, round.Claim(ticket["ticket"], B64(round.log)));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json["round"], id);
    EXPECT_EQ(Client().Get("/v1/boards/all/top").json["entries"].size(), 1u);

    auto stored = Client().Get("/v1/rounds/" + std::to_string(id));
    EXPECT_EQ(stored.json["status"], "accepted");
    EXPECT_EQ(stored.json["score"], round.score);
    EXPECT_EQ(stored.json["bestCombo"], round.bestCombo);
    EXPECT_EQ(stored.json["bombs"], round.bombs);
    EXPECT_EQ(stored.json["rank"], 1);
    auto log = Client().Get("/v1/rounds/" + std::to_string(id) + "/log");
    EXPECT_EQ(log.status, 200);
    EXPECT_EQ(log.contentType, "application/octet-stream");
    EXPECT_EQ(log.body, round.log) << "the log is served as it was sent, for replays";

    for (const std::string& board :
         std::vector<std::string>{"all", "weekly", BoardId::WeeklyAt(std::time(nullptr)).Name()}) {
        auto top = Client().Get("/v1/boards/" + board + "/top").json;
        ASSERT_EQ(top["entries"].size(), 1u) << board;
        EXPECT_EQ(top["entries"][0]["name"], "Bot");
        EXPECT_EQ(top["entries"][0]["score"], round.score);
        EXPECT_EQ(top["entries"][0]["round"], id);
    }
    EXPECT_EQ(Client().Get("/v1/boards/daily/top").json["entries"].size(), 0u) << "not a daily ticket";
    auto around = Client().Get("/v1/boards/all/around/me", me.token).json;
    EXPECT_EQ(around["rank"], 1);

    // The same log on a new ticket of the same seed would need a ticket of that seed; a raised claim on
    // this one's log is what a cheat sends.
    json raised = round.Claim(Ticket(me)["ticket"], B64(round.log));
    raised["score"] = round.score + 1000;
    auto cheat = Send(me, raised);
    EXPECT_EQ(cheat.status, 422) << cheat.body;
    EXPECT_EQ(cheat.json["status"], "rejected");
    EXPECT_FALSE(cheat.json["reason"].get<std::string>().empty());
    EXPECT_EQ(Client().Get("/v1/boards/all/top").json["entries"][0]["score"], round.score);
}

TEST_P(RoundTest, RoundsThatAreNotWhatTheirLogsGiveAreRejectedWithAReason) {
    StartServer();
    auto me = NewPlayer("Cheat");
    const BotRound& other = BotRound::Play(777);
    struct Case {
        const char* what;
        std::function<json(const json& ticket, const BotRound& mine)> claim;
        std::string reason;  // the start of it
    };
    const std::vector<Case> cases = {
        {"a raised score",
         [](const json& t, const BotRound& r) {
             auto c = r.Claim(t["ticket"], B64(r.log));
             c["score"] = r.score * 2;
             return c;
         },
         "claimed score"},
        {"a raised best combo",
         [](const json& t, const BotRound& r) {
             auto c = r.Claim(t["ticket"], B64(r.log));
             c["bestCombo"] = r.bestCombo + 1;
             return c;
         },
         "claimed best combo"},
        {"fewer bombs",
         [](const json& t, const BotRound& r) {
             auto c = r.Claim(t["ticket"], B64(r.log));
             c["bombs"] = r.bombs + 3;
             return c;
         },
         "claimed bombs"},
        {"another seed's log and score",
         [&other](const json& t, const BotRound&) { return other.Claim(t["ticket"], B64(other.log)); },
         "the log's seed is not the ticket's"},
        {"a log that is not one",
         [](const json& t, const BotRound& r) { return r.Claim(t["ticket"], B64("hello")); },
         "the log does not replay"},
        {"a log cut short",
         [](const json& t, const BotRound& r) {
             return r.Claim(t["ticket"], B64(r.log.substr(0, r.log.size() / 2)));
         },
         "the log does not replay"},
        {"an empty log", [](const json& t, const BotRound& r) { return r.Claim(t["ticket"], ""); },
         "the log does not replay"},
        {"SQL in the log",
         [](const json& t, const BotRound& r) {
             return r.Claim(t["ticket"], B64("'); DROP TABLE entries; --"));
         },
         "the log does not replay"},
    };
    for (const auto& c : cases) {
        auto ticket = Ticket(me);
        const BotRound& mine = BotRound::Play(ticket["seed"]);
        auto claim = c.claim(ticket, mine);
        auto a = Send(me, claim);
        EXPECT_EQ(a.status, 422) << c.what << ": " << a.body;
        EXPECT_EQ(a.json.value("status", ""), "rejected") << c.what;
        EXPECT_EQ(a.json.value("reason", "").rfind(c.reason, 0), 0u) << c.what << ": " << a.body;
        auto again = Send(me, claim);
        EXPECT_EQ(again.json["round"], a.json["round"]) << c.what << ": sent again, the same answer";
        EXPECT_EQ(again.json["reason"], a.json["reason"]);
        EXPECT_EQ(Client().Get("/v1/rounds/" + std::to_string(a.json.value("round", 0)) + "/log").status, 404)
            << "a rejected round's log is not public";
    }
    EXPECT_EQ(Client().Get("/v1/boards/all/top").json["entries"].size(), 0u);
    EXPECT_EQ(Client().Get("/v1/boards/all/around/me", me.token).json["rank"], nullptr);
}

TEST_P(RoundTest, TheDailyBoardIsOneSeedForAllAndTiesGoToWhoGotThereFirst) {
    StartServer();
    auto first = NewPlayer("First"), second = NewPlayer("Second"), third = NewPlayer("Third");
    auto t1 = Ticket(first, "daily"), t2 = Ticket(second, "daily"), t3 = Ticket(third, "daily");
    ASSERT_EQ(t1["seed"], t2["seed"]);
    const BotRound& round = BotRound::Play(t1["seed"]);
    // The bot plays the same seed the same way: three equal scores.
    for (auto [who, t] : std::vector<std::pair<Account, json>>{{first, t1}, {second, t2}, {third, t3}}) {
        auto a = Send(who, round.Claim(t["ticket"], B64(round.log)));
        ASSERT_EQ(a.status, 200) << a.body;
    }
    std::string board = "/v1/boards/" + t1["board"].get<std::string>();
    auto top = Client().Get(board + "/top").json["entries"];
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]["name"], "First");
    EXPECT_EQ(top[1]["name"], "Second");
    EXPECT_EQ(top[2]["name"], "Third");
    // Paged one at a time by cursor, with the ranks carried along.
    std::string names, cursor;
    for (int page = 0; page < 4; ++page) {
        auto p = Client().Get(board + "/top?limit=1" + (cursor.empty() ? "" : "&after=" + cursor)).json;
        for (const auto& e : p["entries"])
            names += e["name"].get<std::string>() + "#" + std::to_string(e["rank"].get<int>()) + " ";
        if (p["next"].is_null()) break;
        cursor = p["next"];
    }
    EXPECT_EQ(names, "First#1 Second#2 Third#3 ");
    auto around = Client().Get(board + "/around/me?span=1", second.token).json;
    EXPECT_EQ(around["rank"], 2);
    ASSERT_EQ(around["entries"].size(), 3u);
    EXPECT_EQ(around["entries"][0]["name"], "First");
    EXPECT_EQ(around["entries"][2]["rank"], 3);
    EXPECT_EQ(Client().Get("/v1/boards/daily/top").json["entries"].size(), 3u) << "\"daily\" names today's";
}

TEST_P(RoundTest, DeletingAnAccountRemovesItsRoundsLogsAndEntries) {
    StartServer();
    auto gone = NewPlayer("Gone"), stays = NewPlayer("Stays");
    auto t = Ticket(gone);
    const BotRound& r = BotRound::Play(t["seed"]);
    auto a = Send(gone, r.Claim(t["ticket"], B64(r.log)));
    ASSERT_EQ(a.status, 200) << a.body;
    auto t2 = Ticket(stays);
    const BotRound& r2 = BotRound::Play(t2["seed"]);
    ASSERT_EQ(Send(stays, r2.Claim(t2["ticket"], B64(r2.log))).status, 200);
    EXPECT_EQ(Client().Call(boost::beast::http::verb::delete_, "/v1/players/me", "", gone.token).status, 200);
    std::string id = std::to_string(a.json.value("round", 0));
    EXPECT_EQ(Client().Get("/v1/rounds/" + id).status, 404);
    EXPECT_EQ(Client().Get("/v1/rounds/" + id + "/log").status, 404);
    auto top = Client().Get("/v1/boards/all/top").json["entries"];
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["name"], "Stays");
    EXPECT_EQ(Client().Get("/v1/boards/all/around/me", stays.token).json["rank"], 1);
    EXPECT_NE(servers[0]->Log().find("\"event\":\"player deleted\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, RoundTest, testing::ValuesIn(Backend::All()), Backend::Name);

}  // namespace
