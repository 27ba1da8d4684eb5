// The storage interface and the ranks on top of it, the same cases against SQLite, PostgreSQL and
// each with the Redis rank cache: ordering and ties, cursor paging, best-entry upserts, the
// verification queue's leases, deleting a player, and the cache's rebuild after Redis was away.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "BackendServices.h"
#include "server/Metrics.h"
#include "server/PostgresStorage.h"
#include "server/Ranks.h"
#include "server/RedisRankCache.h"
#include "server/SqliteStorage.h"
#include "support/TempDir.h"

using namespace lbserver;

namespace {

class StorageTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);  // as the server does: a peer gone is an error, not an end
        services = std::make_unique<BackendServices>(GetParam());
        if (!services->skip.empty()) GTEST_SKIP() << services->skip;
        dir = MakeTempDir("lb-storage-");
        if (GetParam().postgres)
            storage = std::make_unique<PostgresStorage>(services->databaseUrl, 4);
        else
            storage = std::make_unique<SqliteStorage>(dir + "/db", 4, false);
        if (GetParam().redis) {
            cache = std::make_unique<RedisRankCache>(services->redis->Url(), *storage, metrics);
            cache->Start();
            WaitFor([&] { return cache->Available(); });
        }
        ranks = std::make_unique<Ranks>(*storage, cache.get());
    }
    void TearDown() override {
        if (cache) cache->Stop();
        cache.reset();
        ranks.reset();
        storage.reset();
        if (!dir.empty()) RemoveTempDir(dir);
    }

    static void WaitFor(const std::function<bool()>& done, int ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void Player(const std::string& id, const std::string& name) {
        storage->CreatePlayer({id, "", 1}, "hash-" + id);
        storage->RenamePlayer(id, name);
    }
    // A round of `player` stored and accepted with `score` on `board`; its id.
    int64_t Accept(const std::string& player, int score, const std::string& board = "all") {
        Storage::Round r;
        r.ticket = "ticket-" + std::to_string(++tickets);
        r.player = player;
        r.board = "all";
        r.log = std::string("\0\1log", 5);
        bool inserted = false;
        auto stored = storage->InsertPending(r, 0, inserted);
        Storage::Outcome o;
        o.status = "accepted";
        o.score = score;
        o.boards = {board};
        EXPECT_TRUE(storage->Finish(stored.id, o));
        ranks->Recorded(board, player, score, stored.id);
        return stored.id;
    }
    std::string Order(const std::vector<Storage::Entry>& rows) {
        std::string s;
        for (const auto& e : rows) s += e.player + ":" + std::to_string(e.score) + " ";
        return s;
    }
    // Ranks as the cache gives them once it built the board (or as the database gives them without one).
    int64_t CachedRank(const std::string& board, const std::string& player) {
        if (cache) {
            WaitFor([&] { return cache->Ahead(board, player).has_value(); });
            auto ahead = cache->Ahead(board, player);
            EXPECT_TRUE(ahead.has_value()) << "the cache never built " << board;
            if (ahead) return *ahead + 1;
        }
        return ranks->EntryOf(board, player)->rank;
    }

    std::unique_ptr<BackendServices> services;
    std::string dir;
    Metrics metrics;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<RedisRankCache> cache;
    std::unique_ptr<Ranks> ranks;
    int tickets = 0;
};

TEST_P(StorageTest, BoardsOrderByScoreThenArrivalAndPageByCursor) {
    for (auto p : {"a", "b", "c", "d", "e", "f"}) Player(p, std::string("name ") + p);
    for (auto [p, s] : std::vector<std::pair<std::string, int>>{
             {"a", 100}, {"b", 300}, {"c", 300}, {"d", 200}, {"e", 300}, {"f", 50}})
        Accept(p, s);
    EXPECT_EQ(Order(storage->Top("all", 10, std::nullopt)), "b:300 c:300 e:300 d:200 a:100 f:50 ");
    // Pages of two, each from the last row of the one before, never from an offset.
    std::string paged;
    std::optional<Storage::Entry> after;
    for (int page = 0; page < 4; ++page) {
        auto rows = storage->Top("all", 2, after);
        paged += Order(rows) + "| ";
        if (rows.empty()) break;
        after = rows.back();
    }
    EXPECT_EQ(paged, "b:300 c:300 | e:300 d:200 | a:100 f:50 | | ");
    EXPECT_EQ(ranks->EntryOf("all", "c")->rank, 2);
    EXPECT_EQ(ranks->EntryOf("all", "f")->rank, 6);
    EXPECT_FALSE(ranks->EntryOf("all", "nobody"));
    EXPECT_EQ(CachedRank("all", "e"), 3);
    std::optional<Storage::Entry> me;
    auto around = ranks->Around("all", "d", 1, me);
    ASSERT_TRUE(me);
    EXPECT_EQ(Order(around), "e:300 d:200 a:100 ");
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].rank, 3);
    EXPECT_EQ(around[2].rank, 5);
    EXPECT_EQ(around[1].name, "name d");
    // At the edges the neighbours stop.
    EXPECT_EQ(Order(ranks->Around("all", "b", 2, me)), "b:300 c:300 e:300 ");
    EXPECT_EQ(Order(ranks->Around("all", "f", 2, me)), "d:200 a:100 f:50 ");
}

TEST_P(StorageTest, RanksMatchTheBoardsOrderThroughImprovementsAndDeletions) {
    // Scores close together, so buckets hold many entries, ties are common and improvements move
    // players from bucket to bucket.
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i) Player("p" + std::to_string(i), "P");
    for (int round = 0; round < 200; ++round)
        Accept("p" + std::to_string(random() % 60), int(random() % 100));
    for (int i = 0; i < 60; i += 7)
        ranks->Removed("p" + std::to_string(i), storage->DeletePlayer("p" + std::to_string(i)));
    auto order = storage->Top("all", 100, std::nullopt);
    ASSERT_GT(order.size(), 30u);
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto e = ranks->EntryOf("all", order[i].player);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->rank, int64_t(i) + 1) << order[i].player << " with " << order[i].score;
        EXPECT_EQ(storage->CountAhead("all", order[i].score, order[i].seq), int64_t(i));
    }
}

TEST_P(StorageTest, EntriesKeepEachPlayersBestAndTheFirstOfATie) {
    Player("a", "A");
    Player("b", "B");
    int64_t first = Accept("a", 200);
    Accept("b", 200);
    Accept("a", 150);  // worse: kept out
    Accept("a", 200);  // a tie with itself: the first stays, so the rank stays
    auto e = storage->EntryOf("all", "a");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->score, 200);
    EXPECT_EQ(e->seq, first);
    EXPECT_EQ(CachedRank("all", "a"), 1);
    int64_t better = Accept("b", 201);
    EXPECT_EQ(storage->EntryOf("all", "b")->seq, better);
    EXPECT_EQ(CachedRank("all", "b"), 1);
    EXPECT_EQ(CachedRank("all", "a"), 2);
    EXPECT_EQ(storage->CountEntries("all"), 2);
    // A round that is not the player's best still has a place: where its score would stand.
    EXPECT_EQ(ranks->RankOfRound("all", "a", 150, first + 2), 3);
}

TEST_P(StorageTest, SameTicketIsOneRowAndTheQueueLeasesRounds) {
    Player("a", "A");
    Storage::Round r;
    r.player = "a";
    r.board = "all";
    r.log = "x";
    std::vector<int64_t> ids;
    for (int i = 0; i < 3; ++i) {
        r.ticket = "t" + std::to_string(i);
        bool inserted = false;
        ids.push_back(storage->InsertPending(r, 1000, inserted).id);
        EXPECT_TRUE(inserted);
    }
    bool inserted = true;
    r.ticket = "t1";
    r.claimedScore = 999;  // a second try with other claims: the first one's row is the answer
    auto again = storage->InsertPending(r, 1000, inserted);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(again.id, ids[1]);
    EXPECT_EQ(again.claimedScore, 0);
    EXPECT_EQ(storage->PendingCount(), 3);
    // Leased until 1000: not before.
    EXPECT_TRUE(storage->ClaimPending(999, 5000, 10).empty());
    EXPECT_EQ(storage->ClaimPending(1001, 5000, 10), ids);
    EXPECT_TRUE(storage->ClaimPending(1002, 5000, 10).empty());
    Storage::Outcome o;
    o.status = "rejected";
    o.reason = "because";
    EXPECT_TRUE(storage->Finish(ids[0], o));
    EXPECT_FALSE(storage->Finish(ids[0], o)) << "a round is finished once";
    EXPECT_EQ(storage->RoundById(ids[0], false)->reason, "because");
    EXPECT_EQ(storage->ClaimPending(6000, 7000, 10), (std::vector<int64_t>{ids[1], ids[2]}));
    EXPECT_EQ(storage->RoundById(ids[2], true)->log, "x");
}

TEST_P(StorageTest, DeletingAPlayerRemovesTheirRowsAndLogs) {
    Player("a", "A");
    Player("b", "B");
    int64_t round = Accept("a", 500);
    Accept("a", 400, "daily:2027-01-04");
    Accept("b", 100);
    EXPECT_EQ(CachedRank("all", "b"), 2);
    auto boards = storage->DeletePlayer("a");
    ranks->Removed("a", boards);
    EXPECT_EQ(boards.size(), 2u);
    EXPECT_FALSE(storage->PlayerByToken("hash-a"));
    EXPECT_FALSE(storage->RoundById(round, true));
    EXPECT_FALSE(storage->EntryOf("all", "a"));
    EXPECT_EQ(storage->CountEntries("daily:2027-01-04"), 0);
    EXPECT_EQ(CachedRank("all", "b"), 1);
    EXPECT_TRUE(storage->PlayerByToken("hash-b"));
}

TEST_P(StorageTest, TextIsStoredAsGivenSqlMetacharactersIncluded) {
    const std::string nasty = "'; DROP TABLE players; --\"\\%_";
    storage->CreatePlayer({nasty, "", 1}, nasty);
    EXPECT_TRUE(storage->RenamePlayer(nasty, nasty));
    auto p = storage->PlayerByToken(nasty);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, nasty);
    EXPECT_EQ(p->name, nasty);
    Accept(nasty, 5, nasty);
    EXPECT_EQ(storage->Top(nasty, 5, std::nullopt).at(0).name, nasty);
    EXPECT_EQ(storage->SharedSecret("first"), "first");
    EXPECT_EQ(storage->SharedSecret("second"), "first") << "copies on one database share the first secret";
}

class RankCacheTest : public StorageTest {};

TEST_P(RankCacheTest, IsRebuiltFromTheDatabaseAfterRedisWasAway) {
    Player("a", "A");
    Player("b", "B");
    Player("c", "C");
    Accept("a", 100);
    Accept("b", 50);
    EXPECT_EQ(CachedRank("all", "b"), 2);
    services->redis->Stop();
    // While Redis is away the database answers, and stays right.
    Accept("c", 75);
    EXPECT_EQ(ranks->EntryOf("all", "b")->rank, 3);
    EXPECT_FALSE(cache->Available());
    ASSERT_TRUE(services->redis->Start());  // back, and empty
    WaitFor([&] { return cache->Available(); });
    ASSERT_TRUE(cache->Available());
    EXPECT_EQ(CachedRank("all", "b"), 3) << "rebuilt with the entry written while Redis was away";
    EXPECT_EQ(CachedRank("all", "c"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, testing::ValuesIn(Backend::All()), Backend::Name);
INSTANTIATE_TEST_SUITE_P(Backends, RankCacheTest, testing::ValuesIn(Backend::WithRedis()), Backend::Name);

}  // namespace
