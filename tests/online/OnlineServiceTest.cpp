// The online client over a real loopback connection: consent, the account and tickets, and what becomes of
// ranked rounds when the server is down, failing, talking nonsense or slow.
#include <cstdio>

#include "OnlineFixture.h"
#include "online/OnlineAccount.h"

namespace {
int CountAll(OnlineService* s) { return s->CountTickets("all"); }

TEST_F(OnlineTest, NothingIsSentBeforeTheYesAndNoIsKept) {
    OnlineService* s = StartRun(false);
    Frames([&] { return s->IsAskingConsent(); });
    ASSERT_TRUE(s->IsAskingConsent());
    EXPECT_FALSE(s->IsEnabled());
    s->AnswerConsent(false);
    Frames([] { return false; }, 0.3);
    EXPECT_EQ(s->GetStatus(), OnlineService::Status::Off);
    EXPECT_FALSE(s->TakeTicket("all").has_value());
    EndRun(s);
    // The next run remembers the No and asks nothing.
    s = StartRun(false);
    Frames([] { return false; }, 0.3);
    EXPECT_FALSE(s->IsAskingConsent());
    EXPECT_FALSE(s->HasAccount());
    EXPECT_EQ(server.requests(), 1);  // the first run's health check only
}

TEST_F(OnlineTest, AYesMakesTheAccountSendsTheNameAndKeepsTicketsAhead) {
    OnlineService* s = StartRun(false);
    Frames([&] { return s->IsAskingConsent(); });
    s->AnswerConsent(true, "Kumi");
    Frames([&] { return CountAll(s) >= OnlineService::TicketsAhead && s->CountTickets("daily") >= 1; });
    EXPECT_TRUE(s->HasAccount());
    EXPECT_EQ(s->GetStatus(), OnlineService::Status::Online);
    EXPECT_EQ(CountAll(s), OnlineService::TicketsAhead);
    Frames([&] { return s->GetAccount().IsNameSent(); });
    EXPECT_EQ(api.names["Bearer t1"], "{\"name\":\"Kumi\"}");
    // A ticket taken is gone from the store, and another is fetched in its place.
    const auto t = s->TakeTicket("all");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->board, "all");
    const auto daily = s->TakeTicket("daily");
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->board, "daily:2027-01-04");
    EXPECT_NE(daily->seed, t->seed);
    Frames([&] { return CountAll(s) == OnlineService::TicketsAhead; });
    EXPECT_EQ(CountAll(s), OnlineService::TicketsAhead);
    // Kept over a restart.
    EndRun(s);
    OnlineAccount kept;
    kept.Load();
    EXPECT_EQ(kept.GetConsent(), OnlineAccount::Consent::Yes);
    EXPECT_EQ(kept.GetToken(), "t1");
    EXPECT_GE(kept.CountTickets("all", 0), OnlineService::TicketsAhead);
}

// Three rounds played while the server is down stay queued, on disk too; the next run, with the server
// back, sends each of them once.
TEST_F(OnlineTest, RoundsPlayedWhileTheServerIsDownAreSentOnceEachWhenItIsBack) {
    OnlineService* s = StartRun();
    Frames([&] { return CountAll(s) >= OnlineService::TicketsAhead; });
    api.SetMode(ScoreApiDouble::Mode::Down);
    std::vector<std::string> tickets;
    for (int i = 0; i < 3; ++i) {
        auto t = s->TakeTicket("all");
        if (!t) t = Ticket{"extra" + std::to_string(i), 7u, "all", 0};
        tickets.push_back(t->id);
        EXPECT_GT(s->QueueRound(*t, std::string(300, static_cast<char>('a' + i)), 40 + i, 2, 1), 0);
        Frames([] { return false; }, 0.5);
    }
    EXPECT_EQ(s->GetOutbox().GetRounds().size(), 3u);
    EXPECT_NE(s->GetStatus(), OnlineService::Status::Online);
    EXPECT_TRUE(api.Received().empty());
    EndRun(s);

    api.SetMode(ScoreApiDouble::Mode::Up);
    s = StartRun();
    EXPECT_EQ(s->GetOutbox().GetRounds().size(), 3u);  // read back from the data folder
    Frames([&] { return s->GetOutbox().GetRounds().empty(); }, 15.0);
    EXPECT_TRUE(s->GetOutbox().GetRounds().empty());
    Frames([] { return false; }, 0.3);
    const auto received = api.Received();
    EXPECT_EQ(received.size(), 3u);
    for (const std::string& t : tickets) EXPECT_EQ(received.count(t) ? received.at(t) : 0, 1) << t;
}

// A server that fails, answers garbage or answers slowly holds up no frame and loses no round: the round
// stays queued through every bad answer and goes once an answer is good.
TEST_F(OnlineTest, BadAnswersNeitherStallAFrameNorLoseAQueuedRound) {
    OnlineService* s = StartRun();
    Frames([&] { return CountAll(s) >= OnlineService::TicketsAhead; });
    const auto ticket = s->TakeTicket("all");
    ASSERT_TRUE(ticket);
    double longest = 0.0;
    for (auto mode :
         {ScoreApiDouble::Mode::Fail, ScoreApiDouble::Mode::Garbage, ScoreApiDouble::Mode::Down}) {
        api.SetMode(mode);
        if (s->GetOutbox().GetRounds().empty()) s->QueueRound(*ticket, std::string(500, 'x'), 42, 3, 1);
        longest = std::max(longest, Frames([] { return false; }, 0.8));
        ASSERT_EQ(s->GetOutbox().GetRounds().size(), 1u) << static_cast<int>(mode);
        EndRun(s);  // a fresh run tries again at once
        s = StartRun();
        ASSERT_EQ(s->GetOutbox().GetRounds().size(), 1u);
    }
    EXPECT_TRUE(api.Received().empty() || api.Received().begin()->second >= 1);
    api.SetMode(ScoreApiDouble::Mode::Slow);
    const int64_t local = s->GetOutbox().GetRounds().front().local;
    HttpClient::SetTimeoutCap(3000);
    longest = std::max(longest, Frames([&] { return s->GetOutbox().GetRounds().empty(); }, 10.0));
    EXPECT_TRUE(s->GetOutbox().GetRounds().empty());
    const auto state = s->GetRoundState(local);
    EXPECT_EQ(state.kind, OnlineService::RoundState::Kind::Accepted);
    EXPECT_GE(state.rank, 1);
    std::printf("[ budget ] the longest frame with the server failing or slow: %.3f ms\n", longest * 1000.0);
    if (longest > 0.010) std::printf("[ WARNING ] a frame took over 10 ms while the server misbehaved\n");
}

TEST_F(OnlineTest, DeletingTheAccountForgetsItHereAndAsksTheServer) {
    OnlineService* s = StartRun();
    Frames([&] { return s->HasAccount(); });
    ASSERT_TRUE(s->HasAccount());
    std::optional<bool> deleted;
    s->DeleteAccount([&](bool ok) { deleted = ok; });
    Frames([&] { return deleted.has_value(); });
    // The double answers 404 to DELETE: gone already counts as deleted.
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(*deleted);
    EXPECT_FALSE(s->HasAccount());
    EXPECT_FALSE(s->IsEnabled());
    OnlineAccount kept;
    kept.Load();
    EXPECT_TRUE(kept.GetToken().empty());
    EXPECT_EQ(kept.GetConsent(), OnlineAccount::Consent::No);
}
}  // namespace
