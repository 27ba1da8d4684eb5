// Faults under load: the server killed with SIGKILL, PostgreSQL restarted, Redis stopped, and two
// copies of the server sharing one PostgreSQL. Each is bounded to a few seconds of load.
#include <atomic>
#include <mutex>
#include <thread>

#include "BotRound.h"
#include "ServerFixture.h"
#include "server/Crypto.h"

using namespace lbserver;
using nlohmann::json;

namespace {

class FaultTest : public ServerFixture {
protected:
    struct Acked {
        int64_t round;
        std::string player;
    };

    // Threads that each make a player, take a daily ticket and send the day's bot round, over and over,
    // until told to stop; what was answered 200 or 202 is kept.
    class Load {
    public:
        Load(unsigned short port, const BotRound& round, int threads) {
            for (int i = 0; i < threads; ++i)
                _threads.emplace_back([this, port, &round] {
                    HttpClient client(port);
                    const std::string log = Crypto::Base64(round.log);
                    while (!_stop) {
                        auto p = client.Post("/v1/players", json::object());
                        Count(p.status);
                        if (p.status != 201) continue;
                        std::string token = p.json["token"];
                        auto t = client.Post("/v1/tickets", json{{"board", "daily"}}, token);
                        Count(t.status);
                        if (t.status != 201) continue;
                        auto r = client.Post("/v1/rounds", round.Claim(t.json["ticket"], log), token);
                        Count(r.status);
                        if (r.status == 200 || r.status == 202) {
                            std::lock_guard<std::mutex> lock(_mutex);
                            acked.push_back({r.json["round"], p.json["player"]});
                        }
                    }
                });
        }
        ~Load() { Stop(); }
        void Stop() {
            _stop = true;
            for (auto& t : _threads)
                if (t.joinable()) t.join();
        }
        std::vector<Acked> acked;
        std::map<int, int> statuses;

    private:
        void Count(int status) {
            std::lock_guard<std::mutex> lock(_mutex);
            ++statuses[status];
        }
        std::atomic<bool> _stop{false};
        std::mutex _mutex;
        std::vector<std::thread> _threads;
    };

    // Every acknowledged round accepted and on the daily board within a few seconds of the restart.
    void ExpectAllOnTheBoard(const std::vector<Acked>& acked, const BotRound& round,
                             const std::string& token) {
        HttpClient& client = Client(clients.size() - 1);
        std::size_t found = 0;
        for (const auto& a : acked) {
            json stored;
            for (int i = 0; i < 500; ++i) {
                stored = client.Get("/v1/rounds/" + std::to_string(a.round)).json;
                if (stored.value("status", "") != "pending") break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(stored.value("status", ""), "accepted") << "round " << a.round << ": " << stored.dump();
            EXPECT_EQ(stored.value("score", -1), round.score);
            found += stored.value("status", "") == "accepted";
        }
        EXPECT_EQ(found, acked.size());
        // On the board too: the day's board holds one entry per player, all of them.
        std::size_t entries = 0;
        std::string cursor;
        for (;;) {
            auto page =
                client.Get("/v1/boards/daily/top?limit=100" + (cursor.empty() ? "" : "&after=" + cursor))
                    .json;
            entries += page["entries"].size();
            if (page["next"].is_null()) break;
            cursor = page["next"];
        }
        EXPECT_GE(entries, acked.size());
        (void)token;
    }
};

TEST_P(FaultTest, KillNineUnderLoadLosesNoAcknowledgedRound) {
    auto& server = StartServer({"--lease", "500"});
    auto t = Ticket(NewPlayer("Probe"), "daily");
    const BotRound& round = BotRound::Play(t["seed"]);
    ASSERT_FALSE(round.log.empty());
    std::vector<Acked> acked;
    {
        Load load(server.Port(), round, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.Kill();  // mid-request, mid-verification, mid-commit: wherever it is
        load.Stop();
        acked = load.acked;
        std::cerr << "acknowledged before SIGKILL: " << acked.size() << " rounds\n";
    }
    ASSERT_GT(acked.size(), 10u) << "the load never got going";
    StartServer({"--lease", "500"});
    ExpectAllOnTheBoard(acked, round, "");
}

TEST_P(FaultTest, RoundsLeftPendingAreVerifiedAfterARestart) {
    // A copy that only stores rounds, killed: what it answered 202 waits in the queue table.
    auto& first = StartServer({"--role", "api"});
    std::vector<std::pair<Account, int64_t>> pending;
    for (int i = 0; i < 3; ++i) {
        auto who = NewPlayer("Waiting " + std::to_string(i));
        auto t = Ticket(who);
        const BotRound& r = BotRound::Play(t["seed"]);
        auto a = Client().Post("/v1/rounds", r.Claim(t["ticket"], Crypto::Base64(r.log)), who.token);
        ASSERT_EQ(a.status, 202) << a.body;
        pending.emplace_back(who, a.json.value("round", int64_t(0)));
    }
    first.Kill();
    StartServer();
    for (const auto& [who, id] : pending) {
        json stored;
        for (int i = 0; i < 300; ++i) {
            stored = Client(1).Get("/v1/rounds/" + std::to_string(id)).json;
            if (stored.value("status", "") != "pending") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(stored.value("status", ""), "accepted") << stored.dump();
        EXPECT_NE(Client(1).Get("/v1/boards/all/around/me", who.token).json["rank"], nullptr);
    }
}

class PostgresFaultTest : public FaultTest {};

TEST_P(PostgresFaultTest, RestartedUnderLoadFailsFastThenRecovers) {
    auto& server = StartServer({"--lease", "500"});
    auto t = Ticket(NewPlayer("Probe"), "daily");
    const BotRound& round = BotRound::Play(t["seed"]);
    std::vector<Acked> acked;
    std::map<int, int> statuses;
    double slowest503 = 0;
    {
        Load load(server.Port(), round, 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(PostgresCluster::Shared().Stop());
        // While it is away: answers come, and they are 503 with Retry-After.
        HttpClient probe(server.Port());
        for (int i = 0; i < 20; ++i) {
            auto started = std::chrono::steady_clock::now();
            auto a = probe.Get("/v1/boards/all/top");
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            EXPECT_EQ(a.status, 503) << a.body;
            EXPECT_EQ(a.retryAfter, "1");
            slowest503 = std::max(slowest503, s);
        }
        ASSERT_TRUE(PostgresCluster::Shared().Start());
        // Back: the pool reconnects by itself.
        int health = 0;
        for (int i = 0; i < 300 && health != 200; ++i) {
            health = probe.Get("/v1/health").status;
            if (health != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(health, 200) << server.Log().substr(server.Log().size() > 3000 ? server.Log().size() - 3000
                                                                                 : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        load.Stop();
        acked = load.acked;
        statuses = load.statuses;
    }
    std::cerr << "slowest 503 while PostgreSQL was away: " << slowest503 * 1000 << " ms"
              << (slowest503 > 0.5 ? "  (WARNING: slower than 500 ms)" : "") << "\n";
    for (auto [status, n] : statuses) {
        std::cerr << "  " << status << ": " << n << "\n";
        EXPECT_TRUE(status == 200 || status == 201 || status == 202 || status == 503) << status;
    }
    EXPECT_GT(statuses[503], 0);
    ExpectAllOnTheBoard(acked, round, "");
    auto after = NewPlayer("After");
    auto t2 = Ticket(after, "daily");
    EXPECT_EQ(
        Client().Post("/v1/rounds", round.Claim(t2["ticket"], Crypto::Base64(round.log)), after.token).status,
        200);
}

class RedisFaultTest : public FaultTest {};

TEST_P(RedisFaultTest, WhileStoppedRanksComeFromTheDatabaseAndTheCacheIsRebuilt) {
    StartServer();
    std::vector<Account> players;
    auto play = [&](const std::string& name) {
        players.push_back(NewPlayer(name));
        auto t = Ticket(players.back(), "daily");
        const BotRound& r = BotRound::Play(t["seed"]);
        auto a =
            Client().Post("/v1/rounds", r.Claim(t["ticket"], Crypto::Base64(r.log)), players.back().token);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json;
    };
    auto cacheUp = [&] {
        return Client().Get("/metrics").body.find("loopburst_rank_cache_up 1") != std::string::npos;
    };
    play("One");
    play("Two");
    EXPECT_EQ(Client().Get("/v1/boards/daily/around/me", players[1].token).json["rank"], 2);
    services->redis->Stop();
    EXPECT_EQ(play("Three")["rank"], 3) << "ranked from the database while Redis is away";
    EXPECT_EQ(Client().Get("/v1/boards/daily/around/me", players[2].token).json["rank"], 3);
    EXPECT_FALSE(cacheUp()) << servers[0]->Log();
    ASSERT_TRUE(services->redis->Start());
    for (int i = 0; i < 300 && !cacheUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(cacheUp());
    // The first rank asked for after it came back starts the board's rebuild; then it serves ranks.
    Client().Get("/v1/boards/daily/around/me", players[0].token);
    bool rebuilt = false;
    for (int i = 0; i < 300 && !rebuilt; ++i) {
        rebuilt =
            Client().Get("/metrics").body.find("loopburst_rank_cache_rebuilds_total") != std::string::npos;
        if (!rebuilt) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(play("Four")["rank"], 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Client().Get("/v1/boards/daily/around/me", players[std::size_t(i)].token).json["rank"],
                  i + 1);
}

TEST_P(PostgresFaultTest, TwoCopiesOnOneDatabaseShareTicketsAndBoards) {
    secretFile = false;  // the secret kept in the database
    StartServer();
    StartServer();
    auto me = NewPlayer("Roamer", 0);
    auto t = Ticket(me, "all", 0);
    const BotRound& r = BotRound::Play(t["seed"]);
    auto a = Client(1).Post("/v1/rounds", r.Claim(t["ticket"], Crypto::Base64(r.log)), me.token);
    EXPECT_EQ(a.status, 200) << "a ticket from one copy is good at the other: " << a.body;
    auto top = Client(0).Get("/v1/boards/all/top").json["entries"];
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["name"], "Roamer");
    EXPECT_EQ(Client(0).Get("/v1/rounds/" + std::to_string(a.json.value("round", 0))).json["status"],
              "accepted");
    EXPECT_EQ(Client(0).Post("/v1/tickets", json{{"board", "daily"}}, me.token).json["seed"],
              Client(1).Post("/v1/tickets", json{{"board", "daily"}}, me.token).json["seed"]);
}

TEST_P(PostgresFaultTest, AVerifierCopyTakesTheRoundsAnApiCopyQueued) {
    StartServer({"--role", "api"});
    auto me = NewPlayer("Queued");
    auto t = Ticket(me);
    const BotRound& r = BotRound::Play(t["seed"]);
    auto a = Client().Post("/v1/rounds", r.Claim(t["ticket"], Crypto::Base64(r.log)), me.token);
    ASSERT_EQ(a.status, 202) << "an API copy stores the round and answers at once: " << a.body;
    EXPECT_EQ(a.json["status"], "pending");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Client().Get("/v1/rounds/" + std::to_string(a.json.value("round", 0))).json["status"],
              "pending")
        << "nobody verifies it yet";
    StartServer({"--role", "verifier"});
    json stored;
    for (int i = 0; i < 300; ++i) {
        stored = Client().Get("/v1/rounds/" + std::to_string(a.json.value("round", 0))).json;
        if (stored.value("status", "") != "pending") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(stored.value("status", ""), "accepted") << stored.dump() << servers[1]->Log();
    EXPECT_EQ(stored.value("rank", 0), 1);
    EXPECT_EQ(servers[1]->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, FaultTest, testing::ValuesIn(Backend::All()), Backend::Name);
INSTANTIATE_TEST_SUITE_P(Backends, PostgresFaultTest, testing::ValuesIn(Backend::WithPostgres()),
                         Backend::Name);
INSTANTIATE_TEST_SUITE_P(Backends, RedisFaultTest, testing::ValuesIn(Backend::WithRedis()), Backend::Name);

}  // namespace
