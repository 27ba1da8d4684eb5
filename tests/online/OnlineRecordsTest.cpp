// What the client reads from outside, the server's answers and its own files, and the outbox's bound.
#include <gtest/gtest.h>

#include <filesystem>

#include "online/OnlineAccount.h"
#include "online/OnlineApi.h"
#include "online/RoundOutbox.h"
#include "platform/app/Application.h"

namespace {
TEST(OnlineApiTest, ReadersTakeOnlyTheAnswersTheyExpect) {
    struct Case {
        const char* what;
        bool (*read)(std::string_view);
        const char* body;
        bool ok;
    };
    auto ticket = [](std::string_view b) { return OnlineApi::ReadTicket(b).has_value(); };
    auto round = [](std::string_view b) { return OnlineApi::ReadRound(b).has_value(); };
    auto board = [](std::string_view b) { return OnlineApi::ReadBoard(b).has_value(); };
    auto player = [](std::string_view b) { return OnlineApi::ReadPlayer(b).has_value(); };
    auto daily = [](std::string_view b) { return OnlineApi::ReadDaily(b).has_value(); };
    const Case cases[] = {
        {"health", &OnlineApi::ReadHealth, R"({"status":"ok"})", true},
        {"health down", &OnlineApi::ReadHealth, R"({"status":"down"})", false},
        {"health html", &OnlineApi::ReadHealth, "<html>ok</html>", false},
        {"ticket", ticket, R"({"ticket":"a.b","seed":7,"board":"all","expires":1})", true},
        {"ticket big seed", ticket, R"({"ticket":"a","seed":4294967296,"board":"all"})", false},
        {"ticket negative seed", ticket, R"({"ticket":"a","seed":-1,"board":"all"})", false},
        {"ticket path in board", ticket, R"({"ticket":"a","seed":1,"board":"../x"})", false},
        {"ticket no id", ticket, R"({"seed":1,"board":"all"})", false},
        {"round", round, R"({"round":5,"status":"accepted","score":10,"rank":2})", true},
        {"round odd status", round, R"({"round":5,"status":"great"})", false},
        {"round array", round, R"([1,2])", false},
        {"board", board, R"({"entries":[{"rank":1,"name":"a","score":3,"seq":9}],"next":"c"})", true},
        {"board without rows", board, R"({"next":"c"})", false},
        {"player", player, R"({"player":"p","token":"t"})", true},
        {"player number id", player, R"({"player":12,"token":"t"})", true},
        {"player empty token", player, R"({"player":"p","token":""})", false},
        {"daily", daily, R"({"board":"daily:2027-01-04","opens":1,"closes":2,"now":1})", true},
        {"daily weekly", daily, R"({"board":"weekly:2027-W01"})", false},
        {"broken utf-8", round, "{\"status\":\"acc\xff\"}", false},
        {"deep", board, "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", false},
        {"empty", player, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.body), c.ok) << c.what;

    const auto page = OnlineApi::ReadBoard(
        R"({"entries":[{"rank":1,"player":"p","name":"Ann","score":30,"round":12},{"rank":2,"score":"x"}]})");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rows.size(), 1u);  // the row without a score is dropped
    EXPECT_EQ(page->rows[0], (BoardRow{1, "p", "Ann", 30, 12}));
    // A log comes raw or as Base64 in JSON; bad Base64 gives nothing.
    EXPECT_EQ(OnlineApi::ReadLog("LB\x01"), std::string("LB\x01"));
    EXPECT_EQ(OnlineApi::ReadLog(R"({"log":"TEI="})"), std::string("LB"));
    EXPECT_FALSE(OnlineApi::ReadLog(R"({"log":"T!I="})"));
    // The cursor goes back percent-encoded.
    EXPECT_EQ(OnlineApi::Top("http://h/", "all", 50, "a b&c").url,
              "http://h/v1/boards/all/top?limit=50&after=a%20b%26c");
}

TEST(OnlineApiTest, BoardsOfTheDayAndTheIsoWeek) {
    const struct {
        int64_t ms;
        const char* daily;
        const char* weekly;
    } table[] = {
        {0, "daily:1970-01-01", "weekly:1970-W01"},
        {1799020800000, "daily:2027-01-04", "weekly:2027-W01"},  // a Monday
        {1798934399000, "daily:2027-01-02", "weekly:2026-W53"},  // Saturday before: the last ISO week of 2026
        {1830297600000, "daily:2028-01-01", "weekly:2027-W52"},
        {1704067200000, "daily:2024-01-01", "weekly:2024-W01"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(OnlineApi::DailyBoardAt(row.ms), row.daily) << row.ms;
        EXPECT_EQ(OnlineApi::WeeklyBoardAt(row.ms), row.weekly) << row.ms;
    }
}

class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) /
              ("outbox-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::SetPersistentDataPath(dir.string() + "/");
    }
    void TearDown() override {
        Application::ResetPersistentDataPath();
        std::filesystem::remove_all(dir);
    }
    static QueuedRound Round(int i) {
        QueuedRound q;
        q.ticket = "t" + std::to_string(i);
        q.board = "all";
        q.log = std::string(100, static_cast<char>(i));
        q.score = i;
        return q;
    }
    std::filesystem::path dir;
};

TEST_F(OutboxTest, KeepsItsBoundAndSurvivesARestart) {
    RoundOutbox box;
    for (int i = 1; i <= RoundOutbox::MaxRounds + 5; ++i) EXPECT_GT(box.Add(Round(i)), 0);
    EXPECT_EQ(static_cast<int>(box.GetRounds().size()), RoundOutbox::MaxRounds);
    EXPECT_EQ(box.GetDropped(), 5);
    EXPECT_EQ(box.GetRounds().front().ticket, "t6");  // the oldest went
    // Nothing it cannot send is queued.
    QueuedRound huge = Round(99);
    huge.log.assign(RoundOutbox::MaxLogBytes + 1, 'x');
    EXPECT_EQ(box.Add(huge), 0);
    QueuedRound noTicket = Round(98);
    noTicket.ticket.clear();
    EXPECT_EQ(box.Add(noTicket), 0);

    RoundOutbox again;
    again.Load();
    EXPECT_EQ(again.GetRounds(), box.GetRounds());
    // Local numbers go on from where the last run stopped, so an old answer never names a new round.
    EXPECT_GT(again.Add(Round(200)), box.GetRounds().back().local);
}

TEST_F(OutboxTest, AFileThatIsNotTheOutboxLeavesAnEmptyOneAndABadEntryAloneIsDropped) {
    const char* files[] = {"", "not json", "[]", "{\"rounds\":7}", "{\"rounds\":[{\"local\":\"x\"}]}"};
    for (const char* f : files) {
        RoundOutbox box;
        box.FromJson(f);
        EXPECT_TRUE(box.GetRounds().empty()) << f;
    }
    RoundOutbox box;
    box.FromJson(R"({"next":3,"rounds":[{"local":1,"ticket":"a","log":"TEI=","score":5},
                    {"local":2,"ticket":"b","log":"***","score":6}, {"local":1,"ticket":"c","log":"TEI=","score":7}]})");
    ASSERT_EQ(box.GetRounds().size(), 1u);
    EXPECT_EQ(box.GetRounds()[0].ticket, "a");
    EXPECT_EQ(box.GetRounds()[0].log, "LB");

    OnlineAccount account;
    EXPECT_FALSE(account.FromJson("{\"consent\":"));
    EXPECT_EQ(account.GetConsent(), OnlineAccount::Consent::Unasked);
    EXPECT_TRUE(account.FromJson(
        R"({"consent":"no","tickets":[{"ticket":"k","seed":1,"board":"all","expiresMs":4000000000000},{"seed":2}]})"));
    EXPECT_EQ(account.GetConsent(), OnlineAccount::Consent::No);
    EXPECT_EQ(account.CountTickets("all", 0), 1);
    EXPECT_EQ(account.GetTickets()[0].expires,
              4000000000000);  // milliseconds as kept, not read as the server's seconds
    OnlineAccount again;
    EXPECT_TRUE(again.FromJson(account.ToJson()));
    EXPECT_EQ(again.ToJson(), account.ToJson());
}
}  // namespace
